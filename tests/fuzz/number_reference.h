// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// An independent reading of number texts for the fuzz harnesses: the text is cleaned the
// way the decimal form reads it and the value comes from glibc's strtod (correctly rounded),
// the radix form is read digit string first. Slow and plain on purpose.
#pragma once

#include <stdint.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace reference {

inline constexpr size_t WINDOW = 128;
inline constexpr int32_t EXPONENT_MAX = 32767;
inline constexpr size_t DIGITS_TAKEN = 19;

struct Expected {
  uint16_t raised = 0;  // 0, 6 or 13
  // When `exact`, the value is `value` to the bit. Otherwise it may be any double in
  // [low, high] (more than 19 significant digits) or any whole number in the 32-bit range
  // (radix digits beyond 32 bits); `raisedMaybe` then names a raise that may stand instead.
  bool exact = true;
  double value = 0;
  double low = 0, high = 0;
  bool anyInt32 = false;
  uint16_t raisedMaybe = 0;
};

inline bool isBlankInNumber(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The decimal form as a cleaned record.
struct Cleaned {
  bool negative = false;
  std::string integerDigits, fractionDigits;
  bool point = false, exponentLetter = false;
  int32_t exponent = 0;  // clamped to +-32767
  int suffix = -1;       // the character after the number, -1 at the end of the window
};

inline Cleaned cleanDecimal(const std::string& w, size_t i) {
  Cleaned c;
  auto skip = [&] {
    while (i < w.size() && isBlankInNumber(w[i])) ++i;
  };
  skip();
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) c.negative = w[i++] == '-';
  for (;; ++i) {
    skip();
    if (i >= w.size()) break;
    char ch = w[i];
    if (ch >= '0' && ch <= '9') {
      (c.point ? c.fractionDigits : c.integerDigits) += ch;
    } else if (ch == '.' && !c.point) {
      c.point = true;
    } else {
      break;
    }
  }
  if (i < w.size() && std::string("EeDd").find(w[i]) != std::string::npos) {
    c.exponentLetter = true;
    ++i;
    skip();
    bool negativeExponent = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) negativeExponent = w[i++] == '-';
    int64_t e = 0;
    for (;; ++i) {
      skip();
      if (i >= w.size() || w[i] < '0' || w[i] > '9') break;
      e = std::min<int64_t>(e * 10 + (w[i] - '0'), EXPONENT_MAX);
    }
    c.exponent = int32_t(negativeExponent ? -e : e);
  }
  skip();
  c.suffix = i < w.size() ? static_cast<unsigned char>(w[i]) : -1;
  return c;
}

