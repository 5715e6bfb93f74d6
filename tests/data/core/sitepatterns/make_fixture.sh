#!/usr/bin/env bash
# Makes a small DNA alignment (no gaps, no ambiguity) with a fixed seed and records the number of distinct
# site patterns that IQ-TREE 2 (Debian package iqtree, binary iqtree2) reports for it.
# Run from this folder: bash make_fixture.sh
set -euo pipefail
python3 - <<'PY'
import random
random.seed(1729)
taxa, sites = 16, 800
root = [random.choice("ACGT") for _ in range(sites)]
rows = []
for t in range(taxa):
    row = list(root)
    for s in range(sites):
        # Most sites stay constant; a few change in one or several taxa, so patterns repeat.
        if random.random() < 0.04:
            row[s] = random.choice("ACGT")
    rows.append("".join(row))
with open("aln.phy", "w") as f:
    f.write(f"{taxa} {sites}\n")
    for t, row in enumerate(rows):
        f.write(f"taxon{t + 1:02d}   {row}\n")
PY
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmd="iqtree2 -s aln.phy -m JC -n 0 -nt 1 -seed 1 --prefix $work/run"
$cmd > "$work/stdout.txt"
line="$(grep -m1 'distinct patterns' "$work/stdout.txt")"
patterns="$(sed -E 's/.* ([0-9]+) distinct patterns.*/\1/' <<<"$line")"
{
  echo "# $(iqtree2 --version | head -1)"
  echo "# command: ${cmd//$work/\$TMPDIR}"
  echo "# its report: $line"
  echo "patterns $patterns"
} > iqtree_patterns.txt
cat iqtree_patterns.txt
