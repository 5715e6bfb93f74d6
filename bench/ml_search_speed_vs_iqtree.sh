#!/usr/bin/env bash
# Paired wall times of whole processes: the tree search as a user's run makes it (bench_ml_search --search:
# the file read, GTR+G4, the default start tree, the threads, the data coverage after it) at the dialog's
# default NNI and at SPR level 3, beside IQ-TREE 2's `-fast` run as its users run it; and 100 standard
# bootstrap replicates beside IQ-TREE's ultrafast bootstrap (`-B 1000`). Alignments are simulated with fixed
# seeds by simulate_hky_gamma.py (HKY+G4 data, both programs fit GTR+G4). Each round runs the peer and ours
# back to back; the script prints every round and the medians.
# Run: bench/ml_search_speed_vs_iqtree.sh   (after scripts/build.sh)
#   ROUNDS=3 THREADS=8 SIZES="100x2000" LEVELS="1 3" BOOT=1 REPS=100; SIZES="100x2000 1000x10000" adds the
#   large set; SEARCH=0 leaves the search out; ONE_BY_ONE=1 also runs the replicates one after another on all
#   threads (the way before they were searched side by side), in the same round. NOROUNDS=1 leaves out the
#   searches from perturbed trees after the two start trees' (the peer's -fast has none); RESCORE=1 has
#   IQ-TREE rescore every tree (-te, one thread); BOOT_PEER="-b 100 -fast" and BOOT_LEVEL=3 time the
#   standard bootstrap at SPR level 3 beside the peer's fast standard bootstrap. BEFORE=DIR (a directory with
#   an earlier build's bench_ml_search and libkest_engine.so) runs that build right after this one's search.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
search="${BENCH:-$root/build/bin/bench_ml_search}"
boot="${BENCH_BOOT:-$root/build/bin/bench_ml_boot}"
py=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-3}
t=${THREADS:-8}
echo "nproc: $(nproc), threads $t, load: $(cut -d' ' -f1-3 /proc/loadavg)"
secs() {  # wall seconds of a command, its output to $work/out
  local t0
  t0=$(date +%s.%N)
  "$@" > "$work/out" 2>&1
  echo "$(date +%s.%N) - $t0" | bc
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
opts=""
[ "${NOROUNDS:-0}" = 1 ] && opts=":norounds"
boot_peer=${BOOT_PEER:--B 1000}
rescore() {  # IQ-TREE's log likelihood of tree $1 on alignment $2
  [ "${RESCORE:-0}" = 1 ] || return 0
  iqtree2 -s "$2" -te "$1" -m GTR+F+G4 -T 1 -redo -quiet -pre "$work/sc" > /dev/null 2>&1
  echo ", rescored $(grep -m1 'Log-likelihood of the tree:' "$work/sc.iqtree" | awk '{print $5}')"
}
seed=1
for size in ${SIZES:-100x2000}; do
  taxa=${size%x*} sites=${size#*x}
  aln="$work/s$taxa.phy"
  "$py" "$root/bench/simulate_hky_gamma.py" "$taxa" "$sites" HKY+G4 "$seed" "$aln" "$work/s$taxa.nwk"
  seed=$((seed + 1))
  peer_t="" boot_peer_t="" boot_ours_t=""
  for r in $(seq "$rounds"); do
    if [ "${SEARCH:-1}" = 1 ]; then
      p=$(secs iqtree2 -s "$aln" -m GTR+F+G4 -fast -T "$t" --seed 1 -redo -quiet -pre "$work/iq")
      plnl="$(grep -m1 'Log-likelihood of the tree:' "$work/iq.iqtree" | awk '{print $5}')$(rescore "$work/iq.treefile" "$aln")"
      peer_t="$peer_t $p"
      for level in ${LEVELS:-1 3}; do
        o=$(secs "$search" --search="$aln:GTR+G4:$level:$t:$work/ours.nwk$opts")
        olnl="$(sed 's/.*lnL //' "$work/out")$(rescore "$work/ours.nwk" "$aln")"
        echo "$size round $r: IQ-TREE -fast $p s (lnL $plnl), Kest level $level $o s (lnL $olnl), ratio $(echo "scale=3; $o / $p" | bc), load $(cut -d' ' -f1 /proc/loadavg)"
        eval "ours_t_$level=\"\${ours_t_$level:-} $o\""
        if [ -n "${BEFORE:-}" ]; then
          b=$(secs env LD_LIBRARY_PATH="$BEFORE" "$BEFORE/bench_ml_search" --search="$aln:GTR+G4:$level:$t:$work/before.nwk$opts")
          echo "$size round $r: Kest before level $level $b s (lnL $(sed 's/.*lnL //' "$work/out")$(rescore "$work/before.nwk" "$aln")), after / before $(echo "scale=3; $o / $b" | bc)"
          eval "before_t_$level=\"\${before_t_$level:-} $b\""
        fi
      done
    fi
    if [ "${BOOT:-1}" = 1 ] && [ "$taxa" -le 100 ]; then
      # shellcheck disable=SC2086
      p=$(secs iqtree2 -s "$aln" -m GTR+F+G4 $boot_peer -T "$t" --seed 1 -redo -quiet -pre "$work/ufb")
      if [ "${ONE_BY_ONE:-0}" = 1 ]; then
        o=$(secs "$boot" --boot="$aln:${REPS:-100}:$t:1")
        echo "$size round $r: Kest ${REPS:-100} replicates one after another $o s ($(sed 's/, supports.*//' "$work/out")), ratio $(echo "scale=3; $o / $p" | bc), load $(cut -d' ' -f1 /proc/loadavg)"
        sed 's/.*supports //' "$work/out" > "$work/one_by_one.sup"
      fi
      o=$(secs "$boot" --boot="$aln:${REPS:-100}:$t:0:${BOOT_LEVEL:-1}")
      echo "$size round $r: IQ-TREE $boot_peer $p s, Kest ${REPS:-100} replicates $o s, ratio $(echo "scale=3; $o / $p" | bc), load $(cut -d' ' -f1 /proc/loadavg)"
      if [ -s "$work/one_by_one.sup" ]; then
        sed 's/.*supports //' "$work/out" | cmp -s - "$work/one_by_one.sup" && echo "supports: the same both ways" || echo "supports: differ"
      fi
      boot_peer_t="$boot_peer_t $p" boot_ours_t="$boot_ours_t $o"
    fi
  done
  if [ -n "$peer_t" ]; then
    mp=$(echo "$peer_t" | median)
    for level in ${LEVELS:-1 3}; do
      eval "mo=\$(echo \"\$ours_t_$level\" | median)"
      echo "$size search medians: IQ-TREE -fast $mp s, Kest level $level $mo s, ratio $(echo "scale=3; $mo / $mp" | bc)"
      eval "ours_t_$level="
      if [ -n "${BEFORE:-}" ]; then
        eval "mb=\$(echo \"\$before_t_$level\" | median)"
        echo "$size search medians: Kest before level $level $mb s, after / before $(echo "scale=3; $mo / $mb" | bc)"
        eval "before_t_$level="
      fi
    done
  fi
  if [ -n "$boot_peer_t" ]; then
    mp=$(echo "$boot_peer_t" | median) mo=$(echo "$boot_ours_t" | median)
    echo "$size bootstrap medians: IQ-TREE $boot_peer $mp s, Kest ${REPS:-100} replicates $mo s, ratio $(echo "scale=3; $mo / $mp" | bc)"
  fi
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
