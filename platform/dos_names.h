// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// How DOS reads the characters of a name, for the services that build full paths and for a
// machine that takes such paths apart again.
#pragma once

#include <stdint.h>

namespace platform {

// DOS upper-cases the letters a to z alone; every other byte stays as it is.
inline uint8_t upperCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// DOS takes either slash between the components of a path.
inline bool isSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// Whether `c` is a lead byte of `ranges` (in the form of NO_LEAD_BYTES).
inline bool isLeadByte(const uint8_t* ranges, uint8_t c) {
  for (; ranges[0] != 0 || ranges[1] != 0; ranges += 2) {
    if (c >= ranges[0] && c <= ranges[1]) return true;
  }
  return false;
}

// The trail bytes of every double-byte character set that DOS and Windows know start at 40h:
// a byte below it after a lead byte leaves the character unfinished.
inline bool isTrailByte(uint8_t c) { return c >= 0x40; }

}  // namespace platform
