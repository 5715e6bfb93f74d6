#!/usr/bin/env bash
# Times the native-format reader beside Biopython reading the same alignment as FASTA (AlignIO.read).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
KEST_BENCH_NATIVE_FASTA="$tmp/a.fasta" "$root/build/bin/bench_native_read" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$tmp/a.fasta" <<'PY'
import sys, time
from Bio import AlignIO
best = min((lambda t0: (AlignIO.read(sys.argv[1], "fasta"), time.perf_counter() - t0)[1])(time.perf_counter())
           for _ in range(5))
print("Biopython AlignIO.read(fasta): %.1f ms (min of 5)" % (best * 1000))
PY
