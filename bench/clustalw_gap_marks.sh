#!/bin/sh
# Probes clustalw's gap openings beside a gap block from outside: three seeded rows, A, B = A without
# columns 51-60 (the first step leaves a 10-column gap block) and C = A without 5 residues (a run of
# profile columns against gaps) or with 4 inserted (a run of C against gaps) at each place from 10 columns
# before the block to D + 3 after it; residues around C's change are made to differ from their neighbours
# so that the run is not moved. Guide tree ((A, B), C) for both programs (clustalw -USETREE, -MAXDIV=0 so
# that the second step's score is printed), protein pass 5 of bench_clustalw (BLOSUM40 with negative scores,
# no residue-specific or hydrophilic penalties). Prints per place clustalw's printed score of the second
# step beside our cost of clustalw's path (div 100) and whether the two alignments are equal. The column is
# a deleted run's first column or the column an insertion precedes (its opening is the column before's).
# Needs clustalw and scripts/build.sh --target bench_clustalw.
# Usage: bench/clustalw_gap_marks.sh [BUILD_DIR] [D]   (D: the gap separation distance, -GAPDIST, default 4)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
gapdist=${2:-4}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "# bench/clustalw_gap_marks.sh BUILD_DIR $gapdist ($(clustalw -help 2>/dev/null | grep -m1 -i 'clustal' | tr -s ' '))"
printf 'run\tcolumn (block 51-60)\tclustalw score\tour cost of its path\tdifference\talignments\n'
for kind in del ins; do
  for place in $(seq 41 $((60 + gapdist + 3))); do
    /usr/bin/python3 - "$out" "$kind" "$place" <<'PY'
import random, sys
out, kind, place = sys.argv[1], sys.argv[2], int(sys.argv[3])
random.seed(7)
aa, strong = "ACDEFGHIKLMNPQRSTVWY", "WCHYFP"
A = [random.choice(aa) for _ in range(120)]
c0 = place - 1  # 0-based start of C's change
for k in range(c0 - 3, c0 + 8):
    if not 50 <= k < 60:
        A[k] = random.choice(strong)
for k in range(1, 120):
    while A[k] == A[k - 1] or (k >= 5 and A[k] == A[k - 5]):
        A[k] = random.choice(strong if c0 - 3 <= k < c0 + 8 and not 50 <= k < 60 else aa)
A = "".join(A)
B = A[:50] + A[60:]
C = A[:c0] + A[c0 + 5:] if kind == "del" else A[:c0] + "".join(random.choice(aa) for _ in range(4)) + A[c0:]
open(out + "/x.fa", "w").write(">A\n%s\n>B\n%s\n>C\n%s\n" % (A, B, C))
open(out + "/t.dnd", "w").write("((A:0.1,B:0.1):0.1,C:0.3);\n")
PY
    (cd "$out" && clustalw -INFILE=x.fa -USETREE=t.dnd -OUTPUT=FASTA -OUTORDER=INPUT -OUTFILE=c.fa -TYPE=PROTEIN \
      -GAPOPEN=10 -GAPEXT=0.2 -MAXDIV=0 -GAPDIST="$gapdist" -MATRIX=BLOSUM -NEGATIVE -NOPGAP -NOHGAP > c.log)
    KEST_CLUSTAL_MAXDIV=0 KEST_CLUSTAL_GAPDIST=$gapdist KEST_CLUSTAL_TARGET=$out/c.fa \
      "$build/bin/bench_clustalw" align "$out/x.fa" prot 5 "$out/o.fa" "$out/o.nwk" 0 "$out/t.dnd" 2> "$out/o.log"
    /usr/bin/python3 - "$here" "$out" "$kind" "$place" <<'PY'
import re, sys
sys.path.insert(0, sys.argv[1])
from clustalw_compare import read_fasta
out, kind, place = sys.argv[2], sys.argv[3], sys.argv[4]
theirs = int(re.findall(r"^Group 2: Sequences: +3 +Score: *(-?\d+)", open(out + "/c.log").read(), re.M)[0])
step = [l for l in open(out + "/o.log") if l.startswith("step 2 ")][0]
peer = int(step.rsplit(" ", 1)[1])
equal = read_fasta(out + "/c.fa") == read_fasta(out + "/o.fa")
# C's deleted residues leave a run of A's columns; inserted ones a run of C's between columns place - 1 and place.
print("%s\t%s\t%d\t%d\t%d\t%s" % ("profile columns" if kind == "del" else "C's residues", place, theirs,
                                  peer // 100, theirs - peer // 100, "equal" if equal else "differ"))
PY
  done
done
