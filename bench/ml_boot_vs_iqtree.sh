#!/usr/bin/env bash
# 100 bootstrap replicates beside IQ-TREE 2's -b 100 (GTR+F+G4) on tests/data/mlboot/boot20 (20 x 1,000),
# with 1 and all cores, then the split table of the suite's disabled peer test (ours beside IQ-TREE's).
# Run: bench/ml_boot_vs_iqtree.sh   (after scripts/build.sh); THREADS="1 8", REPS=100.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
data="$root/tests/data/mlboot"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data/boot20.phy" "$work/"
reps=${REPS:-100}
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for t in ${THREADS:-1 $(nproc)}; do
  t0=$(date +%s.%N)
  (cd "$work" && iqtree2 -s boot20.phy -m GTR+F+G4 -b "$reps" -T "$t" --seed 1 -redo -quiet > /dev/null)
  peer=$(echo "$(date +%s.%N) - $t0" | bc)
  ours=$("$bench" --boot="$work/boot20.phy:$reps:$t")
  secs=${ours%% s,*}
  echo "threads $t: IQ-TREE ${peer} s, Kest $ours; ratio $(echo "scale=3; $secs / $peer" | bc)"
done
"$root/build/bin/test_ml" --gtest_also_run_disabled_tests --gtest_filter='BootstrapML.DISABLED_SupportsBesideIQTree' |
  sed -n '/^split/,/^\[/p' | sed '$d'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
