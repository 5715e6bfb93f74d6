#!/usr/bin/env bash
# Log-likelihood evaluations under HKY+G4 on 100 and 1,000 taxa x 10,000 sites: this engine (bench_ml_likelihood)
# beside IQ-TREE 2 on the same alignments, tree and fixed model (Debian package iqtree, binary iqtree2).
# IQ-TREE's figure is its time per tree when it evaluates a file of copies of the tree with fixed branch
# lengths (-z ... -blfix -n 0): the difference between K+1 copies and 1 copy, divided by K, so that reading the
# alignment and setting up are left out.
# Run: bench/ml_likelihood_vs_iqtree.sh   (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bin/bench_ml_likelihood"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
all="$(nproc)"
model='HKY{3.2}+F{0.31,0.19,0.22,0.28}+G4{0.65}'
"$bin" --export="$work"

iqtree_time() {  # taxa threads copies -> seconds for evaluating the copies
  local taxa=$1 nt=$2 k=$3 i
  : > "$work/trees.nwk"
  for ((i = 0; i < k; i++)); do cat "$work/ml$taxa.nwk" >> "$work/trees.nwk"; done
  (cd "$work" && iqtree2 -s "ml$taxa.phy" -m "$model" -z trees.nwk -te "ml$taxa.nwk" -blfix -n 0 -nt "$nt" \
     -redo -pre "run" -quiet > /dev/null 2>&1)
  sed -n 's/^Time for evaluating all trees: \([0-9.]*\) sec.*/\1/p' "$work/run.log"
}

echo "nproc: $all"
echo "IQ-TREE 2 ($(iqtree2 --version | head -1 | sed 's/ for Linux.*//')), time per fixed-tree evaluation:"
for taxa in 100 1000; do
  k=$([ "$taxa" = 100 ] && echo 20 || echo 5)
  for nt in 1 "$all"; do
    t1=$(iqtree_time "$taxa" "$nt" 1)
    tk=$(iqtree_time "$taxa" "$nt" $((k + 1)))
    echo "  $taxa taxa, $nt threads: $(awk -v a="$t1" -v b="$tk" -v k="$k" 'BEGIN { printf "%.1f ms (%.2f evaluations/s; 1 copy %.3f s, %d copies %.3f s)", (b - a) / k * 1000, k / (b - a), a, k + 1, b }')"
  done
done
echo "This engine:"
"$bin" --benchmark_filter='BM_LogLikelihood/|BM_NewTreeEvaluation' --benchmark_min_time=2
