#!/bin/sh
# Aligns the seeded sets of tests/data/clustalw with the in-process aligner (both settings passes) and
# compares with clustalw's stored output, mafft and muscle; clustalw's pairwise stage is run here for its
# printed percent identities, which place each differing set's first differing stage.
# Needs: scripts/build.sh --target bench_clustalw, clustalw.
# Usage: bench/clustalw_vs_peers.sh [BUILD_DIR] [--peers] [--stages FILE] [set names...]
# UNWEIGHTED=1 leaves our DNA pairwise matrix's transitions unweighted, as clustalw's pairwise stage has them.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for f in "$here"/../tests/data/clustalw/sets/*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  case "$name" in
    dna*) kind=dna; u=${UNWEIGHTED:+u}; common="-TYPE=DNA -PWGAPOPEN=15 -PWGAPEXT=6.66 -TRANSWEIGHT=0.5"
          pw1="-PWDNAMATRIX=IUB" pw2="-PWDNAMATRIX=CLUSTALW" ;;
    *) kind=prot; u=; common="-TYPE=PROTEIN -PWGAPOPEN=10 -PWGAPEXT=0.1"
       pw1="-PWMATRIX=GONNET" pw2="-PWMATRIX=BLOSUM" ;;
  esac
  for pass in 1 2; do
    "$build/bin/bench_clustalw" align "$f" $kind $pass$u "$out/$name.p$pass.fa" "$out/$name.p$pass.nwk" 0 ||
      echo "$name.p$pass: our run failed"
    "$build/bin/bench_clustalw" dist "$f" $kind $pass$u > "$out/$name.p$pass.dist"
    if [ $pass = 1 ]; then pw=$pw1; else pw=$pw2; fi
    # The pairwise stage alone: pairwise alignments and guide tree (the same settings as the stored runs).
    mkdir -p "$out/c" && cp "$f" "$out/c/x.fa"
    (cd "$out/c" && clustalw -INFILE=x.fa -NEWTREE=x.dnd $common $pw) |
      sed -n 's/^Sequences (\([0-9]*\):\([0-9]*\)) Aligned\. Score: *\([0-9-]*\).*/\1 \2 \3/p' > "$out/$name.p$pass.scores"
  done
done
/usr/bin/python3 "$here/clustalw_compare.py" "$out" "$@"
