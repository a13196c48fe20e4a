// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// CRITERR.COM: the run-time services' critical-error handler in real mode. It puts the
// handler in place, calls it through INT 24h as DOS would (AH, DI, BP:SI set), checks its
// answer in AL and what it recorded, and checks that the restore puts DOS's handler back.
// Writes one line per check that fails and "ok" at the end; ends with status 0 or 1.
#include "platform/dos/critical_error.h"

#include <stdint.h>

#include "platform/dos/dos_calls.h"
#include "tests/targets/dos/test_program.h"

using dos_test::offsetOf;
using dos_test::writeText;
using platform::dos::callDos;
using platform::dos::Registers;

namespace {

constexpr uint8_t IGNORE = 0;
constexpr uint8_t FAIL = 3;
// AH bits 3, 4 and 5: fail, retry and ignore allowed (DOS 3.1 and later).
constexpr uint8_t FAIL_ALLOWED = 0x08, RETRY_ALLOWED = 0x10, IGNORE_ALLOWED = 0x20;
constexpr uint8_t NOT_A_DISK_ERROR = 0x80;

// A device header: its attribute word at offset 4, bit 15 for a character device.
struct DeviceHeader {
  uint16_t next[2];
  uint16_t attribute;
};
DeviceHeader characterDevice = {{0xFFFF, 0xFFFF}, 0x8000};
DeviceHeader blockDevice = {{0xFFFF, 0xFFFF}, 0x0000};

struct Case {
  const char* what;
  uint16_t version;
  uint8_t ah;
  uint16_t di;
  const DeviceHeader* header;
  uint8_t answer;
  uint8_t code;
  bool onDiskDrive;
};

const Case CASES[] = {
    {"disk, fail allowed", 0x0500, FAIL_ALLOWED | RETRY_ALLOWED | IGNORE_ALLOWED, 0x0000,
     &blockDevice, FAIL, 0, true},
    {"character device", 0x0500, NOT_A_DISK_ERROR | FAIL_ALLOWED, 0x0002, &characterDevice, FAIL, 2,
     false},
    {"damaged FAT of a block device", 0x0500, NOT_A_DISK_ERROR | FAIL_ALLOWED, 0x000C, &blockDevice,
     FAIL, 12, true},
    {"code from DI's low byte", 0x0616, FAIL_ALLOWED, 0xFF07, &blockDevice, FAIL, 7, true},
    {"fail not allowed, ignore allowed", 0x0500, RETRY_ALLOWED | IGNORE_ALLOWED, 0x0002,
     &blockDevice, IGNORE, 2, true},
    {"neither fail nor ignore allowed", 0x0500, RETRY_ALLOWED, 0x0002, &blockDevice, FAIL, 2, true},
    {"DOS 3.10", 0x030A, FAIL_ALLOWED, 0x0000, &blockDevice, FAIL, 0, true},
    {"DOS 3.0 knows no fail", 0x0300, 0x00, 0x0000, &blockDevice, IGNORE, 0, true},
    {"DOS 2.10 knows no fail", 0x020A, 0x00, 0x000A, &blockDevice, IGNORE, 10, true},
};

bool failed = false;

void fail(const char* what, const char* why) {
  failed = true;
  writeText("FAIL ");
  writeText(what);
  writeText(": ");
  writeText(why);
  writeText("\r\n");
}

struct Vector {
  uint16_t segment, offset;
};

Vector criticalErrorVector() {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(uint16_t{0x3524})
               : "memory", "cc");
  return {segment, offset};
}

// INT 24h as DOS makes it; BX, CX, DX, SI, DI and the segment registers must come back.
uint8_t callHandler(const Case& c, bool& registersKept) {
  uint16_t ax = static_cast<uint16_t>(c.ah << 8 | 0x55);
  uint16_t bx = 0x1234, cx = 0x5678, dx = 0x9ABC, si = offsetOf(c.header), di = c.di;
  uint16_t dsBefore, dsAfter;
  asm volatile(
      "movw %%ds, %[before]\n\t"
      "pushl %%ebp\n\t"
      "movw %%cs, %%bp\n\t"
      "int $0x24\n\t"
      "popl %%ebp\n\t"
      "movw %%ds, %[after]"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si),
        "+D"(di), [before] "=m"(dsBefore), [after] "=m"(dsAfter)
      :
      : "memory", "cc");
  registersKept = bx == 0x1234 && cx == 0x5678 && dx == 0x9ABC && si == offsetOf(c.header) &&
                  di == c.di && dsBefore == dsAfter && (ax >> 8) == c.ah;
  return static_cast<uint8_t>(ax);
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  Vector dos = criticalErrorVector();
  platform::dos::installCriticalErrorHandler();
  Vector ours = criticalErrorVector();
  if (ours.segment != platform::dos::codeSegment() ||
      ours.offset != offsetOf(reinterpret_cast<const void*>(&criticalErrorHandler))) {
    fail("install", "INT 24h does not point to the handler");
  }

  for (const Case& c : CASES) {
    criticalErrorDosVersion = c.version;
    platform::dos::clearCriticalError();
    bool kept = false;
    uint8_t answer = callHandler(c, kept);
    platform::CriticalError e = platform::dos::takeRecordedCriticalError();
    if (answer != c.answer) fail(c.what, answer == FAIL ? "answered fail" : "did not answer fail");
    if (!kept) fail(c.what, "registers changed");
    if (!e.happened) fail(c.what, "nothing recorded");
    if (e.code != c.code) fail(c.what, "wrong code recorded");
    if (e.onDiskDrive != c.onDiskDrive) fail(c.what, "wrong kind of device recorded");
    if (platform::dos::takeRecordedCriticalError().happened)
      fail(c.what, "the record was not cleared");
  }

  platform::dos::restoreCriticalErrorHandler();
  Vector back = criticalErrorVector();
  if (back.segment != dos.segment || back.offset != dos.offset)
    fail("restore", "DOS's handler is not back");

  if (!failed) writeText("ok\r\n");
  for (;;) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | (failed ? 1 : 0));
    callDos(r);
  }
}
