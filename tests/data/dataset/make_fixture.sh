#!/usr/bin/env bash
# Makes the site-count fixture: a seeded alignment without gaps or ambiguity letters (12 taxa, 256 sites)
# and the summary line that IQ-TREE 2 (Debian package iqtree, binary iqtree2) prints for it.
# 256 sites: IQ-TREE prints its constant-site count as a fraction of the sites times the sites, truncated;
# with a power of two as the site count the fraction is exact and so is the printed count.
#   bash tests/data/dataset/make_fixture.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python3 - "$here/site_counts.fas" <<'PY'
import random, sys
rng = random.Random(20240611)
taxa, sites = 12, 256
rows = [[] for _ in range(taxa)]
for s in range(sites):
    root = rng.choice("ACGT")
    rate = rng.choice([0.0, 0.0, 0.05, 0.1, 0.3, 0.6])
    for t in range(taxa):
        rows[t].append(rng.choice("ACGT") if rng.random() < rate else root)
with open(sys.argv[1], "w") as f:
    for t in range(taxa):
        f.write(">taxon%02d\n%s\n" % (t + 1, "".join(rows[t])))
PY
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
iqtree2 --version | head -1 > "$here/site_counts_iqtree.txt"
iqtree2 -s "$here/site_counts.fas" -m JC -n 0 -nt 1 -seed 1 -pre "$work/run" -redo -quiet
grep -E '^Alignment has|parsimony-informative' "$work/run.log" >> "$here/site_counts_iqtree.txt"
cat "$here/site_counts_iqtree.txt"
