#!/bin/sh
# Probes from outside whether clustalw's written path is the path of its printed step score: the first rows
# of a seeded set (three, or all), with some residues cut from the start or the end of every row (far from
# where the paths part), aligned by both programs on clustalw's guide tree of the uncut rows (clustalw
# -USETREE, so that only the lengths move). Prints per cut clustalw's printed score of the step beside our
# split score and our cost of clustalw's path (both div 100, as clustalw prints), the kind of the step as
# bench_clustalw tells it (same path; tie: another path of our score; cost: clustalw's scores lower under
# our costs) and whether every step before it took the same path. A printed score equal to our split score
# while clustalw's path scores lower, and a cut far away that makes the paths equal, say that clustalw's
# written path is not the one its score was taken from.
# Needs clustalw and scripts/build.sh --target bench_clustalw.
# Usage: bench/clustalw_trim_probe.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "# bench/clustalw_trim_probe.sh BUILD_DIR ($(clustalw -help 2>/dev/null | grep -m1 -i 'clustal' | tr -s ' ' | sed 's/^ //'))"
printf 'set\trows\tpass\tstep\thead cut\ttail cut\tclustalw score\tour split score\tour cost of its path\tstep kind\tearlier steps\n'
common="-TYPE=PROTEIN -PWGAPOPEN=10 -PWGAPEXT=0.1 -GAPOPEN=10 -GAPEXT=0.2 -MAXDIV=30 -GAPDIST=4"
for spec in "prot04 3 5 2" "prot19 3 3 2" "prot19 3 5 2" "prot21 40 2 8" "prot10 40 2 10" "prot16 40 2 7" \
  "prot17 40 2 26"; do
  set -- $spec
  name=$1 rows=$2 pass=$3 step=$4
  case $pass in
    2) extra="-PWMATRIX=BLOSUM -MATRIX=BLOSUM -NEGATIVE -ENDGAPS -NOPGAP -NOHGAP" ;;
    3) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM" ;;
    5) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM -NOPGAP -NOHGAP -NEGATIVE" ;;
  esac
  awk -v n="$rows" '/^>/{k++} k<=n' "$here/../tests/data/clustalw/sets/$name.fa" > "$out/whole.fa"
  (cd "$out" && clustalw -INFILE=whole.fa -ALIGN -OUTPUT=FASTA -OUTORDER=INPUT -OUTFILE=w.fa -NEWTREE=t.dnd \
    $common $extra > /dev/null)
  for cut in "0 0" "0 5" "0 10" "0 30" "5 0" "10 0" "30 0"; do
    set -- $cut
    /usr/bin/python3 - "$out" "$1" "$2" <<'PY'
import sys
out, head, tail = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
names, rows = [], []
for line in open(out + "/whole.fa"):
    line = line.strip()
    if line.startswith(">"):
        names.append(line)
        rows.append("")
    else:
        rows[-1] += line
with open(out + "/x.fa", "w") as f:
    for n, r in zip(names, rows):
        f.write(n + "\n" + r[head:len(r) - tail] + "\n")
PY
    (cd "$out" && clustalw -INFILE=x.fa -USETREE=t.dnd -OUTPUT=FASTA -OUTORDER=INPUT -OUTFILE=c.fa $common \
      $extra > c.log)
    KEST_CLUSTAL_TARGET=$out/c.fa "$build/bin/bench_clustalw" align "$out/x.fa" prot "$pass" "$out/o.fa" \
      "$out/o.nwk" 0 "$out/t.dnd" 2> "$out/o.log"
    /usr/bin/python3 - "$out" "$name" "$rows" "$pass" "$step" "$1" "$2" <<'PY'
import re, sys
out, name, rows, pass_, step, head, tail = sys.argv[1:]
groups = re.findall(r"^Group +\d+: Sequences: +\d+ +Score: *(-?\d+)", open(out + "/c.log").read(), re.M)
log = [l for l in open(out + "/o.log") if l.startswith("step ")]
line = log[int(step) - 1]
earlier = "same" if all(" same: " in l for l in log[:int(step) - 1]) else "differ"
m = re.search(r" (\w+): split score (-?\d+), our path -?\d+, peer path (-?\d+)", line)
kind, split, peer = m.group(1), int(m.group(2)), int(m.group(3))
trunc = lambda x: int(x / 100)  # toward zero, as clustalw prints
print("\t".join([name, rows, pass_, step, head, tail, groups[int(step) - 1], str(trunc(split)),
                 str(trunc(peer)), kind, earlier]))
PY
  done
done
