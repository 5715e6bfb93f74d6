#!/bin/sh
# Parts the profile stage step by step: every seeded set (both passes) is aligned by ours with clustalw's
# stored guide tree (peer/NAME.pP.dnd), and each step's path is set beside clustalw's stored alignment
# projected onto the step's two sides (bench_clustalw with KEST_CLUSTAL_TARGET). Prints, per set, the first
# step whose path differs and its kind: "cost" (clustalw's path scores lower under our costs), "tie" (equal
# scores, the other path taken), "short" (our path scores below our own split score: the base cases cost a
# run otherwise than the recurrences). Needs scripts/build.sh --target bench_clustalw.
# Usage: bench/clustalw_steps.sh [BUILD_DIR] > FILE.tsv
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
peer=$here/../tests/data/clustalw/peer
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "# bench/clustalw_steps.sh: clustalw's guide tree given to ours; first differing profile step"
printf '# set.pass\trows\talignment\tfirst differing step (sides)\tkind\tsplit score / our path / clustalw path\n'
for f in "$here"/../tests/data/clustalw/sets/*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  case "$name" in dna*) kind=dna ;; *) kind=prot ;; esac
  rows=$(grep -c '^>' "$f")
  for pass in 1 2; do
    # clustalw writes its rows in input order; its alignment is the target.
    KEST_CLUSTAL_TARGET=$peer/$name.p$pass.fa "$build/bin/bench_clustalw" align "$f" $kind ${pass}u \
      "$out/o.fa" "$out/o.nwk" 0 "$peer/$name.p$pass.dnd" 2> "$out/steps" || echo "$name.p$pass: our run failed"
    /usr/bin/python3 - "$here" "$name.p$pass" "$rows" "$out/o.fa" "$peer/$name.p$pass.fa" "$out/steps" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from clustalw_compare import read_fasta
tag, rows, ours, theirs, steps = sys.argv[2:]
equal = read_fasta(ours) == read_fasta(theirs)
first = next((l.split() for l in open(steps) if l.startswith('step') and ' same:' not in l), None)
if first is None:
    print(f"{tag}\t{rows}\t{'equal' if equal else 'differs'}\tnone\t\t")
else:
    # step N sides a b KIND: split score S, our path O, peer path P
    n, a, b, k = first[1], first[3], first[4], first[5].rstrip(':')
    nums = [x.rstrip(',') for x in first[8::3]]
    print(f"{tag}\t{rows}\t{'equal' if equal else 'differs'}\t{n} ({a}, {b})\t{k}\t{' / '.join(nums)}")
PY
  done
done
