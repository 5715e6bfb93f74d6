#!/usr/bin/env bash
# Tajima-Nei distances of EMBOSS distmat (Debian: emboss; 6.6.0 was used) on eight simulated sequences
# (fixed seed) without gaps or ambiguity: pairs lacking G, lacking G and C, and of every base, close and
# distant. distmat writes the distances times 100 with two decimals.
# Run from this folder:  bash make_tajima_nei_fixture.sh
set -euo pipefail
/usr/bin/python3 - <<'PY'
import random
rng = random.Random(1984)
def evolve(s, share, alphabet):
    return [rng.choice([b for b in alphabet if b != x]) if rng.random() < share else x for x in s]
L = 240
root = [rng.choice("AATTC") for _ in range(L)]          # no G
seqs = [root, evolve(root, 0.05, "ATC"), evolve(root, 0.3, "ATC"), evolve(root, 0.5, "ATC")]
at = [rng.choice("AT") for _ in range(L)]              # A and T only
seqs += [at, evolve(at, 0.2, "AT")]
full = [rng.choice("ACGTT") for _ in range(L)]
seqs += [evolve(full, 0.1, "ACGT"), evolve(full, 0.45, "ACGT")]
with open("tajima_nei_alignment.fasta", "w") as f:
    for i, s in enumerate(seqs):
        f.write(">S%d\n%s\n" % (i + 1, "".join(s)))
PY
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
distmat -sequence tajima_nei_alignment.fasta -nucmethod 4 -outfile "$work/out.distmat" -auto
/usr/bin/python3 - "$work/out.distmat" > tajima_nei_distmat.txt <<'PY'
import sys
print("# i j distance  (0-based, i > j; distmat -nucmethod 4 divided by 100; pairs it gives as nan left out)")
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
# Upper-triangle rows: as many leading empty cells as the row's index, then the row's distances.
r = 0
for cells in rows:
    if len(cells) < 3 or not cells[-1].startswith("S"):
        continue
    values = [c.strip() for c in cells[1:-2]]
    for k, v in enumerate(values[r:]):
        if k > 0 and "nan" not in v:
            print(r + k, r, "%.4f" % (float(v) / 100))
    r += 1
PY
