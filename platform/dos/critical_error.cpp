// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "platform/dos/critical_error.h"

#include "platform/dos/dos_calls.h"

extern "C" {
// Swaps the DOS critical-error vector for the program's own handler and puts the old one back
// later; the installed flag makes a repeated install or restore do nothing. The record is shared
// with the handler, which fills it during a DOS call. Callers clear it before such a call and take
// it afterwards.
volatile CriticalErrorRecord criticalErrorRecord = {0, 0, 0};
uint16_t criticalErrorDosVersion = 0;
}

namespace platform::dos {

namespace {

constexpr uint8_t CRITICAL_ERROR_VECTOR = 0x24;

bool installed = false;
uint16_t previousSegment = 0;
uint16_t previousOffset = 0;

}  // namespace

void installCriticalErrorHandler() {
  if (installed) return;
  Registers version;
  version.ax = 0x3000;
  version = callDos(version);
  // DOS returns the major number in AL and the minor in AH; swapped, versions compare in order:
  // 3.10 becomes 030Ah.
  criticalErrorDosVersion = static_cast<uint16_t>((version.ax & 0xFF) << 8 | version.ax >> 8);

  // DOS 35h gives the vector in ES:BX; ES is put back at once, as the compiled code relies on it.
  uint16_t segment;
  uint16_t offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(uint16_t{0x3500 | CRITICAL_ERROR_VECTOR})
               : "memory", "cc");
  previousSegment = segment;
  previousOffset = offset;

  // The version and a cleared record come first, because the handler can run once the vector is
  // set.
  clearCriticalError();
  Registers set;
  set.ax = 0x2500 | CRITICAL_ERROR_VECTOR;  // DS:DX; DS is the program's segment
  set.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&criticalErrorHandler));
  callDos(set);
  installed = true;
}

void restoreCriticalErrorHandler() {
  if (!installed) return;
  asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(uint16_t{0x2500 | CRITICAL_ERROR_VECTOR}), "r"(previousSegment),
                 "d"(previousOffset)
               : "memory", "cc");
  installed = false;
}

// Only the flag is reset; the other fields keep old values and count only while it is set.
void clearCriticalError() { criticalErrorRecord.happened = 0; }

CriticalError takeRecordedCriticalError() {
  CriticalError e;
  e.happened = criticalErrorRecord.happened != 0;
  if (e.happened) {
    e.code = criticalErrorRecord.code;
    e.onDiskDrive = criticalErrorRecord.onDiskDrive != 0;
  }
  clearCriticalError();
  return e;
}

}  // namespace platform::dos
