// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Process, memory, traps and console handles of the host.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/linux_machine.h"

extern "C" char __executable_start;  // set by the linker: the first byte of the program image

namespace platform {

namespace {
char environmentBlock[ENVIRONMENT_SIZE_MAX];
uint8_t textSpace[65520];

// The answers of fstat for the standard handles, asked once each: a handle's kind does not
// change while the program runs.
struct StandardHandle {
  bool asked = false;
  bool open = false;
  struct stat st = {};
};
StandardHandle standardHandles[3];

// A descriptor 0, 1 or 2 that the program was started without (`>&-`) gets the null device,
// as though redirected to it: the save file would otherwise be given the lowest free
// descriptor, and every line written to standard output would go into it. Without a null
// device the root folder holds the place: reads and writes on it fail.
bool holdClosedStandardHandle(int fd) {
  int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (held < 0) held = open("/", O_RDONLY | O_DIRECTORY);
  if (held < 0) return false;
  if (held != fd) {  // never: fd is the lowest free descriptor, and open gives that one
    dup2(held, fd);
    close(held);
  }
  return true;
}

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

const struct stat* standardHandleStatus(int fd) {
  StandardHandle& h = standardHandles[fd];
  if (!h.asked) {
    h.asked = true;
    h.open = fstat(fd, &h.st) == 0;
    if (!h.open && errno == EBADF && holdClosedStandardHandle(fd)) h.open = fstat(fd, &h.st) == 0;
  }
  return h.open ? &h.st : nullptr;
}

// Character devices of major number 1 are the memory devices (/dev/null, /dev/zero, ...).
bool mayBeTerminal(int fd) {
  const struct stat* st = standardHandleStatus(fd);
  return st != nullptr && S_ISCHR(st->st_mode) && major(st->st_rdev) != 1;
}

// The open's descriptor is never 0, 1 or 2: one of them was closed at the start, and it is
// held as the start would have held it, the file moved above it. Asking the standard handles
// only here spares every run that has all three the question.
int keptAboveStandardHandles(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD, 3);
  int e = errno;
  close(fd);
  standardHandles[fd] = {};
  for (int s = 0; s <= 2; ++s) standardHandleStatus(s);
  if (moved < 0) errno = e;
  return moved;
}

LinuxMachine::LinuxMachine(int argc, char** argv, char** envp) {
  // The DOS command tail: a blank before each argument.
  uint8_t tail[COMMAND_TAIL_MAX + 1];
  size_t length = 0;
  auto append = [&](char c) {
    if (length < sizeof(tail)) tail[length] = uint8_t(c);
    ++length;
  };
  for (int i = 1; i < argc; ++i) {
    append(' ');
    for (const char* c = argv[i]; *c != 0; ++c) append(*c);
  }
  setCommandTail(tail, length);
  keepTypedWords(argc > 1 ? argv + 1 : nullptr);
  buildEnvironmentBlock(envp);
}

uint8_t LinuxMachine::environmentByte(uint16_t offset) {
  return offset < sizeof(environmentBlock) ? static_cast<uint8_t>(environmentBlock[offset]) : 0;
}

CodeAddress LinuxMachine::codeAddress(const void* returnAddress) {
  uintptr_t image = reinterpret_cast<uintptr_t>(&__executable_start);
  uintptr_t at = reinterpret_cast<uintptr_t>(returnAddress);
  return {static_cast<uint16_t>(image >> 16), static_cast<uint16_t>(at - image)};
}

void LinuxMachine::terminate(uint8_t status) {
  flushStandardOutput();
  giveBackScreen();
  for (;;) _exit(status);
}

void LinuxMachine::terminateOldStyle() {
  flushStandardOutput();
  for (;;) _exit(0);
}

MemoryArea LinuxMachine::textSpaceArea() { return {textSpace, sizeof(textSpace)}; }

namespace {
TrapHandler trapHandler = nullptr;
struct sigaction foundFloatingPointAction;
bool trapsTaken = false;

void onFloatingPointSignal(int, siginfo_t* info, void*) {
  Trap trap = Trap::floatStackFault;
  switch (info->si_code) {
    case FPE_INTDIV: trap = Trap::divideError; break;
    case FPE_FLTDIV: trap = Trap::floatDivideByZero; break;
    case FPE_INTOVF: trap = Trap::overflow; break;
    case FPE_FLTOVF: trap = Trap::floatOverflow; break;
    case FPE_FLTINV: trap = Trap::floatInvalid; break;
    default: break;
  }
  // After the traps are given back, the signal goes to the action found, held back until
  // this handler returns (a fault then runs again under that action too).
  if (!trapsTaken) {
    sigaction(SIGFPE, &foundFloatingPointAction, nullptr);
    raise(SIGFPE);
    return;
  }
  // Returning would run the faulting instruction again; the handler ends the program.
  trapHandler(trap, info->si_addr);
  _exit(255);
}
}  // namespace

// The services do all their arithmetic on integers, so the floating-point support has
// no state of its own to set up or give back here.
void LinuxMachine::setUpFloatingPoint(bool, TrapHandler) {}
void LinuxMachine::giveBackFloatingPoint() {}

// Signals that a run never acts on, held back in one call (a signal held back until the
// end is dropped with the process): Ctrl-C on the terminal changes nothing while the
// program runs, a closed pipe loses the output silently as a full disk does, and a file
// size limit gives a write a short count instead of ending the program. The other
// signals that end or stop it are handled once the terminal is taken (see setTerminalModes).
void LinuxMachine::installBreakHandler() {
  sigset_t unheeded;
  sigemptyset(&unheeded);
  sigaddset(&unheeded, SIGINT);
  sigaddset(&unheeded, SIGPIPE);
  sigaddset(&unheeded, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &unheeded, nullptr);
}

void LinuxMachine::takeOverTraps(TrapHandler onTrap) {
  trapHandler = onTrap;
  struct sigaction action = {};
  action.sa_sigaction = onFloatingPointSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  trapsTaken = sigaction(SIGFPE, &action, &foundFloatingPointAction) == 0;
}

// The program ends soon after: the handler gives the action back should a fault come.
void LinuxMachine::giveBackTraps() { trapsTaken = false; }

uint16_t LinuxMachine::deviceInfo(uint16_t handle) {
  struct stat own;
  const struct stat* st = handle <= 2                ? standardHandleStatus(handle)
                          : fstat(handle, &own) == 0 ? &own
                                                     : nullptr;
  if (st == nullptr || !S_ISCHR(st->st_mode)) return 0;
  uint16_t info = device_info::IS_CHARACTER_DEVICE;
  // A terminal whose foreground this run is in: one that cannot be drawn on gets plain
  // lines, and the key prompt all the same. Outside the foreground (a background job, a
  // session of its own after setsid, where the terminal is not the controlling one and
  // tcgetpgrp fails) its input is the shell's: neither read nor flushed.
  if (isTerminal(handle) && tcgetpgrp(handle) == getpgrp()) {
    info |= device_info::CONSOLE_INPUT | device_info::CONSOLE_OUTPUT;
  }
  return info;
}

namespace {
CriticalError writeFailure;

struct Gathered {
  size_t length = 0;
  uint8_t bytes[1024];
};
Gathered gathered;

// Output to a full disk or a closed pipe is lost without a word; a device fault is what DOS
// would report through its critical-error notification.
void noteWriteFailure(int handle, int error) {
  uint8_t code;
  switch (error) {
    case EIO: code = critical_error::GENERAL_FAILURE; break;
    case ENXIO:
    case ENODEV: code = critical_error::NOT_READY; break;
    default: return;
  }
  struct stat st;
  writeFailure.happened = true;
  writeFailure.code = code;
  writeFailure.onDiskDrive =
      fstat(handle, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}
}  // namespace

// A failure loses the rest, as it loses the byte on DOS; a device fault is noted for the
// services, which look after every byte they write, or for the file operation that follows.
void flushStandardOutput() {
  const uint8_t* bytes = gathered.bytes;
  size_t length = gathered.length;
  gathered.length = 0;
  while (length > 0) {
    ssize_t n = write(1, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) noteWriteFailure(1, errno);
      return;
    }
    bytes += n;
    length -= size_t(n);
  }
}

namespace {
void gatherForStandardOutput(uint8_t byte) {
  gathered.bytes[gathered.length++] = byte;
  if (gathered.length == sizeof(gathered.bytes)) flushStandardOutput();
}
}  // namespace

void LinuxMachine::writeByte(uint16_t handle, uint8_t byte) {
  if (handle == 1) {
    gatherForStandardOutput(byte);
    forgetTerminalCursor();
    return;
  }
  if (write(handle, &byte, 1) < 0) noteWriteFailure(handle, errno);
}

CriticalError LinuxMachine::takeCriticalError() {
  CriticalError failure = writeFailure;
  writeFailure = {};
  return failure;
}

// The report's own output: nothing is examined, nothing is recorded.
// Where the terminal is drawn on, each byte goes at once, held against stops with the
// screen's state that it changes.
void LinuxMachine::directConsoleOutput(uint8_t character) {
  if (!drawingOnTerminal()) {
    CriticalError before = writeFailure;
    gatherForStandardOutput(character);
    writeFailure = before;
    followConsoleOutput(character);
    return;
  }
  flushStandardOutput();
  StopsHeld held;
  keepConsoleOutputInPrintWindow();
  ssize_t ignored = write(1, &character, 1);
  (void)ignored;
  followConsoleOutput(character);
}

// A terminal left non-blocking by an earlier program gives EAGAIN at once: the wait is made
// here, and its file status flags, shared with the shell, stay as they are.
bool awaitInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  while ((ready = poll(&p, 1, -1)) < 0 && errno == EINTR) {}
  return ready > 0;
}

namespace {
bool keyModesSet = false;

// No echo, no line editing, Ctrl-C read as a key: from the pause before the key wait on, so
// that nothing typed meanwhile shows (the wait's flush discards it).
bool setKeyModes() {
  if (keyModesSet) return true;
  struct termios found;
  if (tcgetattr(0, &found) != 0) return false;
  struct termios raw = found;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  setTerminalModes(0, found, raw);
  keyModesSet = true;
  return true;
}
}  // namespace

// Long enough for keys already on their way to arrive, so that the flush discards them.
void LinuxMachine::busyPause() {
  flushStandardOutput();  // the prompt shows before the pause
  setKeyModes();
  struct timespec pause = {0, 80 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
}

void LinuxMachine::flushKeyboard() {
  if (isTerminal(0)) tcflush(0, TCIFLUSH);
}

// One key from the terminal, in the modes of setKeyModes.
void LinuxMachine::flushAndReadKey() {
  flushStandardOutput();
  if (!setKeyModes()) return;
  tcflush(0, TCIFLUSH);
  uint8_t key;
  while (read(0, &key, 1) < 0 && (errno == EINTR || (errno == EAGAIN && awaitInput(0)))) {}
  restoreTerminalModes();
  keyModesSet = false;
}

}  // namespace platform
