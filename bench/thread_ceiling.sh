#!/usr/bin/env bash
# The most that N threads can gain over one on this machine: each thread runs the same fixed arithmetic
# (independent FMA chains in AVX2 registers, nothing from memory), so any fall in a thread's speed beside
# others is the machine's (a shared host, clocks lowered under load), not a program's. Prints, per thread
# count, the wall time and N x (one thread's time) / (N threads' time), the gain a perfectly parallel
# program could reach. Run under the same taskset as the runs it is read beside.
# Run: taskset -c 1-8 bench/thread_ceiling.sh   (each round 1 thread, then THREADS="8"; ROUNDS=3)
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/burn.cpp" <<'CPP'
#include <immintrin.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>
int main(int argc, char** argv) {
  const int n = std::atoi(argv[1]);
  std::vector<double> sink(static_cast<size_t>(n) * 8);
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&sink, i] {
      const __m256d a = _mm256_set1_pd(1.0000001), b = _mm256_set1_pd(0.9999999);
      __m256d c0 = _mm256_setzero_pd(), c1 = c0, c2 = c0, c3 = c0, c4 = c0, c5 = c0, c6 = c0, c7 = c0;
      for (long k = 0; k < 1000000000; ++k) {
        c0 = _mm256_fmadd_pd(a, c0, b), c1 = _mm256_fmadd_pd(a, c1, b), c2 = _mm256_fmadd_pd(a, c2, b);
        c3 = _mm256_fmadd_pd(a, c3, b), c4 = _mm256_fmadd_pd(a, c4, b), c5 = _mm256_fmadd_pd(a, c5, b);
        c6 = _mm256_fmadd_pd(a, c6, b), c7 = _mm256_fmadd_pd(a, c7, b);
      }
      const __m256d s = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(c0, c1), _mm256_add_pd(c2, c3)),
                                      _mm256_add_pd(_mm256_add_pd(c4, c5), _mm256_add_pd(c6, c7)));
      double r[4];
      _mm256_storeu_pd(r, s);
      sink[static_cast<size_t>(i) * 8] = r[0];
    });
  for (auto& t : threads) t.join();
  std::printf("%.3f %g\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              sink[0]);
}
CPP
g++ -O2 -mavx2 -mfma -pthread "$work/burn.cpp" -o "$work/burn"
echo "nproc: $(nproc)"
for round in $(seq "${ROUNDS:-3}"); do
  read -r one _ < <("$work/burn" 1)
  echo "round $round, 1 thread: $one s"
  for nt in ${THREADS:-8}; do
    read -r secs _ < <("$work/burn" "$nt")
    echo "round $round, $nt threads: $secs s, ceiling of the gain $(awk -v n="$nt" -v a="$one" -v b="$secs" 'BEGIN { printf "%.2f", n * a / b }')"
  done
done
