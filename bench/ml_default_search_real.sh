#!/usr/bin/env bash
# The default tree search (NNI, start tree "Default - NJ/MP", GTR+G4, 8 threads) on the real alignments of
# tests/data/mlreal beside IQ-TREE 2's default search (`iqtree2 -m GTR+G4 -T 8`, run as its users run it),
# paired: whole processes back to back, wall times by date, log likelihoods as each program reports them and
# ours of IQ-TREE's tree (bench_ml_search --fit), and IQ-TREE's of ours (`iqtree2 -te`, one thread).
# BEFORE=<a bench_ml_search of an earlier build, beside that build's own engine library> adds its run; PEER_THREADS runs IQ-TREE on other threads
# than ours (on a loaded machine its 8 threads can take far longer than its one); NOPEER=1 takes its tree, lnL and
# time from tests/data/mlreal (make_real_sets.sh) instead of running it.
# Run: bench/ml_default_search_real.sh   (after scripts/build.sh); SETS="laurasiatherian sceloporus hymenoptera"
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_search}"
data="$root/tests/data/mlreal"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
t=${THREADS:-8}
pt=${PEER_THREADS:-$t}
echo "nproc: $(nproc), threads $t (IQ-TREE $pt), load: $(cut -d' ' -f1-3 /proc/loadavg)"
secs() {
  local t0
  t0=$(date +%s.%N)
  "$@" > "$work/out" 2>&1
  echo "$(date +%s.%N) - $t0" | bc
}
for set in ${SETS:-laurasiatherian}; do
  aln="$data/$set.phy"
  if [ -n "${NOPEER:-}" ]; then
    cp "$data/$set.iqtree.nwk" "$work/iq.treefile"
    p=$(awk -v s="$set" '$1 == s { print $5 }' "$data/iqtree_default.tsv")
    plnl="$(awk -v s="$set" '$1 == s { print $4 }' "$data/iqtree_default.tsv"), stored"
  else
    p=$(secs iqtree2 -s "$aln" -m GTR+G4 -T "$pt" --seed 1 -redo -quiet -pre "$work/iq")
    plnl=$(grep -m1 'Log-likelihood of the tree:' "$work/iq.iqtree" | awk '{print $5}')
  fi
  fit=$("$bench" --fit="$aln:$work/iq.treefile:GTR+G4:$t" | sed -n 's/^fit: .*lnL //p')
  echo "$set: IQ-TREE default $p s, lnL $plnl (ours of its tree $fit), load $(cut -d' ' -f1 /proc/loadavg)"
  o=$(secs "$bench" --search="$aln:GTR+G4:1:$t:$work/ours.nwk")
  echo "$set: Kest default $o s, $(sed -n 's/^search: .*lnL /lnL /p' "$work/out"), ratio $(echo "scale=3; $o / $p" | bc), load $(cut -d' ' -f1 /proc/loadavg)"
  sed "s/'//g" "$work/ours.nwk" > "$work/ours_te.nwk"
  iqtree2 -s "$aln" -te "$work/ours_te.nwk" -m GTR+G4 -T 1 -redo -quiet -pre "$work/te" > /dev/null 2>&1
  echo "$set: IQ-TREE's lnL of our tree $(grep -m1 'Log-likelihood of the tree:' "$work/te.iqtree" | awk '{print $5}')"
  if [ -n "${BEFORE:-}" ]; then
    o=$(secs "$BEFORE" --search="$aln:GTR+G4:1:$t:$work/before.nwk")
    echo "$set: Kest before $o s, $(sed -n 's/^search: .*lnL /lnL /p' "$work/out"), ratio $(echo "scale=3; $o / $p" | bc), load $(cut -d' ' -f1 /proc/loadavg)"
  fi
done
