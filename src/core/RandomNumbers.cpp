/*
 * Draws random integers, uniform numbers and samples. The bootstrap and the two samplers take
 * their draws from the caller's engine through RandomIntBelow, while TRan1Generator keeps its own
 * state and fills its table on the first draw after seeding. Changing the number or order of draws
 * in a function changes the later results of the same seed.
 */
#include "core/RandomNumbers.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <string>

#include "core/KestErrors.h"

namespace kest {

namespace {

// Modulus, multiplier and increment of three linear congruential generators. The largest step,
// 7141 * 259199 + 54773 = 1850994832, still fits in int32_t.
constexpr int32_t kM1 = 259200, kIA1 = 7141, kIC1 = 54773;
constexpr int32_t kM2 = 134456, kIA2 = 8121, kIC2 = 28411;
constexpr int32_t kM3 = 243000, kIA3 = 4561, kIC3 = 51349;

double Mix(int32_t ix1, int32_t ix2) {
  // ix2 adds a fraction of one step of ix1, so the result is at least 0 and below 1.
  return (ix1 + ix2 / static_cast<double>(kM2)) / kM1;
}

// u = k / 1000 for k in 1..999: the uniform draw of the two samplers.
double ThousandthsDraw(TRandomEngine& engine) {
  double u = 0;
  do {
    // 0 is drawn again because neither the logarithm nor the normal quantile is finite there.
    u = static_cast<double>(RandomIntBelow(engine, 1000)) / 1000.0;
  } while (std::fabs(u) < 1e-12);
  return u;
}

}  // namespace

uint64_t RandomIntBelow(TRandomEngine& engine, uint64_t n) {
  if (n <= 1) return 0;
  // Lemire's multiply-and-reject: unbiased, and independent of the standard library's distributions.
  const uint64_t threshold = (0 - n) % n;
  for (;;) {
    const unsigned __int128 product = static_cast<unsigned __int128>(engine()) * n;
    // threshold is 2^64 mod n, 616 for n = 1000; rejecting low halves below it gives each result
    // equally many engine values. The high half is the result, 0 to n - 1.
    if (static_cast<uint64_t>(product) >= threshold) return static_cast<uint64_t>(product >> 64);
  }
}

void TRan1Generator::SetRan1Seed(int32_t seed) {
  // Widened first, as int32_t cannot hold the absolute value of -2147483648. The sign is dropped,
  // so 5 and -5 start the same sequence.
  FSeed = -std::llabs(static_cast<int64_t>(seed));
  // A seed of 0 reinitialises too, so that every seed gives its own reproducible sequence.
  FNeedsInit = true;
}

double TRan1Generator::Ran1() {
  if (FNeedsInit) {
    FIx1 = static_cast<int32_t>((kIC1 - FSeed) % kM1);
    FIx1 = (kIA1 * FIx1 + kIC1) % kM1;
    FIx2 = FIx1 % kM2;
    FIx1 = (kIA1 * FIx1 + kIC1) % kM1;
    FIx3 = FIx1 % kM3;
    for (double& slot : FTable) {
      FIx1 = (kIA1 * FIx1 + kIC1) % kM1;
      FIx2 = (kIA2 * FIx2 + kIC2) % kM2;
      slot = Mix(FIx1, FIx2);
    }
    FSeed = 1;
    FNeedsInit = false;
  }
  FIx1 = (kIA1 * FIx1 + kIC1) % kM1;
  FIx2 = (kIA2 * FIx2 + kIC2) % kM2;
  FIx3 = (kIA3 * FIx3 + kIC3) % kM3;
  // FIx3 is below kM3, so j is 0 to 96. The slot's old value is returned and a new mix put in its
  // place, which shuffles the order of the draws.
  const int32_t j = (97 * FIx3) / kM3;
  if (j < 0 || j > 96) throw EKestError("Ran1 error");
  const double result = FTable[j];
  FTable[j] = Mix(FIx1, FIx2);
  return result;
}

int32_t TRan1Generator::Ran1Int(int32_t n) {
  // The redraw loop below would never end for n < 1.
  if (n < 1) throw EKestError("Ran1Int needs a positive range, got " + std::to_string(n));
  int32_t r;
  do {
    r = static_cast<int32_t>(std::floor(n * Ran1()));
  } while (r == n);
  return r;
}

void BootstrapResampleFreqs(TArrayOfInteger& counts, int32_t n, TRandomEngine& engine) {
  if (n <= 0) return;
  if (counts.size() < static_cast<std::size_t>(n)) counts.resize(n);
  std::fill(counts.begin(), counts.begin() + n, 0);
  // The counts add up to n: draws 2, 0, 2 for n = 3 give 1, 0, 2. Slots past n keep their old
  // contents.
  for (int32_t i = 0; i < n; ++i) ++counts[RandomIntBelow(engine, static_cast<uint64_t>(n))];
}

Extended LogNormalSample(Extended offset, Extended mu, Extended sigma, TRandomEngine& engine) {
  const double z = boost::math::quantile(boost::math::normal_distribution<double>(), ThousandthsDraw(engine));
  const float e = static_cast<float>(std::exp(mu + sigma * z));
  return offset + static_cast<Extended>(e);
}

Extended ExponentialSample(Extended offset, Extended rate, TRandomEngine& engine) {
  // Drawn before the rate test, so a rate of 0 advances the engine just the same. With u = 0.5 and
  // rate 2 the sample is offset + 0.3466.
  const double u = ThousandthsDraw(engine);
  if (rate == 0) return std::numeric_limits<Extended>::quiet_NaN();
  return offset - std::log(u) / rate;
}

}  // namespace kest
