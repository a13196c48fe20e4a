// Process, memory, traps and console handles under DOS.
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

extern "C" uint8_t __bss_end[];
extern "C" uint8_t __text_space_end[];

namespace platform {

using dos::callDos;
using dos::Registers;

namespace {
char environmentBlock[1024];
bool environmentCopied = false;
constexpr uint16_t PSP_ENVIRONMENT_SEGMENT = 0x2C;
constexpr uint16_t PSP_COMMAND_TAIL = 0x81;
}  // namespace

uint16_t DosMachine::dosVersion() {
  Registers r;
  r.ax = 0x3000;
  r = callDos(r);
  return static_cast<uint16_t>((r.ax & 0xFF) << 8 | r.ax >> 8);
}

// In a .COM program the data segment is the PSP's, so the tail is at its own offset.
const uint8_t* DosMachine::commandTail() { return reinterpret_cast<const uint8_t*>(PSP_COMMAND_TAIL); }

// The environment lies in a segment of its own; a copy is made in the program's segment.
// Entries that do not fit are cut off at an entry boundary.
const char* DosMachine::environment() {
  if (!environmentCopied) {
    environmentCopied = true;
    uint16_t segment = dos::peekFarWord(dos::codeSegment(), PSP_ENVIRONMENT_SEGMENT);
    size_t at = 0;
    size_t entryStart = 0;
    while (segment != 0 && at + 1 < sizeof(environmentBlock)) {
      char c = static_cast<char>(dos::peekFar(segment, static_cast<uint16_t>(at)));
      environmentBlock[at] = c;
      if (c == 0) {
        if (at == entryStart) break;
        entryStart = at + 1;
      }
      ++at;
    }
    environmentBlock[entryStart] = 0;
  }
  return environmentBlock;
}

uint16_t DosMachine::equipmentWord() {
  return dos::callInterrupt<0x11>(Registers{}).ax;
}

CodeAddress DosMachine::codeAddress(const void* returnAddress) {
  return {dos::codeSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(returnAddress))};
}

void DosMachine::terminate(uint8_t status) {
  for (;;) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | status);
    callDos(r);
  }
}

void DosMachine::terminateOldStyle() {
  for (;;) asm volatile("int $0x20");
}

DosAnswer DosMachine::trimMemoryBlock() { return {}; }
DosAnswer DosMachine::growMemoryBlock() { return {}; }

MemoryArea DosMachine::textSpaceArea() {
  uint16_t start = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__bss_end));
  uint16_t end = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__text_space_end));
  return {__bss_end, static_cast<uint16_t>(end - start)};
}

bool DosMachine::stackHasRoom(uint16_t) { return true; }

void DosMachine::saveDivideTrap() {}
void DosMachine::setUpFloatingPoint(bool, TrapHandler) {}
void DosMachine::resetFloatingPoint() {}
void DosMachine::giveBackFloatingPoint() {}
void DosMachine::installBreakHandler() {}
void DosMachine::takeOverTraps(TrapHandler) {}
void DosMachine::giveBackTraps() {}
uint8_t DosMachine::breakChecking() { return 0; }
void DosMachine::setBreakChecking(uint8_t) {}

uint16_t DosMachine::deviceInfo(uint16_t handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  r = callDos(r);
  if (r.carry) return 0;
  // Standard output stays off the console until the screen is drawn on directly.
  if (handle == 1) return r.dx & ~(device_info::consoleInput | device_info::consoleOutput);
  return r.dx;
}

void DosMachine::writeByte(uint16_t handle, uint8_t byte) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = 1;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&byte));
  callDos(r);
}

CriticalError DosMachine::takeCriticalError() { return {}; }

void DosMachine::directConsoleOutput(uint8_t character) {
  Registers r;
  r.ax = 0x0600;
  r.dx = character;
  callDos(r);
}

void DosMachine::busyPause() {}
void DosMachine::flushKeyboard() {}
void DosMachine::flushAndReadKey() {}

}  // namespace platform
