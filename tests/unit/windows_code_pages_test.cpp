// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// The flags of the Windows machine's conversions against the flags that Microsoft documents for
// each code page: wine takes flags that Windows refuses with ERROR_INVALID_FLAGS, and a refused
// conversion converts nothing (every screen cell '?' under UTF-8).
#include <gtest/gtest.h>

#include "platform/windows/code_pages.h"

namespace {

using platform::Conversion;
namespace flag = platform::conversion_flag;

// MultiByteToWideChar: UTF-8 and GB18030 take 0 or MB_ERR_INVALID_CHARS; the listed code pages
// take 0; the rest take MB_PRECOMPOSED, MB_COMPOSITE, MB_USEGLYPHCHARS, MB_ERR_INVALID_CHARS.
// WideCharToMultiByte: UTF-8 and GB18030 take 0 or WC_ERR_INVALID_CHARS, which no other code
// page takes; the listed ones take 0.
struct Documented {
  uint32_t page;
  uint32_t toWide;  // the flags that the page takes
  uint32_t toBytes;
};
constexpr uint32_t ANY_TO_WIDE = 0x01 | 0x02 | flag::USE_GLYPHS | flag::REFUSE_INVALID_TO_WIDE;
constexpr uint32_t ANY_TO_BYTES = 0x200 | 0x10 | 0x20 | 0x40 | flag::NO_BEST_FIT;
const Documented CODE_PAGES[] = {
    {437, ANY_TO_WIDE, ANY_TO_BYTES},
    {850, ANY_TO_WIDE, ANY_TO_BYTES},
    {866, ANY_TO_WIDE, ANY_TO_BYTES},
    {1252, ANY_TO_WIDE, ANY_TO_BYTES},
    {932, ANY_TO_WIDE, ANY_TO_BYTES},
    {936, ANY_TO_WIDE, ANY_TO_BYTES},
    {949, ANY_TO_WIDE, ANY_TO_BYTES},
    {950, ANY_TO_WIDE, ANY_TO_BYTES},
    {1361, ANY_TO_WIDE, ANY_TO_BYTES},
    {20932, ANY_TO_WIDE, ANY_TO_BYTES},
    {51932, ANY_TO_WIDE, ANY_TO_BYTES},
    {52936, ANY_TO_WIDE, ANY_TO_BYTES},
    {65001, flag::REFUSE_INVALID_TO_WIDE, flag::REFUSE_INVALID_TO_BYTES},
    {54936, flag::REFUSE_INVALID_TO_WIDE, flag::REFUSE_INVALID_TO_BYTES},
    {42, 0, 0},
    {50220, 0, 0},
    {50221, 0, 0},
    {50222, 0, 0},
    {50225, 0, 0},
    {50227, 0, 0},
    {50229, 0, 0},
    {57002, 0, 0},
    {57006, 0, 0},
    {57011, 0, 0},
    {65000, 0, 0},
};

TEST(WindowsCodePages, EveryConversionTakesOnlyTheDocumentedFlags) {
  for (const Documented& c : CODE_PAGES) {
    for (Conversion conversion : {Conversion::exactToWide, Conversion::glyphsToWide}) {
      uint32_t flags = platform::conversionFlags(c.page, conversion);
      EXPECT_EQ(flags & ~c.toWide, 0u)
          << "code page " << c.page << ", conversion " << int(conversion);
    }
    uint32_t flags = platform::conversionFlags(c.page, Conversion::exactToBytes);
    EXPECT_EQ(flags & ~c.toBytes, 0u) << "code page " << c.page;
  }
}

// Within what is allowed, each conversion keeps what it is for.
TEST(WindowsCodePages, ConversionsRefuseWhatTheyCannotHoldWhereTheyMay) {
  struct Case {
    uint32_t page;
    uint32_t exactToWide, glyphsToWide, exactToBytes;
  } cases[] = {
      {437, flag::REFUSE_INVALID_TO_WIDE, flag::USE_GLYPHS, flag::NO_BEST_FIT},
      {932, flag::REFUSE_INVALID_TO_WIDE, flag::USE_GLYPHS, flag::NO_BEST_FIT},
      {65001, flag::REFUSE_INVALID_TO_WIDE, 0, flag::REFUSE_INVALID_TO_BYTES},
      {54936, flag::REFUSE_INVALID_TO_WIDE, 0, flag::REFUSE_INVALID_TO_BYTES},
      {65000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::conversionFlags(c.page, Conversion::exactToWide), c.exactToWide) << c.page;
    EXPECT_EQ(platform::conversionFlags(c.page, Conversion::glyphsToWide), c.glyphsToWide)
        << c.page;
    EXPECT_EQ(platform::conversionFlags(c.page, Conversion::exactToBytes), c.exactToBytes)
        << c.page;
  }
}

}  // namespace
