#!/usr/bin/env bash
# Full optimisation of a fixed topology under GTR+G4 on 100 and 1,000 taxa x 10,000 sites: IQ-TREE 2 (Debian's
# iqtree) with the simulation tree given (-te), beside bench_ml_likelihood's BM_OptimizeFixedTopologyGTRG on
# the same alignments. Prints IQ-TREE's wall time and log likelihood for 1 thread and all cores.
# Run: bench/ml_optimize_vs_iqtree.sh   (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/build/bin/bench_ml_likelihood" --export="$work"
echo "nproc: $(nproc)"
for taxa in 100 1000; do
  for nt in 1 "$(nproc)"; do
    start=$(date +%s.%N)
    (cd "$work" && iqtree2 -s "ml$taxa.phy" -te "ml$taxa.nwk" -m GTR+F+G4 -nt "$nt" -seed 1 -redo -quiet \
       -pre "run$taxa" > /dev/null 2>&1)
    end=$(date +%s.%N)
    lnl=$(grep -m1 'Log-likelihood of the tree:' "$work/run$taxa.iqtree" | awk '{print $5}')
    echo "taxa $taxa threads $nt: IQ-TREE $(echo "$end - $start" | bc) s, lnL $lnl"
  done
done
