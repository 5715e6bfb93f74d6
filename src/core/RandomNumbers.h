#pragma once
// The portable generator with a fixed sequence per seed, and the sampling routines of the analyses.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// The general-purpose generator: one per thread or per analysis, seeded by its owner.
using TRandomEngine = std::mt19937_64;

// A uniform integer in [0, n) for n >= 1, the same on every platform for a given engine state.
uint64_t RandomIntBelow(TRandomEngine& engine, uint64_t n);

// Three combined linear congruential generators with a 97-slot shuffle table. Its state is this object's:
// an analysis (or thread) that seeds and draws does both on its own generator.
class TRan1Generator {
 public:
  TRan1Generator() = default;
  explicit TRan1Generator(int32_t seed) { SetRan1Seed(seed); }

  // The next draw initialises the generator from -|seed|; seeds s and -s give the same sequence.
  void SetRan1Seed(int32_t seed);
  // The next number in [0, 1).
  double Ran1();
  // An integer in [0, n - 1]; n must be at least 1.
  int32_t Ran1Int(int32_t n);
  int32_t RandomInt(int32_t n) { return Ran1Int(n); }

 private:
  int64_t FSeed = -1;
  bool FNeedsInit = true;
  int32_t FIx1 = 0;
  int32_t FIx2 = 0;
  int32_t FIx3 = 0;
  std::array<double, 97> FTable{};
};

// One bootstrap replicate of n sites as site weights: the first n counts sum to n.
void BootstrapResampleFreqs(TArrayOfInteger& counts, int32_t n, TRandomEngine& engine);
// offset + exp(mu + sigma * z), z the standard normal quantile of a draw in {0.001, ..., 0.999}; the
// exponential is rounded to single precision.
Extended LogNormalSample(Extended offset, Extended mu, Extended sigma, TRandomEngine& engine);
// offset - ln(u) / rate for a draw u in {0.001, ..., 0.999}; a rate of 0 gives NaN.
Extended ExponentialSample(Extended offset, Extended rate, TRandomEngine& engine);

}  // namespace kest
