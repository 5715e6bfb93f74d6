#!/bin/sh
# Seeded ACGT alignments (no gaps, no N, one case: the peer merges those) and the number of distinct
# patterns the peer reports for each. Run from this folder: sh make_fixture.sh
set -e
/usr/bin/python3 - <<'PY'
import numpy as np
rng = np.random.default_rng(20261216)
for k, (ntax, nsite, p) in enumerate([(10, 200, 0.05), (25, 1000, 0.1), (40, 500, 0.3)]):
    anc = rng.integers(0, 4, nsite)
    rows = np.tile(anc, (ntax, 1))
    mut = rng.random((ntax, nsite)) < p
    rows[mut] = rng.integers(0, 4, mut.sum())
    with open(f"aln{k}.phy", "w") as f:
        f.write(f"{ntax} {nsite}\n")
        for t in range(ntax):
            f.write(f"t{t:<9}" + "".join("ACGT"[c] for c in rows[t]) + "\n")
PY
: > patterns.txt
work=$(mktemp -d)
for a in aln0 aln1 aln2; do
  iqtree2 -s $a.phy -m JC -n 0 -pre "$work/$a" -redo -quiet >/dev/null 2>&1 || true
  n=$(grep -o '[0-9]* distinct patterns' "$work/$a.log" | head -1 | cut -d' ' -f1)
  echo "$a $n" >> patterns.txt
done
iqtree2 --version | head -1 > peer_version.txt
rm -rf "$work"
