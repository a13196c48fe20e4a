// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

#include "services/number.h"

#include "services/error_report.h"
#include "services/service_entry.h"

namespace {

constexpr uint16_t WINDOW = 128;  // characters of a text that the reader looks at
constexpr uint8_t DIGITS_TAKEN = 19;
constexpr int32_t EXPONENT_MAX = 32767;

constexpr uint64_t SIGN_BIT = uint64_t{1} << 63;
constexpr uint64_t FRACTION_MASK = (uint64_t{1} << 52) - 1;
constexpr uint64_t LARGEST_FINITE = 0x7FEFFFFFFFFFFFFF;

// Zero bits above the highest one bit of a value that is not 0. The compilers' builtins in
// place of <bit>: libstdc++'s headers assume glibc, and the Linux program is built on musl.
int leadingZeros(uint32_t v) { return __builtin_clz(v); }
int leadingZeros(uint64_t v) { return __builtin_clzll(v); }

// --- a fixed-size unsigned big integer, least significant limb first

// The largest value held is N * 5^308 (< 2^780) or, for small values, N shifted up to 54 bits
// above 5^342 (< 2^795): 849 bits. A shift writes one limb above its result, hence 28.
constexpr uint8_t LIMBS = 28;

struct Big {
  uint32_t limb[LIMBS];
  uint8_t used;  // limbs in use; the top one is nonzero unless the value is 0
};

void setBig(Big& a, uint64_t v) {
  a.limb[0] = static_cast<uint32_t>(v);
  a.limb[1] = static_cast<uint32_t>(v >> 32);
  a.used = a.limb[1] != 0 ? 2 : a.limb[0] != 0 ? 1 : 0;
}

void multiplyBig(Big& a, uint32_t factor) {
  uint32_t carry = 0;
  for (uint8_t i = 0; i < a.used; ++i) {
    uint64_t p = uint64_t{a.limb[i]} * factor + carry;
    a.limb[i] = static_cast<uint32_t>(p);
    carry = static_cast<uint32_t>(p >> 32);
  }
  if (carry != 0) a.limb[a.used++] = carry;
}

void multiplyByPowerOf5(Big& a, uint16_t n) {
  constexpr uint32_t FIVE_TO_13 = 1220703125;  // the largest power of 5 below 2^32
  for (; n >= 13; n -= 13) multiplyBig(a, FIVE_TO_13);
  uint32_t rest = 1;
  for (; n > 0; --n) rest *= 5;
  multiplyBig(a, rest);
}

uint16_t bitLength(const Big& a) {
  if (a.used == 0) return 0;
  return static_cast<uint16_t>(a.used * 32 - leadingZeros(a.limb[a.used - 1]));
}

void shiftLeft(Big& a, uint16_t n) {
  if (a.used == 0) return;
  uint8_t limbs = static_cast<uint8_t>(n / 32);
  uint8_t bits = static_cast<uint8_t>(n % 32);
  uint8_t from = a.used;
  a.limb[from + limbs] = 0;
  for (uint8_t i = from; i-- > 0;) {
    uint64_t wide = uint64_t{a.limb[i]} << bits;
    a.limb[i + limbs + 1] |= static_cast<uint32_t>(wide >> 32);
    a.limb[i + limbs] = static_cast<uint32_t>(wide);
  }
  for (uint8_t i = 0; i < limbs; ++i) a.limb[i] = 0;
  a.used = static_cast<uint8_t>(from + limbs + 1);
  while (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

void shiftRightOne(Big& a) {
  for (uint8_t i = 0; i < a.used; ++i) {
    uint32_t next = i + 1 < a.used ? a.limb[i + 1] : 0;
    a.limb[i] = (a.limb[i] >> 1) | (next << 31);
  }
  if (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

bool atLeast(const Big& a, const Big& b) {
  if (a.used != b.used) return a.used > b.used;
  for (uint8_t i = a.used; i-- > 0;) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] > b.limb[i];
  }
  return true;
}

void subtract(Big& a, const Big& b) {  // a >= b
  uint32_t borrow = 0;
  for (uint8_t i = 0; i < a.used; ++i) {
    uint64_t d = uint64_t{a.limb[i]} - (i < b.used ? b.limb[i] : 0) - borrow;
    a.limb[i] = static_cast<uint32_t>(d);
    borrow = static_cast<uint32_t>(d >> 63);
  }
  while (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

// --- rounding

// q / 2^drop to the nearest integer, ties to even; `sticky` says that nonzero bits lie
// below q's lowest bit.
uint64_t roundShift(uint64_t q, uint16_t drop, bool sticky) {
  if (drop == 0) return q;
  if (drop >= 64) return 0;  // q < 2^55, so far below one half
  uint64_t kept = q >> drop;
  uint64_t rest = q & ((uint64_t{1} << drop) - 1);
  uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
  return kept;
}

// The double nearest to q * 2^e (plus a little when `sticky`), for q in [2^53, 2^55);
// its bit pattern without sign, possibly the pattern of infinity.
uint64_t roundToDouble(uint64_t q, int32_t e, bool sticky) {
  int32_t top = 63 - leadingZeros(q);
  int32_t exponent = top + e;  // of the leading bit
  if (exponent < -1022) {
    // Denormal: keep the bits from 2^-1074 up. A carry into bit 52 gives the smallest
    // normal, whose pattern is the same number.
    int32_t drop = -1074 - e;
    return roundShift(q, static_cast<uint16_t>(drop < 64 ? drop : 64), sticky);
  }
  uint64_t significand = roundShift(q, static_cast<uint16_t>(top - 52), sticky);
  if (significand >> 53 != 0) {
    significand >>= 1;
    ++exponent;
  }
  if (exponent > 1023) return uint64_t{0x7FF} << 52;
  return (static_cast<uint64_t>(exponent + 1023) << 52) | (significand & FRACTION_MASK);
}

// The double nearest to n * 10^k for n >= 1, without sign. n * 10^k = n * 5^k * 2^k, so only
// the power of 5 needs the big integer; the quotient (n * 5^k) / 1 or n / 5^-k is found bit
// by bit to 54 or 55 bits, and its remainder tells whether anything lies below.
uint64_t scaledBits(uint64_t n, int16_t k) {
  Big a, b;
  setBig(a, n);
  setBig(b, 1);
  if (k >= 0) {
    multiplyByPowerOf5(a, static_cast<uint16_t>(k));
  } else {
    multiplyByPowerOf5(b, static_cast<uint16_t>(-k));
  }
  // Bring a to 54 bits more than b, so that a / b lies in [2^53, 2^55).
  int32_t gap = int32_t{bitLength(b)} + 54 - bitLength(a);
  if (gap > 0) {
    shiftLeft(a, static_cast<uint16_t>(gap));
  } else {
    shiftLeft(b, static_cast<uint16_t>(-gap));
  }
  int32_t e = k - gap;
  shiftLeft(b, 54);
  uint64_t q = 0;
  for (int8_t bit = 54; bit >= 0; --bit) {
    q <<= 1;
    if (atLeast(a, b)) {
      subtract(a, b);
      q |= 1;
    }
    shiftRightOne(b);
  }
  return roundToDouble(q, e, a.used != 0);
}

// Exact for magnitudes up to 2^53.
uint64_t integerBits(uint64_t magnitude, bool negative) {
  if (magnitude == 0) return 0;
  int32_t top = 63 - leadingZeros(magnitude);
  uint64_t bits =
      (static_cast<uint64_t>(top + 1023) << 52) | ((magnitude << (52 - top)) & FRACTION_MASK);
  return negative ? bits | SIGN_BIT : bits;
}

// --- reading

struct Reader {
  const uint8_t* at;
  const uint8_t* end;

  int16_t peek() const { return at < end ? *at : -1; }
  void skip(bool carriageReturnToo) {
    while (at < end &&
           (*at == ' ' || *at == '\t' || *at == '\n' || (carriageReturnToo && *at == '\r'))) {
      ++at;
    }
  }
  bool take(uint8_t c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  bool takeSign() {  // true for "-"
    if (take('+')) return false;
    return take('-');
  }
};

bool isDigit(int16_t c) { return c >= '0' && c <= '9'; }

// Whether the integer n of `digits` significant digits lies in -(limit + 1)..limit.
bool integerFits(uint64_t n, uint16_t digits, bool negative, uint64_t limit) {
  return digits <= DIGITS_TAKEN && n <= (negative ? limit + 1 : limit);
}

uint64_t radixNumber(Reader& r) {
  ++r.at;  // "&"
  uint8_t shift = 3;
  if (r.take('H') || r.take('h')) {
    shift = 4;
  } else if (!r.take('O')) {
    r.take('o');
  }
  bool negative = r.takeSign();
  uint32_t digits = 0;
  bool tooLong = false;  // more than 32 bits: the value keeps the low 32
  for (;;) {
    int16_t c = r.peek();
    uint8_t d;
    if (isDigit(c)) {
      d = static_cast<uint8_t>(c - '0');
    } else if (shift == 4 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
      d = static_cast<uint8_t>((c | 0x20) - 'a' + 10);
    } else {
      break;
    }
    if (d >= (1u << shift)) break;
    if (digits >> (32 - shift) != 0) tooLong = true;
    digits = (digits << shift) | d;
    ++r.at;
  }
  uint32_t value = negative ? 0u - digits : digits;
  bool keepAll = false;
  switch (r.peek()) {
    case '%':
      if (tooLong || digits > (negative ? 0x8000u : 0xFFFFu))
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      break;
    case '&':
      if (tooLong || digits > (negative ? 0x80000000u : 0x7FFFFFFFu)) {
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      }
      keepAll = true;
      break;
    case '@': raiseRuntimeError(runtime_error::TYPE_MISMATCH);
    default: break;
  }
  int32_t signedValue = !keepAll && value >> 16 == 0 ? int32_t{static_cast<int16_t>(value)}
                                                     : static_cast<int32_t>(value);
  uint32_t magnitude = signedValue < 0 ? 0u - static_cast<uint32_t>(signedValue)
                                       : static_cast<uint32_t>(signedValue);
  return integerBits(magnitude, signedValue < 0);
}

uint64_t decimalNumber(Reader& r) {
  r.skip(true);
  bool negative = r.takeSign();
  uint64_t n = 0;            // the first 19 significant digits
  uint16_t significant = 0;  // all significant digits, also those beyond the 19
  uint16_t afterPoint = 0;   // digits written after the point
  int16_t scale = 0;         // power of ten that the point and the digits beyond 19 give
  bool point = false;
  for (;;) {
    r.skip(true);
    int16_t c = r.peek();
    if (isDigit(c)) {
      uint8_t d = static_cast<uint8_t>(c - '0');
      if (point) ++afterPoint;
      if (d != 0 || significant != 0) {
        if (significant < DIGITS_TAKEN) {
          n = n * 10 + d;
          if (point) --scale;
        } else if (!point) {
          ++scale;
        }
        ++significant;
      } else if (point) {
        --scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++r.at;
  }

  bool exponentWritten = false;
  int32_t exponent = 0;
  int16_t c = r.peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++r.at;
    exponentWritten = true;
    r.skip(true);
    bool exponentNegative = r.takeSign();
    for (;;) {
      r.skip(true);
      if (!isDigit(r.peek())) break;
      exponent = exponent * 10 + (*r.at++ - '0');
      if (exponent > EXPONENT_MAX) exponent = EXPONENT_MAX;
    }
    if (exponentNegative) exponent = -exponent;
  }

  uint64_t bits = 0;
  if (n != 0) {
    int32_t k = exponent + scale;
    // n < 10^19: from 10^309 up every value overflows, below 10^-342 every value is nearer 0
    // than the smallest denormal.
    if (k > 308) raiseRuntimeError(runtime_error::OVERFLOW);
    if (k >= -342) bits = scaledBits(n, static_cast<int16_t>(k));
    // Overflow is judged on the rounded value: whatever rounds to the largest finite double
    // or beyond raises, so the largest finite double is never given.
    if (bits >= LARGEST_FINITE) raiseRuntimeError(runtime_error::OVERFLOW);
    if (negative && bits != 0) bits |= SIGN_BIT;
  }

  bool whole = !point && !exponentWritten;
  switch (r.peek()) {
    case '%':
      if (!whole || !integerFits(n, significant, negative, 32767))
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      break;
    case '&':
      if (!whole || !integerFits(n, significant, negative, 2147483647)) {
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      }
      break;
    case '@': {
      // Currency: the value times 10^4 must be an integer below 2^63 (2^63 itself when negative).
      // More than 19 significant digits with at most four after the point is far beyond.
      if (exponentWritten || afterPoint > 4 || significant > DIGITS_TAKEN) {
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      }
      constexpr uint64_t TWO_TO_63 = uint64_t{1} << 63;
      uint64_t units = n;
      for (uint16_t i = afterPoint; i < 4; ++i) {
        if (units > TWO_TO_63 / 10) raiseRuntimeError(runtime_error::TYPE_MISMATCH);
        units *= 10;
      }
      if (units > (negative ? TWO_TO_63 : TWO_TO_63 - 1))
        raiseRuntimeError(runtime_error::TYPE_MISMATCH);
      break;
    }
    default: break;
  }
  return bits;
}

}  // namespace

SERVICE_CALLED_BY_TOOL(Number numberValue(TextView text),
                       Reader r{text.chars, text.chars + text.length};
                       r.skip(false); if (r.end - r.at > WINDOW) r.end = r.at + WINDOW;
                       Number result;
                       result.bits = r.peek() == '&' ? radixNumber(r) : decimalNumber(r);
                       return result;)

SERVICE_CALLED_BY_TOOL(
    int16_t toInteger(Number n),
    bool negative = (n.bits & SIGN_BIT) != 0;
    int32_t exponentField = static_cast<int32_t>((n.bits >> 52) & 0x7FF);
    if (exponentField == 0) return 0;  // zero or denormal: far below one half
    // value = significand * 2^-drop
    uint64_t significand = (n.bits & FRACTION_MASK) | (uint64_t{1} << 52);
    int32_t drop = 1075 - exponentField;
    if (drop <= 0) raiseRuntimeError(runtime_error::OVERFLOW);  // 2^52 and up, infinity, NaN
    uint64_t magnitude = drop >= 54 ? 0
                                    : roundShift(significand, static_cast<uint16_t>(drop), false);
    if (magnitude > (negative ? 32768u : 32767u)) raiseRuntimeError(runtime_error::OVERFLOW);
    return static_cast<int16_t>(negative ? -static_cast<int32_t>(magnitude)
                                         : static_cast<int32_t>(magnitude));)
