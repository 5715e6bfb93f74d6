#!/bin/sh
# Parts the profile stage from the tree: aligns the first ROWS rows (2: one profile step on ungapped rows;
# 3: a step against a gapped profile) of every seeded set with the in-process aligner and with clustalw,
# and counts equal alignments. Needs clustalw and scripts/build.sh --target bench_clustalw.
# Passes: 1 and 2 as in clustalw_vs_peers.sh; 3 = pass 1 with the BLOSUM series (profile stage), 4 = 3
# without residue-specific and hydrophilic penalties; 5 = 4 with the negative matrix, 6 = 4 with end gap
# separation, 7 = 4 with both (pass 2's profile stage after pass 1's pairwise stage).
# UNWEIGHTED=1 leaves our DNA pairwise matrix unweighted, as clustalw has it. SAMETREE=1 hands clustalw's
# guide tree (its x.dnd) to ours, so only the profile stage can differ.
# Usage: bench/clustalw_subsets.sh BUILD_DIR dna|prot PASS [ROWS]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$1 kind=$2 pass=$3 rows=${4:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ "$kind" = dna ]; then
  common="-TYPE=DNA -PWGAPOPEN=15 -PWGAPEXT=6.66 -GAPOPEN=15 -GAPEXT=6.66 -TRANSWEIGHT=0.5 -MAXDIV=30 -GAPDIST=4"
  case $pass in 1) extra="-PWDNAMATRIX=IUB -DNAMATRIX=IUB" ;;
    2) extra="-PWDNAMATRIX=CLUSTALW -DNAMATRIX=CLUSTALW -NEGATIVE -ENDGAPS -NOPGAP -NOHGAP" ;;
    *) echo "DNA has passes 1 and 2"; exit 2 ;; esac
else
  common="-TYPE=PROTEIN -PWGAPOPEN=10 -PWGAPEXT=0.1 -GAPOPEN=10 -GAPEXT=0.2 -MAXDIV=30 -GAPDIST=4"
  case $pass in 1) extra="-PWMATRIX=GONNET -MATRIX=GONNET" ;;
    2) extra="-PWMATRIX=BLOSUM -MATRIX=BLOSUM -NEGATIVE -ENDGAPS -NOPGAP -NOHGAP" ;;
    3) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM" ;;
    4) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM -NOPGAP -NOHGAP" ;;
    5) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM -NOPGAP -NOHGAP -NEGATIVE" ;;
    6) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM -NOPGAP -NOHGAP -ENDGAPS" ;;
    7) extra="-PWMATRIX=GONNET -MATRIX=BLOSUM -NOPGAP -NOHGAP -NEGATIVE -ENDGAPS" ;; esac
fi
equal=0 total=0
for f in "$here"/../tests/data/clustalw/sets/$kind*.fa; do
  case "$f" in *.true.fa) continue ;; esac
  name=$(basename "$f" .fa)
  awk -v n="$rows" '/^>/{k++} k<=n' "$f" > "$out/x.fa"
  (cd "$out" && clustalw -INFILE=x.fa -ALIGN -OUTPUT=FASTA -OUTORDER=INPUT -OUTFILE=c.fa -NEWTREE=c.dnd \
    $common $extra > /dev/null)
  "$build/bin/bench_clustalw" align "$out/x.fa" "$kind" "$pass${UNWEIGHTED:+u}" "$out/o.fa" "$out/o.nwk" 0 \
    ${SAMETREE:+"$out/c.dnd"}
  total=$((total + 1))
  if /usr/bin/python3 - "$here" "$out/c.fa" "$out/o.fa" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from clustalw_compare import read_fasta
sys.exit(0 if read_fasta(sys.argv[2]) == read_fasta(sys.argv[3]) else 1)
PY
  then equal=$((equal + 1)); else echo "$name differs"; fi
done
tree=""
[ -n "${SAMETREE:-}" ] && tree=", clustalw's guide tree"
echo "$kind pass $pass, $rows rows$tree: $equal/$total alignments equal"
