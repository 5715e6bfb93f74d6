#!/usr/bin/env bash
# DorirOzodu (adaptive subsample size) beside the filtered test on all sites and ModelFinder, same candidates
# (JC, K2P, HKY, TN, GTR each plain, +I, +G4, +I+G4; ours adds T92), same tree and threads, on alignments
# simulated by bench/simulate_hky_gamma.py (20 taxa x 50,000 sites, HKY+G4 and GTR+I+G4, seed 1).
# Run: bench/dorir_ozodu_vs_iqtree.sh   (after scripts/build.sh --target bench_ml_boot); THREADS=1, SITES.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
t="${THREADS:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for model in HKY+G4 GTR+I+G4; do
  /usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 20 "${SITES:-50000}" "$model" 1 "$work/x.phy" "$work/x.nwk"
  t0=$(date +%s.%N)
  (cd "$work" && iqtree2 -s x.phy -te x.nwk -m TESTONLY -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G -T "$t" \
    -seed 1 -redo -quiet -pre mf > /dev/null)
  peer=$(echo "$(date +%s.%N) - $t0" | bc)
  best=$(grep -m1 'Best-fit model' "$work/mf.log" | sed 's/.*: //; s/ chosen.*//')
  echo "$model, threads $t: ModelFinder ${peer} s (best $best)"
  for mode in filtered dorir; do
    extra=""
    [ "$mode" = dorir ] && extra=":adaptive"
    ours=$("$bench" --$mode="$work/x.phy:$work/x.nwk:$t$extra")
    secs=${ours%% s,*}
    echo "  $mode: $ours; ratio to ModelFinder $(echo "scale=3; $secs / $peer" | bc)"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
