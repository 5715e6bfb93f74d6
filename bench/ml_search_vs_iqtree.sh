#!/usr/bin/env bash
# The tree search beside IQ-TREE 2 and FastTree on the simulated alignments of tests/data/mlsearch
# (simulate.R): wall time of each search, each final tree scored by the same fixed-topology fit (IQ-TREE's -te
# and our --fit), and its Robinson-Foulds distance to the true tree (phangorn RF.dist).
# Run: bench/ml_search_vs_iqtree.sh   (after scripts/build.sh)
# Narrow it with DATA="sim50", LEVELS="3", THREADS="1 8". DATA may name a set that bench_ml_likelihood
# --export writes (ml100: 100 x 10,000 sites; its tree is the true tree), run through BENCH_FIT's build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_search}"
data_dir="$root/tests/data/mlsearch"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ -f "$data_dir/sim200.phy" ] || (cd "$data_dir" && Rscript simulate.R > /dev/null 2>&1)
"${BENCH_FIT:-$root/build/bin/bench_ml_likelihood}" --export="$work/export"
echo "nproc: $(nproc)"
timed() {  # seconds of a command, its output to $work/out
  local t0 t1
  t0=$(date +%s.%N)
  "$@" > "$work/out" 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
score() {  # tree -> "iqtree-te lnL / our fit lnL / RF to truth"
  local tree="$1" aln="$2" model="$3" peer="$4" truth="$5" pre="$work/te_$RANDOM"
  iqtree2 -s "$aln" -te "$tree" -m "$peer" -T 1 --seed 1 -redo -quiet -pre "$pre" > /dev/null 2>&1
  local te ours rf
  te=$(grep -m1 'Log-likelihood of the tree:' "$pre.iqtree" | awk '{print $5}')
  ours=$("$bench" --fit="$aln:$tree:$model:1" | sed -n 's/^fit: .*lnL //p')
  rf=$(Rscript -e "suppressMessages(library(phangorn)); cat(RF.dist(read.tree('$tree'), read.tree('$truth'), rooted=FALSE))" 2>/dev/null)
  echo "iqtree -te $te, ours $ours, RF $rf"
}
for data in ${DATA:-sim50 prot40 sim200}; do
  aln="$data_dir/$data.phy" truth="$data_dir/$data.true.nwk"
  [ -f "$work/export/$data.phy" ] && aln="$work/export/$data.phy" truth="$work/export/$data.nwk"
  model=GTR+G4 peer=GTR+F+G4 ft="-nt -gtr -gamma"
  [ "$data" = prot40 ] && model=LG+G4 peer=LG+G4 ft="-lg -gamma"
  for mode in default fast; do
    extra=""
    [ "$mode" = fast ] && extra="--fast"
    s=$(timed iqtree2 -s "$aln" -m "$peer" -T 1 --seed 1 $extra -redo -quiet -pre "$work/iq_$mode")
    lnl=$(grep -m1 'Log-likelihood of the tree:' "$work/iq_$mode.iqtree" | awk '{print $5}')
    echo "$data IQ-TREE $mode 1 thread: $s s, load $(cut -d' ' -f1 /proc/loadavg), lnL $lnl; $(score "$work/iq_$mode.treefile" "$aln" "$model" "$peer" "$truth")"
  done
  # FastTree reads PHYLIP names only in the first ten columns: it gets FASTA.
  awk 'NR > 1 { print ">" $1; print $2 }' "$aln" > "$work/aln.fa"
  s=$(timed FastTree $ft -quiet -out "$work/ft.nwk" "$work/aln.fa")
  echo "$data FastTree: $s s, load $(cut -d' ' -f1 /proc/loadavg); $(score "$work/ft.nwk" "$aln" "$model" "$peer" "$truth")"
  for level in ${LEVELS:-3 5}; do
    for nt in ${THREADS:-1 $(nproc)}; do
      s=$(timed "$bench" --search="$aln:$model:$level:$nt:$work/ours.nwk")
      echo "$data Kest SearchLevel $level $nt threads: $s s, load $(cut -d' ' -f1 /proc/loadavg), $(sed 's/.*lnL /lnL /' "$work/out"); $(score "$work/ours.nwk" "$aln" "$model" "$peer" "$truth")"
    done
  done
done
