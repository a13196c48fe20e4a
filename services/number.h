// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// Reading numbers from texts and rounding them to 16-bit integers, with integer
// arithmetic only, so that every target gives the same bits with or without a coprocessor.
//
//   Number n = numberValue("6 9");   // 69.0: blanks inside a decimal number are ignored
//   int16_t level = toInteger(n);    // 69; ties round to even, outside -32768..32767 raises
//   OVERFLOW
#pragma once

#include <stdint.h>

#include "services/text.h"

// An IEEE 754 double, held as its bit pattern.
struct Number {
  uint64_t bits = 0;
};

Number numberValue(
    TextView text);           // raises OVERFLOW, or TYPE_MISMATCH (a type suffix that does not fit)
int16_t toInteger(Number n);  // raises OVERFLOW outside -32768..32767
