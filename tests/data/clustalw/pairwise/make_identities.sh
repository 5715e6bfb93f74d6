#!/bin/sh
# Writes identities.tsv: the pairwise stage's percent identity of every pair of four seeded sets (sets/), both
# settings passes, as bench_clustalw dist prints them ("set pass i j identity"). The file was written before
# the pairwise stage's forward pass ran several pairs at once, so that the test holds the new path to the
# old one's scores. Usage (after scripts/build.sh --target bench_clustalw): make_identities.sh [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../../build}
out="$here/identities.tsv"
: > "$out"
for set in dna05 dna24 prot11 prot30; do
  case $set in dna*) kind=dna ;; *) kind=prot ;; esac
  for pass in 1 2; do
    "$build/bin/bench_clustalw" dist "$here/../sets/$set.fa" $kind $pass | sed "s/^/$set $pass /" >> "$out"
  done
done
