// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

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

#include "tests/targets/dos/test_program.h"

using namespace dos_test;

namespace {

constexpr uint16_t TAIL_ROOM = 127;
constexpr uint8_t LAUNCH_FAILED = 254;

uint8_t tail[1 + TAIL_ROOM + 1];
char tailFile[80];
char program[80];

[[noreturn]] void fail(const char* what) {
  writeText("LAUNCH: ");
  writeText(what);
  writeText("\r\n");
  endWith(LAUNCH_FAILED);
}

void readTail() {
  uint16_t handle;
  if (!openForReading(tailFile, handle)) fail("cannot open the tail file");
  // One byte more than the room, to see a tail that is too long.
  Registers r;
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
  closeHandle(handle);
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  const uint8_t* at = reinterpret_cast<const uint8_t*>(platform::dos::PSP_COMMAND_TAIL);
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

  if (!runProgram(program, tail)) fail("cannot run the program");

  r = Registers{};
  r.ax = 0x4D00;
  r = callDos(r);
  endWith(static_cast<uint8_t>(r.ax & 0xFF));
}
