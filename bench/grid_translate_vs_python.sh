#!/usr/bin/env bash
# The grid's translation (2,000 x 30,000) beside Biopython, its gap-only removal and motif search
# (10,000 x 100,000) beside plain Python and re on the same rows, in the same run; results are compared.
# Run: bench/grid_translate_vs_python.sh [rows sites rows2 sites2]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$root/build/bin/bench_grid_translate" "$dir" "$@"
/usr/bin/python3 - "$dir" <<'PY'
import re, sys, time
from Bio.Seq import Seq

d = sys.argv[1]
rows = open(d + "/coding.txt").read().split()
t = time.perf_counter()
proteins = [str(Seq(r).translate()) for r in rows]
print("Biopython translation %d x %d: %.3f s, equal to the grid: %s"
      % (len(rows), len(rows[0]), time.perf_counter() - t, proteins == open(d + "/protein.txt").read().split()))

rows = [r.encode() for r in open(d + "/aligned.txt").read().split()]
t = time.perf_counter()
# A site is held when some row has a residue there: OR of per-row residue masks.
table = bytes(0 if c == ord("-") else 1 for c in range(256))
held = 0
n = max(len(r) for r in rows)
for r in rows:
    held |= int.from_bytes(r.translate(table).ljust(n, b"\0"), "big")
flags = held.to_bytes(n, "big")
runs, k = [], 0
while k < n:
    if flags[k]:
        j = flags.find(b"\0", k)
        j = n if j < 0 else j
        runs.append((k, j))
        k = j
    else:
        k += 1
kept = [b"".join(r[a:b] for a, b in runs) for r in rows]
print("Python gap-only removal %d x %d: %.3f s, %d sites left, equal to the grid: %s"
      % (len(rows), n, time.perf_counter() - t, max(len(r) for r in kept),
         kept == [r.encode() for r in open(d + "/nogaps.txt").read().split()]))
t = time.perf_counter()
pattern = re.compile(b"(?=GA[CTUY][TU][AGR]C)")
hits = sum(len(pattern.findall(r.replace(b"-", b""))) for r in kept)
print("Python re GAYTRC %d rows: %.3f s, %d hits" % (len(kept), time.perf_counter() - t, hits))
PY
