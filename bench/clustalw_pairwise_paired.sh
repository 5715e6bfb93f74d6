#!/bin/sh
# The pairwise stage (pairwise alignments and guide tree, one worker) beside clustalw 2.1's pairwise stage
# alone on one simulated set per kind, run one after the other in rounds (clustalw, ours, and ours from a
# second build when given, e.g. of the commit before a change); medians of the rounds' wall and user times.
# Needs: scripts/build.sh --target bench_clustalw, clustalw.
# Usage: bench/clustalw_pairwise_paired.sh [N] [LENGTH] [ROUNDS] [BUILD_DIR] [OTHER_BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-60}
len=${2:-1000}
rounds=${3:-3}
build=${4:-$here/../build}
other=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $n x $len, $rounds rounds"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
for kind in dna prot; do
  /usr/bin/python3 "$here/../tests/data/clustalw/simulate_sets.py" "$work" $kind $n $len 7
  if [ $kind = dna ]; then
    pw="-TYPE=DNA -PWDNAMATRIX=IUB -PWGAPOPEN=15 -PWGAPEXT=6.66 -TRANSWEIGHT=0.5"
  else
    pw="-TYPE=PROTEIN -PWMATRIX=GONNET -PWGAPOPEN=10 -PWGAPEXT=0.1"
  fi
  cp "$work/$kind$n.fa" "$work/x.fa"
  : > "$work/peer.t"; : > "$work/ours.t"; : > "$work/other.t"
  for r in $(seq "$rounds"); do
    (cd "$work" && /usr/bin/time -f "%e %U" -a -o peer.t clustalw -INFILE=x.fa -NEWTREE=x.dnd $pw > /dev/null)
    /usr/bin/time -f "%e %U" -a -o "$work/ours.t" "$build/bin/bench_clustalw" pairwise "$work/x.fa" $kind 1 > /dev/null
    if [ -n "$other" ]; then
      LD_LIBRARY_PATH="$other/src" /usr/bin/time -f "%e %U" -a -o "$work/other.t" \
        "$other/bin/bench_clustalw" pairwise "$work/x.fa" $kind 1 > /dev/null
    fi
  done
  pw_wall=$(cut -d' ' -f1 "$work/peer.t" | median); pw_user=$(cut -d' ' -f2 "$work/peer.t" | median)
  for who in ours other; do
    [ -s "$work/$who.t" ] || continue
    wall=$(cut -d' ' -f1 "$work/$who.t" | median); user=$(cut -d' ' -f2 "$work/$who.t" | median)
    label=$([ $who = ours ] && echo "$build" || echo "$other")
    echo "$kind $label: wall $wall s, user $user s; clustalw wall $pw_wall s, user $pw_user s;" \
      "ratio wall $(echo "$wall $pw_wall" | awk '{printf "%.2f", $1/$2}'), user $(echo "$user $pw_user" | awk '{printf "%.2f", $1/$2}')"
  done
done
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
