// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// What the compiler calls behind the code's back in a program without a C library.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Block copies and fills that the compiler emits for struct copies and loops.
void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  while (n-- != 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (d < s) {
    while (n-- != 0) *d++ = *s++;
  } else {
    while (n-- != 0) d[n] = s[n];
  }
  return to;
}

void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  while (n-- != 0) *d++ = static_cast<uint8_t>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (; n != 0; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}

// 64-bit division on a 32-bit processor: shift and subtract.
uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t q = 0;
  uint64_t r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << bit;
    }
  }
  if (remainder != nullptr) *remainder = r;
  return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return __udivmoddi4(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
  uint64_t q =
      __udivdi3(n < 0 ? 0 - uint64_t(n) : uint64_t(n), d < 0 ? 0 - uint64_t(d) : uint64_t(d));
  return (n < 0) != (d < 0) ? int64_t(0 - q) : int64_t(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r =
      __umoddi3(n < 0 ? 0 - uint64_t(n) : uint64_t(n), d < 0 ? 0 - uint64_t(d) : uint64_t(d));
  return n < 0 ? int64_t(0 - r) : int64_t(r);
}

// A pure virtual function called during construction: a program fault, so end at once.
void __cxa_pure_virtual() {
  asm volatile("movw $0x4CFF, %%ax\n\tint $0x21" : : : "ax");
  for (;;) {}
}
}
