#!/usr/bin/env bash
# Tajima's test of neutrality on 200 sequences x 10,000 sites (simulated, fixed seed) against DendroPy's
# popgenstat (python3-dendropy) on the same alignment.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 - "$dir/aln.fasta" <<'PY'
import random, sys
rng = random.Random(45)
root = [rng.choice("ACGT") for _ in range(10000)]
anc = [[rng.choice("ACGT") if rng.random() < 0.02 else c for c in root] for _ in range(8)]
with open(sys.argv[1], "w") as f:
    for i in range(200):
        s = "".join(rng.choice("ACGT") if rng.random() < 0.01 else c for c in anc[i % 8])
        f.write(">s%d\n%s\n" % (i, s))
PY
KEST_BENCH_TAJIMA_FASTA="$dir/aln.fasta" "$root/build/bin/bench_tajima" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$dir/aln.fasta" <<'PY'
import sys, time
from dendropy import DnaCharacterMatrix
from dendropy.calculate import popgenstat
mat = DnaCharacterMatrix.get(path=sys.argv[1], schema="fasta")
best = None
for _ in range(3):
    t = time.perf_counter()
    s = popgenstat.num_segregating_sites(mat, ignore_uncertain=True)
    pi = popgenstat.nucleotide_diversity(mat, ignore_uncertain=True)
    d = popgenstat.tajimas_d(mat, ignore_uncertain=True)
    best = min(best or 1e9, time.perf_counter() - t)
print("dendropy: S=%d pi=%.12g D=%.12g; S, pi and D, best of 3: %.0f ms" % (s, pi, d, best * 1000))
PY
