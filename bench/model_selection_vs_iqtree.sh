#!/usr/bin/env bash
# The filtered model test and DorirOzodu beside the full test and IQ-TREE 2's ModelFinder, same candidates
# (JC, K2P, HKY, TN, GTR each plain, +I, +G4, +I+G4; ours adds T92) on the same user tree:
# tests/data/modeltest/dna30 (30 x 1,500, GTR+I+G). Wall time, fits and the best model by BIC.
# Run: bench/model_selection_vs_iqtree.sh   (after scripts/build.sh --target bench_ml_boot); THREADS="1 8".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
data="${DATA:-$root/tests/data/modeltest/dna30}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data.phy" "$work/aln.phy"
cp "$data.nwk" "$work/aln.nwk"
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for t in ${THREADS:-1 8}; do
  t0=$(date +%s.%N)
  # On a shared machine ModelFinder's OpenMP workers spin while they wait and -T 8 did not finish in 5 min:
  # they sleep instead (passive waiting), and the run gets PEER_TIMEOUT seconds.
  rc=0
  (cd "$work" && OMP_WAIT_POLICY=PASSIVE timeout "${PEER_TIMEOUT:-600}" iqtree2 -s aln.phy -te aln.nwk -m TESTONLY \
    -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G -T "$t" -seed 1 -redo -quiet -pre mf > /dev/null) || rc=$?
  peer=$(echo "$(date +%s.%N) - $t0" | bc)
  if [ "$rc" -ne 0 ]; then
    echo "threads $t: ModelFinder stopped after ${peer} s (exit $rc)"
  else
    best=$(grep -m1 'Best-fit model' "$work/mf.log" | sed 's/.*: //; s/ chosen.*//')
    echo "threads $t: ModelFinder ${peer} s (best $best)"
  fi
  for mode in modeltest filtered dorir; do
    ours=$("$bench" --$mode="$work/aln.phy:$work/aln.nwk:$t")
    secs=${ours%% s,*}
    echo "  $mode: $ours; ratio to ModelFinder $(echo "scale=3; $secs / $peer" | bc)"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
