#!/bin/sh
# Aligns the seeded sets of tests/data/clustalw with the in-process aligner (both settings passes) and
# compares with clustalw's stored output (its printed pairwise identities place a differing set's first
# differing stage), mafft and muscle. Needs: scripts/build.sh --target bench_clustalw.
# Usage: bench/clustalw_vs_peers.sh [BUILD_DIR] [--peers] [--stages FILE] [set names...]
# UNWEIGHTED=1 leaves our DNA pairwise matrix's transitions unweighted, as clustalw's pairwise stage has them.
# SAMETREE=1 hands each set's stored clustalw guide tree (peer/NAME.pP.dnd; clustalw -USETREE with it gives
# the stored alignment again) to ours: no pair is aligned, only the profile stage can differ; each differing
# set is placed at its first differing step from peer/STEPS-sametree.tsv (bench/clustalw_steps.sh).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for f in "$here"/../tests/data/clustalw/sets/*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  case "$name" in dna*) kind=dna u=${UNWEIGHTED:+u} ;; *) kind=prot u= ;; esac
  for pass in 1 2; do
    tree=
    [ -n "$SAMETREE" ] && tree=$here/../tests/data/clustalw/peer/$name.p$pass.dnd
    "$build/bin/bench_clustalw" align "$f" $kind $pass$u "$out/$name.p$pass.fa" "$out/$name.p$pass.nwk" 0 $tree ||
      echo "$name.p$pass: our run failed"
    "$build/bin/bench_clustalw" dist "$f" $kind $pass$u > "$out/$name.p$pass.dist"
  done
done
steps=
[ -n "$SAMETREE" ] && steps="--steps $here/../tests/data/clustalw/peer/STEPS-sametree.tsv"
/usr/bin/python3 "$here/clustalw_compare.py" "$out" $steps "$@"
