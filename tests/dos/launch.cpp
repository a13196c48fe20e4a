// LAUNCH.COM: runs a program with a command tail taken byte for byte from a file, and ends
// with the program's exit status.
//
//   LAUNCH <tail file> <program>
//
// The DOS shell cannot hand over every tail: it drops trailing blanks and control bytes,
// puts a blank before a leading tab and stops at 126 bytes. DOS function 4B00h passes any
// 127 bytes. The tail file holds the tail without count byte and carriage return; LAUNCH
// adds both (the carriage return only when the tail leaves room for it). The program gets
// LAUNCH's standard handles and a copy of its environment.
//
// LAUNCH's own faults are written to standard output, which the caller compares, and end
// it with status 254.
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/dos_calls.h"

using platform::dos::callDos;
using platform::dos::Registers;

namespace {

constexpr uint16_t OWN_TAIL = 0x81;
constexpr uint16_t TAIL_ROOM = 127;
constexpr uint8_t LAUNCH_FAILED = 254;

struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// Kept in static storage: the call below switches stacks.
uint8_t tail[1 + TAIL_ROOM + 1];
uint8_t blankFcb[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
ExecBlock block;
char tailFile[80];
char program[80];
uint32_t savedStack;

uint16_t segmentOfData() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

uint16_t offsetOf(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

void write(const char* text) {
  for (; *text != 0; ++text) {
    Registers r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = 1;
    r.dx = offsetOf(text);
    callDos(r);
  }
}

[[noreturn]] void end(uint8_t status) {
  for (;;) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | status);
    callDos(r);
  }
}

[[noreturn]] void fail(const char* what) {
  write("LAUNCH: ");
  write(what);
  write("\r\n");
  end(LAUNCH_FAILED);
}

// Copies the next blank-delimited word of our own tail; returns where it stopped.
const uint8_t* nextWord(const uint8_t* at, char* to, size_t room) {
  while (*at == ' ') ++at;
  size_t n = 0;
  while (*at != ' ' && *at != '\r' && *at != 0 && n + 1 < room) to[n++] = static_cast<char>(*at++);
  to[n] = 0;
  return at;
}

void readTail() {
  Registers r;
  r.ax = 0x3D00;
  r.dx = offsetOf(tailFile);
  r = callDos(r);
  if (r.carry) fail("cannot open the tail file");
  uint16_t handle = r.ax;
  // One byte more than the room, to see a tail that is too long.
  r = Registers{};
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = TAIL_ROOM + 1;
  r.dx = offsetOf(tail + 1);
  r = callDos(r);
  if (r.carry) fail("cannot read the tail file");
  uint16_t length = r.ax;
  if (length > TAIL_ROOM) fail("the tail file holds more than 127 bytes");
  tail[0] = static_cast<uint8_t>(length);
  if (length < TAIL_ROOM) tail[1 + length] = '\r';
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  callDos(r);
}

// DOS 2 keeps no register but CS:IP over a program run, so everything is saved on our
// stack and SS:SP is put back from memory.
bool runProgram() {
  bool failed;
  uint16_t ax = 0x4B00;
  uint16_t dx = offsetOf(program);
  uint16_t bx = offsetOf(&block);
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%ds\n\t"
      "pushl %%es\n\t"
      "movl %%esp, %%cs:%[saved]\n\t"
      "int $0x21\n\t"
      "movw %%cs, %%bx\n\t"
      "movw %%bx, %%ss\n\t"
      "movl %%cs:%[saved], %%esp\n\t"
      "popl %%es\n\t"
      "popl %%ds\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(failed), [saved] "+m"(savedStack)
      :
      : "ecx", "esi", "edi", "memory");
  return !failed;
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  const uint8_t* at = reinterpret_cast<const uint8_t*>(OWN_TAIL);
  at = nextWord(at, tailFile, sizeof(tailFile));
  nextWord(at, program, sizeof(program));
  if (tailFile[0] == 0 || program[0] == 0) fail("usage: LAUNCH <tail file> <program>");
  readTail();

  // Give back all memory but our own 64 KiB segment, so that the program can be loaded.
  Registers r;
  r.ax = 0x4A00;
  r.bx = 0x1000;
  r = callDos(r);
  if (r.carry) fail("cannot shrink the memory block");

  uint16_t ds = segmentOfData();
  block.environment = 0;
  block.tailOffset = offsetOf(tail);
  block.tailSegment = ds;
  block.fcb1Offset = offsetOf(blankFcb);
  block.fcb1Segment = ds;
  block.fcb2Offset = offsetOf(blankFcb);
  block.fcb2Segment = ds;
  if (!runProgram()) fail("cannot run the program");

  r = Registers{};
  r.ax = 0x4D00;
  r = callDos(r);
  end(static_cast<uint8_t>(r.ax & 0xFF));
}
