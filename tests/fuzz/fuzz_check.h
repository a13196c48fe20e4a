// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// A failed property prints what was expected and aborts, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\' && c != '\'') {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return "'" + out + "'";
}

[[noreturn]] inline void fail(const std::string& input, const std::string& what) {
  std::fprintf(stderr, "property broken for %s: %s\n", printable(input).c_str(), what.c_str());
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, input, what)       \
  do {                                           \
    if (!(condition)) ::fuzz::fail(input, what); \
  } while (0)