// Digits without leading zeros compared as numbers: a < b.
inline bool lessThan(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

inline std::string withoutLeadingZeros(const std::string& s) {
  size_t k = s.find_first_not_of('0');
  return k == std::string::npos ? "" : s.substr(k);
}

// Whether a whole number's digits lie in -(limit + 1)..limit.
inline bool wholeFits(const Cleaned& c, const std::string& limit) {
  std::string d = withoutLeadingZeros(c.integerDigits);
  std::string largest = limit;
  if (c.negative) {  // limit + 1, limit ends in 7
    largest.back() = char(largest.back() + 1);
  }
  return !lessThan(largest, d);
}

inline double strtodOf(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

inline Expected decimal(const std::string& w, size_t at) {
  Cleaned c = cleanDecimal(w, at);
  Expected x;
  std::string all = c.integerDigits + c.fractionDigits;
  size_t first = all.find_first_not_of('0');
  if (first != std::string::npos) {
    // value = 0.<significant digits> * 10^(decimalExponent + exponent)
    std::string significant = all.substr(first);
    int64_t decimalExponent = int64_t(c.integerDigits.size()) - int64_t(first);
    std::string taken = significant.substr(0, DIGITS_TAKEN);
    int64_t e = decimalExponent + c.exponent;
    std::string sign = c.negative ? "-" : "";
    double v = strtodOf(sign + "0." + taken + "e" + std::to_string(e));
    if (significant.size() <= DIGITS_TAKEN) {
      if (std::fabs(v) >= DBL_MAX) {
        x.raised = 6;
        return x;
      }
      x.value = v;
    } else {
      // The dropped digits lie below one unit of the 19th digit.
      std::string up = taken;
      size_t k = up.size();
      while (k > 0 && up[k - 1] == '9') up[--k] = '0';
      std::string above =
          k == 0 ? "0.1" + up : "0." + up.substr(0, k - 1) + char(up[k - 1] + 1) + up.substr(k);
      double w2 = strtodOf(sign + above + "e" + std::to_string(e + (k == 0 ? 1 : 0)));
      double lo = std::fmin(std::fabs(v), std::fabs(w2)),
             hi = std::fmax(std::fabs(v), std::fabs(w2));
      if (lo >= DBL_MAX) {
        x.raised = 6;
        return x;
      }
      x.exact = false;
      x.low = c.negative ? -hi : lo;
      x.high = c.negative ? -lo : hi;
      if (hi >= DBL_MAX) x.raisedMaybe = 6;
    }
  }
  if (x.exact && x.value == 0) x.value = 0.0;  // no -0: a zero result is plain 0

  bool whole = !c.point && !c.exponentLetter;
  bool misfit = false;
  switch (c.suffix) {
    case '%': misfit = !whole || !wholeFits(c, "32767"); break;
    case '&': misfit = !whole || !wholeFits(c, "2147483647"); break;
    case '@': {
      // value * 10^4 must be a whole number below 2^63, or 2^63 itself when negative.
      if (c.exponentLetter || c.fractionDigits.size() > 4) {
        misfit = true;
        break;
      }
      std::string units = withoutLeadingZeros(c.integerDigits + c.fractionDigits +
                                              std::string(4 - c.fractionDigits.size(), '0'));
      const std::string twoTo63 = "9223372036854775808";
      misfit = c.negative ? lessThan(twoTo63, units) : !lessThan(units, twoTo63);
      break;
    }
    default: break;
  }
  if (misfit) {
    if (x.raisedMaybe == 6) {  // the overflow, if it comes, comes first
      x.raised = 13;
      return x;
    }
    x = Expected{};
    x.raised = 13;
  }
  return x;
}

inline int digitOf(char ch, int radix) {
  int d = ch >= '0' && ch <= '9'   ? ch - '0'
          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                   : 99;
  return d < radix ? d : -1;
}

inline Expected radix(const std::string& w, size_t i) {
  ++i;  // "&"
  int base = 8;
  if (i < w.size() && (w[i] == 'H' || w[i] == 'h')) {
    base = 16, ++i;
  } else if (i < w.size() && (w[i] == 'O' || w[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  std::string digits;
  while (i < w.size() && digitOf(w[i], base) >= 0) digits += w[i++];
  int suffix = i < w.size() ? static_cast<unsigned char>(w[i]) : -1;

  std::string significant = withoutLeadingZeros(digits);
  int bitsPerDigit = base == 16 ? 4 : 3;
  size_t bits = 0;
  if (!significant.empty()) {
    int top = digitOf(significant[0], base);
    bits = (significant.size() - 1) * bitsPerDigit + (32 - __builtin_clz(unsigned(top)));
  }
  bool beyond32 = bits > 32;
  // The low 32 bits come from the last 8 hex or 11 octal digits.
  std::string tail = significant.substr(significant.size() > (base == 16 ? 8u : 11u)
                                            ? significant.size() - (base == 16 ? 8 : 11)
                                            : 0);
  uint32_t magnitude = tail.empty() ? 0 : uint32_t(std::strtoull(tail.c_str(), nullptr, base));

  Expected x;
  bool keepAll = false;
  if (suffix == '@') {
    x.raised = 13;
    return x;
  }
  if (suffix == '%' && (beyond32 || magnitude > (negative ? 0x8000u : 0xFFFFu))) x.raised = 13;
  if (suffix == '&') {
    if (beyond32 || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) x.raised = 13;
    keepAll = true;
  }
  if (x.raised != 0) return x;
  if (beyond32) {
    x.exact = false;
    x.anyInt32 = true;
    return x;
  }
  uint32_t value = negative ? uint32_t(0) - magnitude : magnitude;
  x.value = !keepAll && value <= 0xFFFF ? double(int16_t(uint16_t(value))) : double(int32_t(value));
  return x;
}

// What numberValue should give for `text`.
inline Expected numberValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  std::string w = text.substr(0, std::min(text.size(), i + WINDOW));
  if (i < w.size() && w[i] == '&') return radix(w, i);
  return decimal(w, i);
}

// What toInteger should give: ties to even, then the 16-bit range. `raised` is 6 or 0.
struct ExpectedInteger {
  uint16_t raised = 0;
  int16_t value = 0;
};

inline ExpectedInteger toInteger(double d) {
  ExpectedInteger r;
  double n = std::nearbyint(d);  // the default rounding: to nearest, ties to even
  if (!(n >= -32768.0 && n <= 32767.0)) {
    r.raised = 6;
    return r;
  }
  r.value = int16_t(n);
  return r;
}

}  // namespace reference
