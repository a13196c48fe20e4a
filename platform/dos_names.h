// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// How DOS reads the characters of a name, for the services that build full paths and for a
// machine that takes such paths apart again.
#pragma once

#include <stdint.h>

namespace platform {

// DOS upper-cases the letters a to z alone; every other byte stays as it is.
inline uint8_t upperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// DOS takes either slash between the components of a path.
inline bool isSeparator(uint8_t c) { return c == '\\' || c == '/'; }

}  // namespace platform
