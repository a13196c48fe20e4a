// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// SHOWTAIL.COM: writes its command tail area as DOS filled it (offsets 80h to FFh of the
// PSP: the count byte, then the tail and its carriage return) to standard output, so that
// a test can see which tail a batch line or LAUNCH hands to a program.
#include <stdint.h>

#include "platform/dos/dos_calls.h"

using platform::dos::callDos;
using platform::dos::Registers;

extern "C" [[noreturn]] void dosMain() {
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = 0x80;
  r.dx = 0x80;
  callDos(r);
  for (;;) {
    r = Registers{};
    r.ax = 0x4C00;
    callDos(r);
  }
}
