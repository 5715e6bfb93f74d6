#!/usr/bin/env bash
# Reads the generated FASTA (2,000 x 10,000) and interleaved NEXUS files with the program's readers and with
# Biopython's AlignIO (python3-biopython) in the same run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
KEST_BENCH_FOREIGN_DIR="$dir" "$root/build/bin/bench_foreign_formats" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$dir" <<'PY'
import os, sys, time
from Bio import AlignIO
for name, fmt in (("big.fasta", "fasta"), ("big.nex", "nexus")):
    path = os.path.join(sys.argv[1], name)
    best = None
    runs = 3 if fmt == "fasta" else 1  # Biopython's NEXUS reader takes minutes on this file
    for _ in range(runs):
        t = time.perf_counter()
        aln = AlignIO.read(path, fmt)
        best = min(best or 1e9, time.perf_counter() - t)
    mb = os.path.getsize(path) / 1e6
    print("Biopython AlignIO %s: %d x %d, best of %d: %.0f ms, %.1f MB/s" %
          (fmt, len(aln), aln.get_alignment_length(), runs, best * 1000, mb / best))
PY
