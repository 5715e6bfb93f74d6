#!/bin/sh
# The pairwise stage alone (pairwise alignments and guide tree) beside clustalw's, on one simulated set per
# kind: clustalw -INFILE=x.fa -NEWTREE=x.dnd with the pairwise settings, and bench_clustalw pairwise with 1
# and all workers; every run under /usr/bin/time -v (wall, user time, peak memory), all started together.
# Needs: scripts/build.sh --target bench_clustalw, clustalw. Usage: bench/clustalw_pairwise_bench.sh [N] [LENGTH] [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-500}
len=${2:-1000}
build=${3:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "nproc $cores, load $(cut -d' ' -f1-3 /proc/loadavg), $n x $len"
for kind in dna prot; do
  /usr/bin/python3 "$here/../tests/data/clustalw/simulate_sets.py" "$work" $kind $n $len 7
  if [ $kind = dna ]; then
    pw="-TYPE=DNA -PWDNAMATRIX=IUB -PWGAPOPEN=15 -PWGAPEXT=6.66 -TRANSWEIGHT=0.5"
  else
    pw="-TYPE=PROTEIN -PWMATRIX=GONNET -PWGAPOPEN=10 -PWGAPEXT=0.1"
  fi
  mkdir -p "$work/c$kind" && cp "$work/$kind$n.fa" "$work/c$kind/x.fa"
  (cd "$work/c$kind" && /usr/bin/time -v clustalw -INFILE=x.fa -NEWTREE=x.dnd $pw > /dev/null 2> time.txt) &
  for w in 1 $cores; do
    /usr/bin/time -v "$build/bin/bench_clustalw" pairwise "$work/$kind$n.fa" $kind $w > "$work/k$kind$w.txt" 2>&1 &
  done
done
wait
for kind in dna prot; do
  for f in "$work/c$kind/time.txt" "$work/k${kind}1.txt" "$work/k$kind$cores.txt"; do
    case $f in */c$kind/*) who="clustalw" ;; *) who="kest workers $(basename "$f" .txt | sed "s/k$kind//")" ;; esac
    echo "$kind $who: $(grep -E 'Elapsed|User time|Maximum resident' "$f" | sed 's/^[[:space:]]*//' | tr '\n' ';')"
  done
done
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
