#!/usr/bin/env bash
# The explorer's background count of a 6-letter motif on 1,000 x 100,000 sites (with gaps) beside an
# independent count in Python (gaps removed, overlapping matches of the IUPAC classes by regular expression).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
KEST_BENCH_OUT="$dir" QT_QPA_PLATFORM=offscreen "$root/build/bin/ui_bench_seq_explorer" \
  --benchmark_filter=BM_MotifCount
/usr/bin/python3 - "$dir/motif.fasta" <<'PY'
import re, sys, time
t = time.perf_counter()
rows, seq = [], []
for line in open(sys.argv[1]):
    if line.startswith(">"):
        if seq:
            rows.append("".join(seq))
        seq = []
    else:
        seq.append(line.strip())
rows.append("".join(seq))
read = time.perf_counter() - t
t = time.perf_counter()
pattern = re.compile("(?=GA[CTUY][TU][AGR]C)")
hits = sum(len(pattern.findall(r.replace("-", ""))) for r in rows)
print("Python count of GAYTRC: %d in %.0f ms (reading %.0f ms)" % (hits, (time.perf_counter() - t) * 1000, read * 1000))
PY
