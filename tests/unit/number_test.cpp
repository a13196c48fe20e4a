// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "services/error_report.h"
#include "tests/sim/sim_machine.h"

namespace {

TextView viewOf(const std::string& s) {
  return TextView(reinterpret_cast<const uint8_t*>(s.data()), uint16_t(s.size()));
}

uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }

struct Outcome {
  uint16_t code;  // 0 when nothing was raised
  uint64_t bits;
};

// After a raise the error state is set, so every read starts on a fresh machine.
Outcome read(const std::string& text) {
  sim::freshMachine();
  Number n;
  uint16_t code = sim::raisedBy([&] { n = numberValue(viewOf(text)); });
  return {code, code == 0 ? n.bits : 0};
}

void expectBits(const std::string& text, uint64_t bits) {
  Outcome o = read(text);
  EXPECT_EQ(o.code, 0) << "'" << text << "'";
  EXPECT_EQ(o.bits, bits) << "'" << text << "' gave " << std::bit_cast<double>(o.bits)
                          << ", expected " << std::bit_cast<double>(bits);
}

void expectRaise(const std::string& text, uint16_t code) {
  EXPECT_EQ(read(text).code, code) << "'" << text << "'";
}

double strtodOf(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

struct ValueCase {
  const char* text;
  double value;
};

struct BitsCase {
  const char* text;
  uint64_t bits;
};

struct RaiseCase {
  const char* text;
  uint16_t code;
};

constexpr uint16_t OVERFLOW_ERROR = runtime_error::OVERFLOW;
constexpr uint16_t MISMATCH = runtime_error::TYPE_MISMATCH;

TEST(NumberValue, decimalForm) {
  const ValueCase cases[] = {
      {"", 0},
      {"abc", 0},
      {"5abc", 5},
      {"5-3", 5},
      {"5 7", 57},
      {" 12", 12},
      {"-3", -3},
      {"+7", 7},
      {".5", 0.5},
      {"5.", 5},
      {"5.5", 5.5},
      {"1.2.3", 1.2},
      {"2E-1", 0.2},
      {"1E1", 10},
      {"1e1", 10},
      {"1D1", 10},
      {"1d1", 10},
      {"1.5E+2", 150},
      {"1E0003", 1000},
      {"1E3.5", 1000},
      {"1E2E3", 100},
      {"69 EXTRA", 69},
      {"69 E1", 690},
      {"6 9", 69},
      {"69 1", 691},
      {"+ - 5", 0},
      {"007", 7},
      {"0.00001E5", 1},
      // Exponent letter without digits.
      {"5E", 5},
      {"5E+", 5},
      {"5e-", 5},
      {"5D+2", 500},
      {"5d", 5},
      // Blanks, tabs, line feeds and carriage returns inside a decimal number.
      {" - 1 2 . 5", -12.5},
      {"\r42", 42},
      {"4\r2", 42},
      {"4\t2\n.5", 42.5},
      {"1 E 2", 100},
      {"1E - 2", 0.01},
      {"1E2 3", 1e23},
      {"- 5", -5},
      {"\t\n\r -\r7", -7},
      // Underflow: no error.
      {"1E-400", 0},
      {"1E-99999", 0},
      {"-1E-400", 0},
  };
  for (const ValueCase& c : cases) expectBits(c.text, bitsOf(c.value));
}

TEST(NumberValue, noNonzeroDigitGivesPositiveZero) {
  for (const char* text :
       {"-0", "0E99999", "-0E-99999", "E5", ".", "-", "-.E-7", "0.000", "-000.000E1"}) {
    expectBits(text, 0);
  }
}

TEST(NumberValue, radixForm) {
  const ValueCase cases[] = {
      {"&H10", 16},
      {"&h10", 16},
      {"&O10", 8},
      {"&o10", 8},
      {"&10", 8},
      {"&17", 15},
      {"&H45", 69},
      {"&O105", 69},
      {"&HaBc", 0xABC},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H7FFFFFFF", 2147483647.0},
      {"&H80000000", -2147483648.0},
      // Sign after the radix letter; the negated 32 bits are read as 16 bits when they can be.
      {"&H-10", -16},
      {"&H-1", -1},
      {"&H-8000", -32768},
      {"&H-FFFF", -65535},
      {"&H-10000", -65536},
      {"&H-80000000", -2147483648.0},
      {"&-7", -7},
      {"&+7", 7},
      {"&o-7", -7},
      // No digit, and the character that ends the number.
      {"&", 0},
      {"&H", 0},
      {"&HZ", 0},
      {"&8", 0},
      {"&O8", 0},
      {"&H-", 0},
      {"&H+-1", 0},
      {"&H 10", 0},
      {"&H12 3", 0x12},
      {"&H1G", 1},
      {"&H1g", 1},
      {"&O19", 1},
      // Digits beyond 32 bits: the low 32 bits stay.
      {"&H123456789", 0x23456789},
      // Blanks, tabs and line feeds are skipped before "&"; a carriage return is not, and
      // the decimal form then finds no digit.
      {" \t\n&H10", 16},
      {"\r&H10", 0},
  };
  for (const ValueCase& c : cases) expectBits(c.text, bitsOf(c.value));
  expectBits("&H-0", 0);
}

TEST(NumberValue, typeSuffixes) {
  const ValueCase cases[] = {
      {"5%", 5},
      {"5 %", 5},
      {"-5%", -5},
      {"32767%", 32767},
      {"-32768%", -32768},
      {"-0%", 0},
      {"%", 0},
      {"0000032767%", 32767},
      {"40000&", 40000},
      {"2147483647&", 2147483647.0},
      {"-2147483648&", -2147483648.0},
      {"5#", 5},
      {"5!", 5},
      {"1.5#", 1.5},
      {"1E2!", 100},
      {"1.2345@", 1.2345},
      {"1.0000@", 1},
      {"1@", 1},
      {".@", 0},
      {"5 @", 5},
      {"922337203685477@", 922337203685477.0},
      {"922337203685477.5807@", 922337203685477.5807},
      {"-922337203685477.5808@", -922337203685477.5808},
      // Radix form: nothing is skipped before the suffix; "&" keeps all 32 bits.
      {"&HFFFF&", 65535},
      {"&HFFFF%", -1},
      {"&H8000%", -32768},
      {"&H-8000%", -32768},
      {"&H10000&", 65536},
      {"&H7FFFFFFF&", 2147483647.0},
      {"&H-80000000&", -2147483648.0},
      {"&H10#", 16},
      {"&H10!", 16},
      {"&H10 %", 16},
      {"&H%", 0},
      {"&H-1&", -1},
      // A decimal number followed by "&" in the radix sense.
      {"5&H10", 5},
  };
  for (const ValueCase& c : cases) expectBits(c.text, bitsOf(c.value));
}

TEST(NumberValue, raises) {
  const RaiseCase cases[] = {
      {"1E400", OVERFLOW_ERROR},
      {"-1E400", OVERFLOW_ERROR},
      {"1E309", OVERFLOW_ERROR},
      {"0.1E310", OVERFLOW_ERROR},
      {"1E32767", OVERFLOW_ERROR},
      {"1E99999", OVERFLOW_ERROR},
      {"1E4294967297", OVERFLOW_ERROR},  // would be 1E1 if the exponent wrapped at 32 bits
      {"99999999999999999999999E286", OVERFLOW_ERROR},
      // Everything that rounds to the largest finite double raises.
      {"1.7976931348623157E+308", OVERFLOW_ERROR},
      {"-1.7976931348623157E+308", OVERFLOW_ERROR},
      {"1.7976931348623158E308", OVERFLOW_ERROR},
      // The value is judged before its suffix.
      {"1E400%", OVERFLOW_ERROR},

      {"4.5%", MISMATCH},
      {"40000%", MISMATCH},
      {"32768%", MISMATCH},
      {"-32769%", MISMATCH},
      {"5.%", MISMATCH},
      {"5.0%", MISMATCH},
      {"5E0%", MISMATCH},
      {"5E%",
       MISMATCH},  // an exponent letter without digits still makes the number no whole number
      {"1 2 3 4 5 6%", MISMATCH},
      {"2147483648&", MISMATCH},
      {"-2147483649&", MISMATCH},
      {"5.5&", MISMATCH},
      {"1E2&", MISMATCH},
      {"12345678901234567890&", MISMATCH},
      {"1.23456@", MISMATCH},
      {"1.00000@", MISMATCH},  // the digits written count, zeros too
      {"922337203685477.5808@", MISMATCH},
      {"-922337203685477.5809@", MISMATCH},
      {"922337203685477.58070@", MISMATCH},
      {"1000000000000000@", MISMATCH},
      {"99999999999999999999@", MISMATCH},
      {"1E2@", MISMATCH},
      {"1E@", MISMATCH},
      {"&H10000%", MISMATCH},
      {"&H-8001%", MISMATCH},
      {"&H-FFFF%", MISMATCH},
      {"&H80000000&", MISMATCH},
      {"&HFFFFFFFF&", MISMATCH},
      {"&H-80000001&", MISMATCH},
      {"&H100000000&", MISMATCH},  // its low 32 bits alone would fit
      {"&H100000000%", MISMATCH},
      {"&H10@", MISMATCH},
      {"&@", MISMATCH},
  };
  for (const RaiseCase& c : cases) expectRaise(c.text, c.code);
}

TEST(NumberValue, rangeEndsAndDenormals) {
  const BitsCase cases[] = {
      {"4.9406564584124654E-324", 0x0000000000000001},
      {"-4.9406564584124654E-324", 0x8000000000000001},
      {"2.4703282292062327E-324", 0},  // just below half the smallest denormal
      {"2.4703282292062328E-324", 0x0000000000000001},
      {"-2.4703282292062327E-324", 0},
      {"1E-323", 0x0000000000000002},
      {"9999999999999999999E-342", 0x0000000000000002},
      {"9999999999999999999E-343", 0},
      {"1E-342", 0},
      {"2.2250738585072009E-308", 0x000FFFFFFFFFFFFF},
      {"2.2250738585072013E-308", 0x0010000000000000},  // a denormal rounds up into the normals
      {"2.2250738585072014E-308", 0x0010000000000000},
      {"1.7976931348623156E308", 0x7FEFFFFFFFFFFFFE},
      {"1.797693134862315E308", 0x7FEFFFFFFFFFFFFB},
      {"-1.7976931348623155E+308", 0xFFEFFFFFFFFFFFFE},
      {"1E308", 0x7FE1CCF385EBC8A0},
      {"9999999999999999999E289", 0x7FE1CCF385EBC8A0},
  };
  for (const BitsCase& c : cases) expectBits(c.text, c.bits);
}

// A value whose 53 leading bits are all ones and that rounds up: the significand's carry
// moves the value to the next power of two (a significand of 2^53 would spill into the
// exponent field).
TEST(NumberValue, RoundingUpCarriesIntoTheNextPowerOfTwo) {
  const BitsCase cases[] = {
      {"18014398509481983", 0x4350000000000000},  // 2^54 - 1, a tie that goes to the even 2^54
      {"0.99999999999999999", 0x3FF0000000000000},
      {"-3.9999999999999999", 0xC010000000000000},
  };
  for (const BitsCase& c : cases) expectBits(c.text, c.bits);
}

// Digits after the 19th only move the point. Each text reads as its first 19 digits
// scaled, which strtod gives exactly.
TEST(NumberValue, digitsAfterTheNineteenthAreNotRoundedIn) {
  const struct {
    const char* text;
    const char* firstNineteen;
  } cases[] = {
      {"12345678901234567899", "1234567890123456789e1"},
      {"12345678901234567890123", "1234567890123456789e4"},
      {"1234567890.12345678999", "1234567890.123456789"},
      {"00000000000000000000001", "1"},
      {"0.00000000001234567890123456789", "0.00000000001234567890123456789"},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 9", "1234567890123456789e1"},
  };
  for (const auto& c : cases) expectBits(c.text, bitsOf(strtodOf(c.firstNineteen)));
  // Texts whose full value rounds differently from their first 19 digits: a tie between
  // two doubles that goes to the even one, and a value just below the midpoint above 1.
  expectBits("10000000000000005129", 0x43E158E460913D02);
  ASSERT_EQ(bitsOf(strtodOf("10000000000000005129")), 0x43E158E460913D03u);
  expectBits("1.0000000000000001110223024625156541", 0x3FF0000000000000);
  ASSERT_EQ(bitsOf(strtodOf("1.0000000000000001110223024625156541")), 0x3FF0000000000001u);
}

TEST(NumberValue, looksAtNoMoreThan128Characters) {
  std::string padded = std::string(150, ' ') + "12345" + std::string(45, 'x');
  ASSERT_EQ(padded.size(), 200u);
  expectBits(padded, bitsOf(12345));
  expectBits(" \t\n" + padded, bitsOf(12345));

  expectBits("1" + std::string(199, '0'), bitsOf(1e127));
  expectBits(std::string(100, ' ') + "1" + std::string(199, '0'), bitsOf(1e127));
  expectRaise("1" + std::string(120, '0') + "E200", OVERFLOW_ERROR);

  // The suffix counts only while it lies inside the window.
  std::string inside = "1.5" + std::string(124, ' ') + "%";
  std::string outside = "1.5" + std::string(125, ' ') + "%";
  expectRaise(inside, MISMATCH);
  expectBits(outside, bitsOf(1.5));
  expectRaise(std::string(72, ' ') + inside, MISMATCH);
  expectBits(std::string(72, ' ') + outside, bitsOf(1.5));
  // A carriage return is not dropped before the counting.
  expectBits("\r" + inside, bitsOf(1.5));
}

// Texts of at most 19 significant digits read exactly like strtod of the same text without
// its blanks and with "e" for the exponent letter.
TEST(NumberValue, agreesWithStrtodUpToNineteenDigits) {
  std::mt19937_64 random(20240601);
  auto below = [&](unsigned n) { return unsigned(random() % n); };
  const char blanks[] = {' ', '\t', '\n', '\r'};
  const char letters[] = {'E', 'e', 'D', 'd'};
  for (int round = 0; round < 20000; ++round) {
    std::string text, clean;
    auto put = [&](char c) {
      text.push_back(c);
      clean.push_back(c);
      if (below(8) == 0) text.push_back(blanks[below(4)]);
    };
    if (below(2)) put(below(2) ? '-' : '+');
    for (unsigned z = below(3); z > 0; --z) put('0');
    unsigned digits = 1 + below(19);
    unsigned pointAt = below(digits + 2);  // digits + 1: no point
    for (unsigned i = 0; i < digits; ++i) {
      if (i == pointAt) put('.');
      put(char('0' + (i == 0 ? 1 + below(9) : below(10))));
    }
    if (pointAt == digits) put('.');
    int exponent = below(4) == 0 ? int(below(61)) - 30 : int(below(681)) - 360;
    text.push_back(letters[below(4)]);
    clean.push_back('e');
    std::string e = std::to_string(exponent);
    for (char c : e) put(c);

    double expected = strtodOf(clean);
    if (std::fabs(expected) >= std::numeric_limits<double>::max()) {
      expectRaise(text, OVERFLOW_ERROR);
    } else {
      expectBits(text, expected == 0 ? 0 : bitsOf(expected));
    }
    if (HasFailure()) {
      ADD_FAILURE() << "stopped at '" << clean << "'";
      break;
    }
  }
}

int16_t integerOf(double d, uint16_t& code) {
  sim::freshMachine();
  int16_t result = 0;
  code = sim::raisedBy([&] { result = toInteger(Number{bitsOf(d)}); });
  return result;
}

TEST(ToInteger, roundsHalfToEvenAndChecksTheRange) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int expected;  // 99999: raises OVERFLOW
  } cases[] = {
      {4.5, 4},
      {5.5, 6},
      {0.6, 1},
      {-0.4, 0},
      {69.5, 70},
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-2.5, -2},
      {-0.5, 0},
      {-1.5, -2},
      {0.49999999999999994, 0},
      {0.5000000000000001, 1},
      {0.0, 0},
      {-0.0, 0},
      {4.9406564584124654e-324, 0},
      {1e-300, 0},
      {32767.4, 32767},
      {32767.499999999996, 32767},
      {-32768.5, -32768},
      {-32768.49999999999, -32768},
      {32767.5, 99999},
      {-32768.6, 99999},
      {-32768.50000000001, 99999},
      {40000, 99999},
      {32768, 99999},
      {-32769, 99999},
      {4503599627370496.0, 99999},
      {9.3e18, 99999},
      {1e300, 99999},
      {std::numeric_limits<double>::max(), 99999},
      {INF, 99999},
      {-INF, 99999},
      {std::numeric_limits<double>::quiet_NaN(), 99999},
  };
  for (const auto& c : cases) {
    uint16_t code;
    int16_t got = integerOf(c.value, code);
    if (c.expected == 99999) {
      EXPECT_EQ(code, OVERFLOW_ERROR) << c.value;
    } else {
      EXPECT_EQ(code, 0) << c.value;
      EXPECT_EQ(got, c.expected) << c.value;
    }
  }
}

// Every 16-bit value, and the values a quarter and a half away from it.
TEST(ToInteger, everySixteenBitValue) {
  sim::freshMachine();
  auto check = [](double d, int expected) {
    uint16_t code = 0;
    int16_t got = 0;
    if (expected < -32768 || expected > 32767) {
      got = integerOf(d, code);
      EXPECT_EQ(code, OVERFLOW_ERROR) << d;
    } else {
      got = toInteger(Number{bitsOf(d)});
      EXPECT_EQ(got, expected) << d;
    }
  };
  for (int v = -32768; v <= 32767; ++v) {
    bool even = v % 2 == 0;
    check(v, v);
    check(v + 0.5, even ? v : v + 1);
    check(v - 0.5, even ? v : v - 1);
    check(v + 0.25, v);
    check(v - 0.25, v);
    if (HasFailure()) break;
  }
}

}  // namespace
