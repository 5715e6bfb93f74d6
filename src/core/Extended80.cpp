/*
 * Converts between double and the 10-byte reals with shifts, ldexp and frexp alone, so the host's
 * byte order does not matter and a finite double survives the round trip unchanged, signed zero
 * included.
 */
#include "core/Extended80.h"

#include <cmath>
#include <limits>

namespace kest {

double Extended80ToDouble(const uint8_t bytes[kExtended80Bytes]) {
  uint64_t mant = 0;
  for (int i = 7; i >= 0; --i) mant = (mant << 8) | bytes[i];
  const unsigned signExp = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
  const bool negative = (signExp & 0x8000u) != 0;
  const int exp = static_cast<int>(signExp & 0x7FFFu);
  double v;
  if (exp == 0x7FFF) {
    v = (mant & 0x7FFFFFFFFFFFFFFFull) == 0 ? std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::quiet_NaN();
  } else if (exp == 0) {
    v = std::ldexp(static_cast<double>(mant), -16382 - 63);  // denormal: far below the double range
  } else {
    // The significand is taken as an integer, hence the extra 63: for 1.0 it is 2^63 with exponent
    // 16383, and 2^63 * 2^-63 gives 1.
    v = std::ldexp(static_cast<double>(mant), exp - 16383 - 63);
  }
  return negative ? -v : v;
}

void DoubleToExtended80(double value, uint8_t bytes[kExtended80Bytes]) {
  uint64_t mant = 0;
  unsigned exp = 0;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    mant = 0xC000000000000000ull;
    exp = 0x7FFF;
  } else if (std::isinf(value)) {
    mant = 0x8000000000000000ull;
    exp = 0x7FFF;
  } else if (value != 0) {
    int e = 0;
    const double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
    mant = static_cast<uint64_t>(std::ldexp(m, 64));    // exact: m has at most 53 significant bits
    // frexp's m is half the format's leading 1.x, hence e - 1: 1.0 gives m 0.5 and e 1, so the
    // exponent is 16383.
    exp = static_cast<unsigned>(e - 1 + 16383);
  }
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(mant >> (8 * i));
  const unsigned signExp = exp | (negative ? 0x8000u : 0u);
  bytes[8] = static_cast<uint8_t>(signExp & 0xFFu);
  bytes[9] = static_cast<uint8_t>(signExp >> 8);
}

}  // namespace kest
