#!/usr/bin/env bash
# DorirOzodu (adaptive subsample size) beside the filtered test on all sites and ModelFinder, same candidates
# and tree and threads, on alignments simulated by bench/simulate_hky_gamma.py (seed 1, 20 taxa):
# 50,000 sites under HKY+G4 and GTR+I+G4 (JC, K2P, HKY, TN, GTR each plain, +I, +G4, +I+G4; ours adds T92),
# 20,000 amino acids under WAG+G4 (the eight protein matrices, each with and without +F, plain, +I, +G4, +I+G4).
# Run: bench/dorir_ozodu_vs_iqtree.sh   (after scripts/build.sh --target bench_ml_boot); THREADS=1, SITES
# (DNA), AA_SITES, SETS="HKY+G4 GTR+I+G4 WAG+G4".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
t="${THREADS:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for model in ${SETS:-HKY+G4 GTR+I+G4 WAG+G4}; do
  if [ "$model" = WAG+G4 ]; then
    sites="${AA_SITES:-20000}"
    mset=(-mset Dayhoff,JTT,WAG,LG,mtREV,cpREV,rtREV,Poisson -mfreq FU,F)
  else
    sites="${SITES:-50000}"
    mset=(-mset JC,K2P,HKY,TN,GTR)
  fi
  /usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 20 "$sites" "$model" 1 "$work/x.phy" "$work/x.nwk"
  t0=$(date +%s.%N)
  (cd "$work" && iqtree2 -s x.phy -te x.nwk -m TESTONLY "${mset[@]}" -mrate E,I,G,I+G -T "$t" \
    -seed 1 -redo -quiet -pre mf > /dev/null)
  peer=$(echo "$(date +%s.%N) - $t0" | bc)
  best=$(grep -m1 'Best-fit model' "$work/mf.log" | sed 's/.*: //; s/ chosen.*//')
  echo "$model, $sites sites, threads $t: ModelFinder ${peer} s (best $best)"
  for mode in filtered dorir; do
    extra=""
    [ "$mode" = dorir ] && extra=":adaptive"
    ours=$("$bench" --$mode="$work/x.phy:$work/x.nwk:$t$extra")
    secs=${ours%% s,*}
    echo "  $mode: $ours; ratio to ModelFinder $(echo "scale=3; $secs / $peer" | bc)"
  done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
