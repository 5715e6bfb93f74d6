#pragma once
// The portable codec of the 10-byte extended reals that older binary files store: little-endian 64-bit
// significand with explicit integer bit, then sign and 15-bit exponent. Independent of the host's long
// double.
#include <cstdint>

namespace kest {

constexpr int kExtended80Bytes = 10;

// Rounds to the nearest double; values beyond the double range become infinities or zero.
double Extended80ToDouble(const uint8_t bytes[kExtended80Bytes]);
// Exact: every double is an extended value.
void DoubleToExtended80(double value, uint8_t bytes[kExtended80Bytes]);

}  // namespace kest
