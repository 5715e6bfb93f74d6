#!/usr/bin/env bash
# The 24-model nucleotide test beside IQ-TREE 2's ModelFinder with the same candidates (JC, K2P, HKY, TN, GTR
# each plain, +I, +G4, +I+G4; ours adds T92) on the same user tree: tests/data/modeltest/dna30 (30 x 1,500).
# Run: bench/ml_modeltest_vs_iqtree.sh   (after scripts/build.sh --target bench_ml_boot); THREADS="1 8".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
data="$root/tests/data/modeltest"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data/dna30.phy" "$data/dna30.nwk" "$work/"
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for t in ${THREADS:-1 8}; do
  t0=$(date +%s.%N)
  (cd "$work" && iqtree2 -s dna30.phy -te dna30.nwk -m TESTONLY -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G \
    -T "$t" -seed 1 -redo -quiet -pre mf > /dev/null)
  peer=$(echo "$(date +%s.%N) - $t0" | bc)
  ours=$("$bench" --modeltest="$work/dna30.phy:$work/dna30.nwk:$t")
  best=$(grep -m1 'Best-fit model' "$work/mf.log" | sed 's/.*: //; s/ chosen.*//')
  secs=${ours%% s,*}
  echo "threads $t: ModelFinder ${peer} s (best $best), Kest $ours; ratio $(echo "scale=3; $secs / $peer" | bc)"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
