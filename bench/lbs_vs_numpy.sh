#!/usr/bin/env bash
# The little-bootstrap building blocks, and NumPy's np.unique(axis=1) on the same 1,000 x 100,000 columns that
# the compression benchmark packs (reading the file is not timed for NumPy).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
KEST_BENCH_LBS_OUT="$dir/aln.txt" "$root/build/bin/bench_lbs" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$dir/aln.txt" <<'PY'
import sys, time
import numpy as np
rows = [l.rstrip("\n").encode() for l in open(sys.argv[1])]
a = np.frombuffer(b"".join(rows), dtype=np.uint8).reshape(len(rows), -1)
best = None
for _ in range(3):
    t = time.perf_counter()
    u, counts = np.unique(a, axis=1, return_counts=True)
    best = min(best or 1e9, time.perf_counter() - t)
print("numpy unique(axis=1): %d x %d, %d patterns, best of 3: %.0f ms" % (a.shape[0], a.shape[1], u.shape[1], best * 1000))
PY
