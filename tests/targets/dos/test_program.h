// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the small DOS test programs share: messages, the end, the words of their own command
// tail, running a program, hooking a vector and staying resident.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/dos/dos_calls.h"

namespace dos_test {

using platform::dos::callDos;
using platform::dos::Registers;

inline uint16_t offsetOf(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

inline uint16_t dataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

inline void writeText(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  Registers r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = n;
  r.dx = offsetOf(text);
  callDos(r);
}

// Opens the file `name` for reading; false where DOS refuses.
inline bool openForReading(const char* name, uint16_t& handle) {
  Registers r;
  r.ax = 0x3D00;
  r.dx = offsetOf(name);
  r = callDos(r);
  handle = r.ax;
  return !r.carry;
}

inline void closeHandle(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  callDos(r);
}

[[noreturn]] inline void endWith(uint8_t status) {
  for (;;) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | status);
    callDos(r);
  }
}

// Copies the next blank-delimited word of a tail; returns where it stopped.
inline const uint8_t* nextWord(const uint8_t* at, char* to, size_t room) {
  while (*at == ' ') ++at;
  size_t n = 0;
  while (*at != ' ' && *at != '\r' && *at != 0 && n + 1 < room) to[n++] = static_cast<char>(*at++);
  to[n] = 0;
  return at;
}

struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// Kept in static storage: the program run switches stacks.
inline uint8_t blankFcb[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
inline ExecBlock execBlock;
inline uint32_t savedStack;

// Runs `program` (4B00h) with `tail` (count byte, bytes, CR) and blank FCBs.
// DOS 2 keeps no register but CS:IP over a program run, so everything is saved on our
// stack and SS:SP is put back from memory.
inline bool runProgram(const char* program, const uint8_t* tail) {
  uint16_t ds = dataSegment();
  execBlock = {0, offsetOf(tail), ds, offsetOf(blankFcb), ds, offsetOf(blankFcb), ds};
  bool failed;
  uint16_t ax = 0x4B00;
  uint16_t dx = offsetOf(program);
  uint16_t bx = offsetOf(&execBlock);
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

// Puts `handler` (an offset in our segment) on `vector` and gives back the one found there.
inline void hookVector(uint8_t vector, const void* handler, uint16_t (&previous)[2]) {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(static_cast<uint16_t>(0x3500 | vector))
               : "memory", "cc");
  previous[0] = offset;
  previous[1] = segment;
  Registers set;
  set.ax = static_cast<uint16_t>(0x2500 | vector);
  set.dx = offsetOf(handler);
  callDos(set);
}

// Stays resident: the PSP and the image up to the end of the uninitialised data.
[[noreturn]] inline void stayResident(const uint8_t* imageEnd) {
  for (;;) {
    Registers keep;
    keep.ax = 0x3100;
    keep.dx = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(imageEnd) + 15) >> 4);
    callDos(keep);
  }
}

}  // namespace dos_test
