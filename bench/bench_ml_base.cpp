// Discrete-gamma category rates (table against exact means) and the eigen decompositions the models repeat.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/matrix/ExtMatrix.h"

namespace {

// Times the gamma category rates by two routes and the eigen decompositions of a general rate
// matrix and a symmetric one. Inputs are built before each timed loop. Both rate benchmarks step
// the shape identically, so their timings cover the same range of shapes.
void BM_DiscreteGammaRates(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> r(static_cast<size_t>(n));
  double a = 0.5;
  for (auto _ : state) {
    kest::DiscreteGammaRates(n, r.data(), a);
    // Changes the shape on every call, so no single value decides the timing: 0.5, 0.5005 and so
    // on, back to 0.5 after about 5,300 calls.
    a = a < 100 ? a * 1.001 : 0.5;
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_DiscreteGammaRates)->Arg(4)->Arg(8);

void BM_ExactGammaCategoryRates(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> r(static_cast<size_t>(n));
  double a = 0.5;
  for (auto _ : state) {
    kest::ExactGammaCategoryRates(n, r.data(), a);
    a = a < 100 ? a * 1.001 : 0.5;
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_ExactGammaCategoryRates)->Arg(4)->Arg(8);

kest::TExtMatrix RateMatrix(int n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.05, 1.0);
  std::vector<double> f(static_cast<size_t>(n));
  for (auto& x : f) x = u(rng);
  kest::TExtMatrix q(n);
  // Symmetric factors times the column's frequency give f[i]*q[i][j] == f[j]*q[j][i], a
  // time-reversible matrix, whatever the sum of f.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) q[i][j] = q[j][i] = u(rng);
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j)
      if (i != j) row += (q[i][j] *= f[static_cast<size_t>(j)]);
    // Makes the row sum to zero, as a rate matrix needs.
    q[i][i] = -row;
  }
  return q;
}

void BM_EigenDecomposeReal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const kest::TExtMatrix q = RateMatrix(n);
  std::vector<double> l;
  kest::TExtMatrix u, uinv;
  for (auto _ : state) {
    kest::EigenDecomposeReal(q, n, l, u, uinv);
    benchmark::DoNotOptimize(l.data());
  }
}
BENCHMARK(BM_EigenDecomposeReal)->Arg(4)->Arg(20);

void BM_JacobiEigen4(benchmark::State& state) {
  kest::TExtMatrix s(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) s[i][j] = 1.0 / (1 + i + j);
  kest::TExtMatrix a(4), v(4);
  std::vector<double> d;
  for (auto _ : state) {
    // Refills a inside the timed loop, so each call starts from the same undiagonalised matrix;
    // the copy counts in the time.
    kest::CopyExtMatrix(a, s, 0, 3);
    benchmark::DoNotOptimize(kest::JacobiEigen(a, 0, 3, 100, 1e-13, v, d));
  }
}
BENCHMARK(BM_JacobiEigen4);

}  // namespace

BENCHMARK_MAIN();
