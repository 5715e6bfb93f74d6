#!/usr/bin/env bash
# Set-up, build and every test. Extra arguments go to ctest (for instance -L engine).
# SANITIZE=thread (ThreadSanitizer) or SANITIZE=address (AddressSanitizer and UBSan) builds in build-SANITIZE
# instead, and any report of the sanitizer fails its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
if [ -n "${SANITIZE:-}" ]; then
  export BUILD_DIR="${BUILD_DIR:-$root/build-$SANITIZE}" CMAKE_ARGS="${CMAKE_ARGS:-} -DKEST_SANITIZE=$SANITIZE -DKEST_BUILD_BENCH=OFF"
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/tests/tsan.supp}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1 print_stacktrace=1}"
fi
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
# A sanitizer makes the heaviest tests ten to twenty times slower.
timeout=300
[ -z "${SANITIZE:-}" ] || timeout=3600
ctest --output-on-failure --parallel "$(nproc)" --timeout "$timeout" "$@"
