// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// DOS file handle services. Each call starts with the critical-error record cleared, and
// its answer carries what the handler recorded during it.
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/dos_machine.h"

namespace platform {

using dos::callDos;
using dos::Registers;

namespace {

constexpr uint16_t FIRST_VERSION_WITH_CREATE_NEW = 0x0300;
constexpr uint8_t LEAD_BYTE_RANGES_MAX = 8;

uint16_t offsetOf(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

Registers call(Registers r) {
  dos::clearCriticalError();
  return callDos(r);
}

// Carry set: AX holds the error code; otherwise AX holds the result.
DosAnswer answerOf(const Registers& r) {
  DosAnswer a;
  a.failed = r.carry;
  if (r.carry) {
    a.error = r.ax;
  } else {
    a.value = r.ax;
  }
  a.critical = dos::takeRecordedCriticalError();
  return a;
}

}  // namespace

uint8_t DosMachine::currentDrive() {
  Registers r;
  r.ax = 0x1900;
  return static_cast<uint8_t>((call(r).ax & 0xFF) + 1);
}

// 36h knows no carry: AX = FFFFh for an invalid drive.
DosAnswer DosMachine::driveFreeSpace(uint8_t drive) {
  Registers r;
  r.ax = 0x3600;
  r.dx = drive;
  r = call(r);
  DosAnswer a;
  if (r.ax == 0xFFFF) {
    a.failed = true;
    a.error = dos_error::INVALID_DRIVE;
  }
  a.critical = dos::takeRecordedCriticalError();
  return a;
}

DosAnswer DosMachine::currentDirectory(uint8_t drive, DirectoryText& directory) {
  directory[0] = 0;
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = offsetOf(directory);
  return answerOf(call(r));
}

DosAnswer DosMachine::openFile(const char* path, uint8_t accessMode) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x3D00 | accessMode);  // sharing bits 0: compatibility mode
  r.dx = offsetOf(path);
  return answerOf(call(r));
}

// Exclusive where DOS can do it (5Bh, from 3.0 on): a file that another program made since
// the open found none is opened as it is, where 3Ch would cut it to nothing.
DosAnswer DosMachine::createFile(const char* path) {
  bool exclusive = dosVersion() >= FIRST_VERSION_WITH_CREATE_NEW;
  Registers r;
  r.ax = exclusive ? 0x5B00 : 0x3C00;
  r.cx = 0;  // normal attributes
  r.dx = offsetOf(path);
  DosAnswer created = answerOf(call(r));
  if (exclusive && created.failed && !created.critical.happened &&
      created.error == dos_error::FILE_EXISTS) {
    return openFile(path, access_mode::READ_WRITE);
  }
  return created;
}

DosAnswer DosMachine::closeHandle(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return answerOf(call(r));
}

DosAnswer DosMachine::movePointer(uint16_t handle, uint32_t offset) {
  Registers r;
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  return answerOf(call(r));
}

DosAnswer DosMachine::readHandle(uint16_t handle, void* bytes, uint16_t length) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = length;
  r.dx = offsetOf(bytes);
  return answerOf(call(r));
}

DosAnswer DosMachine::writeHandle(uint16_t handle, const void* bytes, uint16_t length) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = length;
  r.dx = offsetOf(bytes);
  return answerOf(call(r));
}

// 59h destroys CL, DX, SI, DI, BP, DS and ES; the compiled code needs DS, ES and BP back.
uint16_t DosMachine::extendedError() {
  uint16_t ax = 0x5900;
  uint16_t bx = 0;
  uint16_t cx, dx, si, di;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\tint $0x21\n\tpopl %%ebp\n\tpopw %%es\n\tpopw %%ds"
      : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx), "=S"(si), "=D"(di)
      :
      : "memory", "cc");
  return ax;
}

// A DOS with a double-byte character set (DOS/V, a Japanese, Chinese or Korean DOS) names
// its lead bytes' ranges in a table of its own (INT 21h function 6300h, DS:SI to it), read
// once. DS:SI is set to 0:0 first: a DOS without the function (before 2.25) leaves it so,
// and has no lead bytes. Only ranges of bytes from 80h are taken, up to the table's end.
const uint8_t* DosMachine::leadByteRanges() {
  static uint8_t ranges[2 * LEAD_BYTE_RANGES_MAX + 2];
  static bool known = false;
  if (known) return ranges;
  known = true;
  uint16_t ax = 0x6300, segment, offset;
  asm volatile(
      "pushw %%ds\n\txorw %%si, %%si\n\tmovw %%si, %%ds\n\tint $0x21\n\tmovw %%ds, %%dx\n\tpopw "
      "%%ds"
      : "+a"(ax), "=d"(segment), "=S"(offset)
      :
      : "memory", "cc");
  if (segment == 0) return ranges;
  for (uint8_t at = 0; at < 2 * LEAD_BYTE_RANGES_MAX; at += 2) {
    uint8_t first = dos::peekFar(segment, static_cast<uint16_t>(offset + at));
    uint8_t last = dos::peekFar(segment, static_cast<uint16_t>(offset + at + 1));
    if (first < 0x80 || last < first) break;
    ranges[at] = first;
    ranges[at + 1] = last;
  }
  return ranges;
}

void DosMachine::resetDiskBuffers() {
  Registers r;
  r.ax = 0x0D00;
  call(r);
  dos::clearCriticalError();
}

}  // namespace platform
