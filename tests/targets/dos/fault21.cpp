// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// FAULT21.COM: stays resident and makes one later DOS call fail, for fault injection in the
// end-to-end cases.
//
//   FAULT21 FN COUNT KIND VALUE [XSTARTS]    (numbers in hexadecimal)
//
// The COUNTth call of DOS function FN (AH) fails: KIND E returns the carry set with error
// VALUE; S returns VALUE bytes written or read (a real call of that many; 0 without asking
// DOS); C gives the critical-error notification (INT 24h) with code VALUE, as DOS does for
// a disk error, and ends the call with error 83 when the handler answers "fail". Calls on
// handles (3Eh, 3Fh, 40h, 42h) count only on handles 5 and up, so the standard handles
// of other programs do not. After the fault every call goes through; a later FAULT21
// hooks in front of an earlier one. With XSTARTS, calls count only once that many program
// starts (4Bh) have passed: a shell that runs on DOS calls, as FreeCOM does, reads and
// closes its batch file and sets up redirections through them before it starts the
// program (and a later FAULT21 is itself such a start).
#include <stdint.h>

#include "platform/dos/dos_calls.h"
#include "tests/targets/dos/test_program.h"

extern "C" {
extern uint8_t fault21Function, fault21Kind, fault21ByHandle, fault21Starts;
extern uint16_t fault21Countdown, fault21Value;
extern uint16_t fault21Previous[2];
void fault21Hook();
extern uint8_t __bss_end[];
}

using platform::dos::callDos;
using platform::dos::Registers;

namespace {

uint8_t tail[128];  // a copy: the PSP lies below the program's own data
uint8_t tailLength = 0;
uint8_t at = 0;

void skipBlanks() {
  while (at < tailLength && tail[at] == ' ') ++at;
}

bool hexNumber(uint16_t& value) {
  skipBlanks();
  value = 0;
  uint8_t digits = 0;
  for (; at < tailLength; ++at, ++digits) {
    uint8_t c = tail[at];
    uint8_t d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : 0xFF;
    if (d == 0xFF) break;
    value = static_cast<uint16_t>(value << 4 | d);
  }
  return digits > 0;
}

[[noreturn]] void endWith(uint8_t status, const char* message) {
  dos_test::writeText(message);
  dos_test::endWith(status);
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  uint16_t psp = platform::dos::codeSegment();
  tailLength = platform::dos::peekFar(psp, platform::dos::PSP_TAIL_LENGTH);
  if (tailLength > 127) tailLength = 127;
  for (uint8_t i = 0; i < tailLength; ++i)
    tail[i] =
        platform::dos::peekFar(psp, static_cast<uint16_t>(platform::dos::PSP_COMMAND_TAIL + i));
  uint16_t function, count, value;
  if (!hexNumber(function) || !hexNumber(count)) endWith(1, "FAULT21: FN COUNT KIND VALUE\r\n");
  skipBlanks();
  uint8_t kind = at < tailLength ? tail[at++] : 0;
  if ((kind != 'E' && kind != 'S' && kind != 'C') || !hexNumber(value) || count == 0) {
    endWith(1, "FAULT21: FN COUNT KIND VALUE\r\n");
  }
  skipBlanks();
  uint16_t starts = 0;
  if (at < tailLength && (tail[at] == 'X' || tail[at] == 'x')) {
    ++at;
    if (!hexNumber(starts) || starts > 0xFF)
      endWith(1, "FAULT21: FN COUNT KIND VALUE [XSTARTS]\r\n");
  }
  fault21Starts = static_cast<uint8_t>(starts);
  fault21Function = static_cast<uint8_t>(function);
  fault21Countdown = count;
  fault21Kind = kind;
  fault21Value = value;
  fault21ByHandle = function == 0x3E || function == 0x3F || function == 0x40 || function == 0x42;

  dos_test::hookVector(0x21, reinterpret_cast<const void*>(&fault21Hook), fault21Previous);

  dos_test::stayResident(__bss_end);
}
