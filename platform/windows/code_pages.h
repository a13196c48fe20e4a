// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The flags of Win32's conversions between a code page and UTF-16 (MultiByteToWideChar,
// WideCharToMultiByte), as Microsoft documents them for each code page. Windows refuses any
// other flag with ERROR_INVALID_FLAGS, and converts nothing; wine takes more. Free of
// <windows.h>, so that the unit tests check the choice on a table of code pages.
#pragma once

#include <stdint.h>

namespace platform {

// Win32's values (files.cpp checks them against <windows.h>).
namespace conversion_flag {
inline constexpr uint32_t USE_GLYPHS = 0x04;              // MB_USEGLYPHCHARS
inline constexpr uint32_t REFUSE_INVALID_TO_WIDE = 0x08;  // MB_ERR_INVALID_CHARS
inline constexpr uint32_t REFUSE_INVALID_TO_BYTES =
    0x80;                                       // WC_ERR_INVALID_CHARS, refused before Vista
inline constexpr uint32_t NO_BEST_FIT = 0x400;  // WC_NO_BEST_FIT_CHARS
}  // namespace conversion_flag

inline constexpr uint32_t CODE_PAGE_UTF8 = 65001;
inline constexpr uint32_t CODE_PAGE_GB18030 = 54936;

// UTF-8 and GB18030 take only the flag that refuses invalid input (and no default character);
// these take no flag at all: ISO-2022 and its kin, ISCII, UTF-7 and the symbol code page.
inline bool takesNoFlags(uint32_t page) {
  switch (page) {
    case 42:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 65000: return true;
    default: return page >= 57002 && page <= 57011;
  }
}

enum class Conversion : uint8_t {
  exactToWide,   // bytes that do not form a character fail the call
  glyphsToWide,  // control codes as the code page's glyphs, where the code page has them
  exactToBytes,  // a character that the code page cannot hold fails the call, or gets no best fit
};

inline uint32_t conversionFlags(uint32_t page, Conversion conversion) {
  namespace flag = conversion_flag;
  if (takesNoFlags(page)) return 0;
  bool onlyInvalidChars = page == CODE_PAGE_UTF8 || page == CODE_PAGE_GB18030;
  switch (conversion) {
    case Conversion::exactToWide: return flag::REFUSE_INVALID_TO_WIDE;
    case Conversion::glyphsToWide: return onlyInvalidChars ? 0 : flag::USE_GLYPHS;
    case Conversion::exactToBytes:
      return onlyInvalidChars ? flag::REFUSE_INVALID_TO_BYTES : flag::NO_BEST_FIT;
  }
  return 0;
}

}  // namespace platform
