#!/usr/bin/env bash
# The 24-model nucleotide test (JC, K2P, T92, HKY, TN, GTR each plain, +I, +G4, +I+G4; ModelFinder has no T92)
# beside IQ-TREE 2's ModelFinder (`-m MF`, the same candidates, the same user tree) on a simulated set with
# invariant sites: simulate_hky_gamma.py TAXA SITES GTR+I+G4, seed 1. Rounds run the peer and ours back to
# back; BEFORE=path/to/another/bench_ml_boot adds that build to each round.
# Run: bench/ml_modeltest_sim_vs_iqtree.sh   (after scripts/build.sh); TAXA=100 SITES=2000 THREADS=1 ROUNDS=3
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
t=${THREADS:-1}
/usr/bin/python3 "$root/bench/simulate_hky_gamma.py" "${TAXA:-100}" "${SITES:-2000}" GTR+I+G4 1 "$work/sim.phy" "$work/sim.nwk"
echo "nproc: $(nproc), threads $t, load: $(cut -d' ' -f1-3 /proc/loadavg)"
secs() {
  local t0
  t0=$(date +%s.%N)
  "$@" > "$work/out" 2>&1
  echo "$(date +%s.%N) - $t0" | bc
}
for r in $(seq "${ROUNDS:-3}"); do
  p=$(secs iqtree2 -s "$work/sim.phy" -te "$work/sim.nwk" -m MF -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G -T "$t" \
    -seed 1 -redo -quiet -pre "$work/mf")
  best=$(grep -m1 'Best-fit model' "$work/mf.log" | sed 's/.*: //; s/ chosen.*//')
  line="round $r: ModelFinder $p s (best $best)"
  if [ -n "${BEFORE:-}" ]; then
    b=$(secs "$BEFORE" --modeltest="$work/sim.phy:$work/sim.nwk:$t")
    line="$line, before $b s ($(echo "scale=3; $b / $p" | bc))"
  fi
  o=$(secs "$bench" --modeltest="$work/sim.phy:$work/sim.nwk:$t")
  echo "$line, Kest $o s ($(echo "scale=3; $o / $p" | bc); $(cat "$work/out")), load $(cut -d' ' -f1 /proc/loadavg)"
done
