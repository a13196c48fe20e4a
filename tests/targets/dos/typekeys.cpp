// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// TYPEKEYS.COM: types keys into the BIOS keyboard buffer for the key prompt in the screen
// tests: some at once, as keys typed ahead, and others only once a program waits for a key.
//
//   TYPEKEYS AHEAD LATER
//
// The characters of AHEAD go into the keyboard buffer at once. Then the program stays
// resident and puts those of LATER there all at once when a program waits for a key (see
// typekeys_hook.S); it then sets byte 0040:00F0 to 1 (2: the wait was not seen, the clock
// typed them), which it clears now. Faults end it with status 1.
#include <stdint.h>

#include "platform/dos/dos_calls.h"
#include "tests/targets/dos/test_program.h"

extern "C" {
extern uint16_t typeKeysCount;
extern uint16_t typeKeysKeys[16];
extern uint16_t typeKeysPrevious[2];
extern uint16_t typeKeysPreviousTick[2];
void typeKeysHook();
void typeKeysTick();
extern uint8_t __bss_end[];
}

using platform::dos::callDos;
using platform::dos::peekFar;
using platform::dos::Registers;

using dos_test::endWith;

namespace {

constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t TYPED_MARK = 0xF0;

uint8_t tailLength = 0;
uint8_t at = 0;

uint8_t next() {
  return at < tailLength ? peekFar(platform::dos::codeSegment(),
                                   static_cast<uint16_t>(platform::dos::PSP_COMMAND_TAIL + at))
                         : uint8_t{0x0D};
}

void skipBlanks() {
  while (next() == ' ') ++at;
}

}  // namespace

extern "C" [[noreturn]] void dosMain() {
  tailLength = peekFar(platform::dos::codeSegment(), platform::dos::PSP_TAIL_LENGTH);
  skipBlanks();
  for (; next() != 0x0D && next() != ' '; ++at) {
    Registers r;
    r.ax = 0x0500;
    r.cx = next();
    platform::dos::callInterrupt<0x16>(r);
  }
  skipBlanks();
  uint16_t count = 0;
  for (; next() != 0x0D && next() != ' ' && count < 16; ++at) typeKeysKeys[count++] = next();
  if (count == 0) endWith(1);
  platform::dos::pokeFar(BIOS_DATA, TYPED_MARK, 0);

  typeKeysCount = count;
  dos_test::hookVector(0x16, reinterpret_cast<const void*>(&typeKeysHook), typeKeysPrevious);
  dos_test::hookVector(0x1C, reinterpret_cast<const void*>(&typeKeysTick), typeKeysPreviousTick);

  dos_test::stayResident(__bss_end);
}
