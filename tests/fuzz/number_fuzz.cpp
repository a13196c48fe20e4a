// SPDX-FileCopyrightText: 2026 The TIERFIX developers
// SPDX-License-Identifier: MIT

// numberValue and toInteger against the reference reading: the same bits, the same raises.
#include <stdint.h>

#include <bit>
#include <cmath>
#include <string>

#include "services/number.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/number_reference.h"
#include "tests/sim/sim_machine.h"

namespace {

// Seventeen significant digits are enough to tell any two finite doubles apart, and the raw bits
// also separate 0 from -0.
std::string describe(double d) {
  char s[64];
  std::snprintf(s, sizeof s, "%.17g (0x%016llX)", d,
                static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
  return s;
}

// The raise is compared before the value, because a raise leaves `got` at its initial 0. For
// example, 2.5 must give 2 (ties to even), while 32767.5 rounds to 32768 and must raise 6.
void checkInteger(const std::string& text, double value) {
  sim::freshMachine();
  int16_t got = 0;
  uint16_t code = sim::raisedBy([&] { got = toInteger(Number{std::bit_cast<uint64_t>(value)}); });
  reference::ExpectedInteger want = reference::toInteger(value);
  FUZZ_CHECK(code == want.raised, text,
             "toInteger(" + describe(value) + ") raised " + std::to_string(code) + ", expected " +
                 std::to_string(want.raised));
  FUZZ_CHECK(code != 0 || got == want.value, text,
             "toInteger(" + describe(value) + ") gave " + std::to_string(got) + ", expected " +
                 std::to_string(want.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keeps the narrowing of `size` to uint16_t below lossless.
  if (size > 32767) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  sim::freshMachine();
  Number n;
  uint16_t code = sim::raisedBy([&] { n = numberValue(TextView(data, uint16_t(size))); });
  double got = std::bit_cast<double>(n.bits);
  reference::Expected want = reference::numberValue(text);

  // Two codes can be right: past 19 significant digits, a range reaching DBL_MAX permits 6 even
  // where the reference expects 13 or no raise.
  if (code != 0) {
    FUZZ_CHECK(
        code == want.raised || (want.raisedMaybe != 0 && code == want.raisedMaybe), text,
        "numberValue raised " + std::to_string(code) + ", expected " + std::to_string(want.raised));
    return 0;
  }
  FUZZ_CHECK(
      want.raised == 0, text,
      "numberValue gave " + describe(got) + ", expected raise " + std::to_string(want.raised));
  // Comparing bits rejects -0: "-1e-400" underflows, and the reference turns that into plain 0.
  if (want.exact) {
    FUZZ_CHECK(n.bits == std::bit_cast<uint64_t>(want.value), text,
               "numberValue gave " + describe(got) + ", expected " + describe(want.value));
  } else if (want.anyInt32) {
    // "&H100000000" needs 33 bits, so it lands here and only wholeness and range are checked.
    FUZZ_CHECK(got == std::trunc(got) && got >= -2147483648.0 && got <= 2147483647.0, text,
               "numberValue gave " + describe(got) + ", expected a whole 32-bit value");
  } else {
    // For "12345678901234567891" the bounds are 12345678901234567890 and 12345678901234567900,
    // each rounded to a double.
    FUZZ_CHECK(got >= want.low && got <= want.high, text,
               "numberValue gave " + describe(got) + ", expected between " + describe(want.low) +
                   " and " + describe(want.high));
  }
  // Still needed after the range check, whose upper bound can be DBL_MAX or infinity.
  FUZZ_CHECK(std::isfinite(got) && std::fabs(got) < DBL_MAX, text,
             "numberValue gave " + describe(got));
  checkInteger(text, got);
  return 0;
}
