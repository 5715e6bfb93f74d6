#!/bin/sh
# Probes from outside how clustalw's protein gap opening follows the two rows' lengths: a seeded row A and
# B = A without K residues at 50 (or with K inserted there), guide tree (A:0.1, B:0.1) for both programs
# (clustalw -USETREE; identity 80, so BLOSUM62 in the series), protein pass 4 of bench_clustalw (BLOSUM
# series, no residue-specific or hydrophilic penalties, no negative scores). Both take the same path (one
# run of K columns); prints clustalw's printed step score beside ours, and the opening G clustalw's score
# implies (the range that its printed, truncated score allows) beside our G (our rules: R x opening / M x
# A x scale with R = 1 + 0.5 log10(shorter / longer), at least 0.9).
# Needs clustalw and scripts/build.sh --target bench_clustalw.
# Usage: bench/clustalw_length_ratio.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "# bench/clustalw_length_ratio.sh BUILD_DIR ($(clustalw -help 2>/dev/null | grep -m1 -i 'clustal' | tr -s ' ' | sed 's/^ //'))"
printf 'length A\tlength B\tshorter / longer\tclustalw score\tour score\tour G\tG implied by clustalw\n'
for spec in "120 del 10" "120 del 30" "120 del 60" "120 ins 10" "120 ins 30" "200 del 5" "200 del 20" \
  "200 del 40" "200 del 60" "200 del 80" "200 del 100" "150 ins 5" "150 ins 30" "150 ins 75" "150 ins 150" \
  "300 del 10" "300 del 100"; do
  set -- $spec
  /usr/bin/python3 - "$out" "$1" "$2" "$3" <<'PY'
import random, sys
out, n, kind, k = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
random.seed(11)
aa = "ACDEFGHIKLMNPQRSTVWY"
A = "".join(random.choice(aa) for _ in range(n))
B = A[:50] + A[50 + k:] if kind == "del" else A[:50] + "".join(random.choice(aa) for _ in range(k)) + A[50:]
open(out + "/x.fa", "w").write(">A\n%s\n>B\n%s\n" % (A, B))
open(out + "/t.dnd", "w").write("(A:0.1,B:0.1);\n")
PY
  (cd "$out" && clustalw -INFILE=x.fa -USETREE=t.dnd -OUTPUT=FASTA -OUTFILE=c.fa -TYPE=PROTEIN -GAPOPEN=10 \
    -GAPEXT=0.2 -MAXDIV=0 -GAPDIST=4 -MATRIX=BLOSUM -NOPGAP -NOHGAP > c.log)
  KEST_CLUSTAL_MAXDIV=0 KEST_CLUSTAL_TARGET=$out/c.fa "$build/bin/bench_clustalw" align "$out/x.fa" prot 4 \
    "$out/o.fa" "$out/o.nwk" 0 "$out/t.dnd" 2> "$out/o.log"
  /usr/bin/python3 - "$out" <<'PY'
import math, re, sys
out = sys.argv[1]
theirs = int(re.findall(r"^Group 1: Sequences: +2 +Score: *(-?\d+)", open(out + "/c.log").read(), re.M)[0])
step = [l for l in open(out + "/o.log") if l.startswith("step 1 ")][0]
kind, ours = step.split()[5].rstrip(":"), int(step.split("split score ")[1].split(",")[0])
rows = [l.strip() for l in open(out + "/x.fa") if not l.startswith(">")]
a, b = len(rows[0]), len(rows[1])
s, l = min(a, b), max(a, b)
R = max(0.9, 1 + 0.5 * math.log10(s / l))
G = int(R * 10 * math.log10(s) * 288 * 0.75)  # BLOSUM62 at scale 100: A = 288, scale 0.75
# One run of l - s columns: both openings G and the extensions, which are the same in both programs.
gs = [g for g in range(G - 1000, G + 3000) if (ours - 2 * (g - G)) // 100 == theirs]
implied = "%d-%d" % (gs[0], gs[-1]) if gs and kind == "same" else "(paths differ)"
print("%d\t%d\t%.3f\t%d\t%d\t%d\t%s" % (a, b, s / l, theirs, ours // 100, G, implied))
PY
done
