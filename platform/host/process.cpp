// Process, memory, traps and console handles of the host.
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host_machine.h"

extern "C" char __executable_start;  // set by the linker: the first byte of the program image

namespace platform {

namespace {
char environmentBlock[4096];
uint8_t textSpace[65520];

// The environment as DOS lays it out: entries ended by zero bytes, an empty entry last.
// Entries that do not fit are left out.
void buildEnvironmentBlock(char** envp) {
  size_t at = 0;
  for (char** e = envp; e != nullptr && *e != nullptr; ++e) {
    size_t n = strlen(*e) + 1;
    if (at + n + 1 > sizeof(environmentBlock)) continue;
    memcpy(environmentBlock + at, *e, n);
    at += n;
  }
  environmentBlock[at] = 0;
}
}  // namespace

HostMachine::HostMachine(int argc, char** argv, char** envp) : environment_(environmentBlock) {
  // The DOS command tail: a blank before each argument, at most 127 bytes, then CR.
  constexpr int TAIL_MAX = 127;
  int length = 0;
  for (int i = 1; i < argc && length < TAIL_MAX; ++i) {
    tail_[length++] = ' ';
    for (const char* c = argv[i]; *c != 0 && length < TAIL_MAX; ++c) tail_[length++] = uint8_t(*c);
  }
  tail_[length] = '\r';
  buildEnvironmentBlock(envp);
  // A closed pipe loses the output silently, as a full disk does.
  signal(SIGPIPE, SIG_IGN);
}

CodeAddress HostMachine::codeAddress(const void* returnAddress) {
  uintptr_t image = reinterpret_cast<uintptr_t>(&__executable_start);
  uintptr_t at = reinterpret_cast<uintptr_t>(returnAddress);
  return {static_cast<uint16_t>(image >> 16), static_cast<uint16_t>(at - image)};
}

void HostMachine::terminate(uint8_t status) {
  for (;;) _exit(status);
}

void HostMachine::terminateOldStyle() {
  for (;;) _exit(0);
}

MemoryArea HostMachine::textSpaceArea() { return {textSpace, sizeof(textSpace)}; }

void HostMachine::setUpFloatingPoint(bool, TrapHandler) {}
void HostMachine::giveBackFloatingPoint() {}
void HostMachine::installBreakHandler() {}
void HostMachine::takeOverTraps(TrapHandler) {}
void HostMachine::giveBackTraps() {}

uint16_t HostMachine::deviceInfo(uint16_t handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return 0;
  if (!S_ISCHR(st.st_mode)) return 0;
  uint16_t info = device_info::isCharacterDevice;
  bool console = handle == 1 ? standardOutputIsScreen() : isatty(handle) != 0;
  if (console) info |= device_info::consoleInput | device_info::consoleOutput;
  return info;
}

void HostMachine::writeByte(uint16_t handle, uint8_t byte) {
  // The result is not examined: output to a full disk or a closed pipe is lost.
  ssize_t ignored = write(handle, &byte, 1);
  (void)ignored;
}

CriticalError HostMachine::takeCriticalError() { return {}; }

void HostMachine::directConsoleOutput(uint8_t character) { writeByte(1, character); }
void HostMachine::busyPause() {}
void HostMachine::flushKeyboard() {}
void HostMachine::flushAndReadKey() {}

}  // namespace platform
