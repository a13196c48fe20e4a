// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Raw DOS and BIOS calls: the registers in, the registers and the carry flag out.
#pragma once

#include <stdint.h>

namespace platform::dos {

// Offsets in the program segment prefix, which DOS puts before a program's image.
inline constexpr uint16_t PSP_ENVIRONMENT_SEGMENT = 0x2C;  // the environment block's segment
inline constexpr uint16_t PSP_TAIL_LENGTH = 0x80;          // the command tail's length byte
inline constexpr uint16_t PSP_COMMAND_TAIL = 0x81;         // its characters, then CR

// Carries register values into DOS and BIOS interrupts and back, and reaches bytes and words in
// other segments. A caller fills a Registers, passes it by value through callDos or callVideoBios
// to callInterrupt, and reads the returned copy; carry is output only. The far helpers go through
// FS, so DS and ES stay as they are.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
};

template <uint8_t Interrupt>
inline Registers callInterrupt(Registers r) {
  bool carry;
  asm volatile("int %[n]"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(carry)
               : [n] "i"(Interrupt)
               : "memory", "cc");
  r.carry = carry;
  return r;
}

inline Registers callDos(Registers r) { return callInterrupt<0x21>(r); }
inline Registers callVideoBios(Registers r) { return callInterrupt<0x10>(r); }

inline uint16_t codeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

inline uint8_t peekFar(uint16_t segment, uint16_t offset) {
  uint8_t v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(v)
               : "r"(segment), "r"(uint32_t{offset}));
  return v;
}

inline uint16_t peekFarWord(uint16_t segment, uint16_t offset) {
  uint16_t v;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(v)
               : "r"(segment), "r"(uint32_t{offset}));
  return v;
}

inline void pokeFar(uint16_t segment, uint16_t offset, uint8_t v) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "q"(v)
               : "memory");
}

inline void pokeFarWord(uint16_t segment, uint16_t offset, uint16_t v) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(uint32_t{offset}), "r"(v)
               : "memory");
}

}  // namespace platform::dos
