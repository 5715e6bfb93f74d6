#!/usr/bin/env bash
# GTR+G4 fitted on fixed trees of the real sets by the peers, stored in fit_peers.tsv: IQ-TREE 2 (`-te`, its
# frequencies counted over all sites) and phangorn's optim.pml (fit_peers.R) with the frequencies counted over
# all sites, counted over the well-covered sites only (the counting rule of our model), or optimised. The trees:
# IQ-TREE's default search (<set>.iqtree.nwk) and ours (<set>.kest.nwk, bench_ml_search --search at level 1).
# Columns: lnL, the rates relative to G-T, the frequencies (A C G T), alpha, the tree length.
# Needs: apt-get install iqtree r-cran-phangorn.   Run: tests/data/mlreal/fit_peers.sh   (JOBS=4 at a time)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export here work
one() {
  local set=$1 tree=$2 peer=$3 out="$work/$1.$2.$3"
  local aln="$here/$set.phy" nwk="$here/$set.$tree.nwk"
  if [ "$peer" = iqtree ]; then
    sed "s/'//g" "$nwk" > "$out.nwk"
    iqtree2 -s "$aln" -te "$out.nwk" -m GTR+G4 -T 1 -redo -quiet -pre "$out" > /dev/null 2>&1
    awk -v s="$set" -v t="$tree" '
      /Log-likelihood of the tree:/ { lnl = $5 }
      /^  [ACGT]-[ACGT]: / { r[++nr] = $2 }
      /^  pi\([ACGT]\) = / { f[++nf] = $3 }
      /Gamma shape alpha:/ { alpha = $4 }
      /Total tree length/ { len = $NF }
      END { printf "%s\t%s\tiqtree -te (all sites)\t%s", s, t, lnl
            for (i = 1; i <= 6; ++i) printf "\t%s", r[i]
            for (i = 1; i <= 4; ++i) printf "\t%s", f[i]
            printf "\t%s\t%s\n", alpha, len }' "$out.iqtree" > "$out.row"
  else
    printf "%s\t%s\tphangorn (%s)\t%s\n" "$set" "$tree" "$peer" \
      "$(Rscript "$here/fit_peers.R" "$aln" "$nwk" "$peer")" > "$out.row"
  fi
}
export -f one
# The small fixtures of the tests, each with IQ-TREE's tree pruned to its taxa: every third taxon of
# Hymenoptera and its sites 1,501-3,000; every fifth taxon of Sceloporus with lineatulus (four fifths of its
# sites missing) and its sibling zosWM1601.
prune() {
  Rscript -e 'suppressMessages(library(ape)); a <- commandArgs(TRUE); t <- read.tree(a[1]);
    keep <- sapply(strsplit(readLines(a[2])[-1], " "), `[`, 1);
    write.tree(unroot(keep.tip(t, keep)), a[3])' "$here/$1.iqtree.nwk" "$here/$2.phy" "$here/$2.iqtree.nwk"
}
awk 'NR == 1 { next } NF { if (k++ % 3 == 0) { n++; row[n] = $1 " " substr($2, 1501, 1500) } }
     END { print n, 1500; for (i = 1; i <= n; ++i) print row[i] }' "$here/hymenoptera.phy" > "$here/hymenoptera_sub.phy"
prune hymenoptera hymenoptera_sub
awk 'NR == 1 { next } NF { if (k++ % 5 == 0 || $1 == "lineatulus" || $1 == "zosWM1601") { n++; row[n] = $0; m = length($2) } }
     END { print n, m; for (i = 1; i <= n; ++i) print row[i] }' "$here/sceloporus.phy" > "$here/sceloporus_sub.phy"
prune sceloporus sceloporus_sub
sets="laurasiatherian sceloporus hymenoptera hymenoptera_sub sceloporus_sub"
trees() { case "$1" in *_sub) echo iqtree ;; *) echo iqtree kest ;; esac; }
for set in $sets; do
  for tree in $(trees "$set"); do
    for peer in iqtree all covered ml; do echo "$set $tree $peer"; done
  done
done | xargs -P "${JOBS:-4}" -L 1 bash -c 'one "$@"' _
{
  printf "set\ttree\tpeer (frequencies)\tlnL\tA-C\tA-G\tA-T\tC-G\tC-T\tG-T\tpiA\tpiC\tpiG\tpiT\talpha\tlength\n"
  for set in $sets; do
    for tree in $(trees "$set"); do
      for peer in iqtree all covered ml; do cat "$work/$set.$tree.$peer.row"; done
    done
  done
  echo "# $(iqtree2 --version | head -1 | awk '{print "IQ-TREE", $4}'), phangorn $(Rscript -e 'cat(format(packageVersion("phangorn")))')"
} > "$here/fit_peers.tsv"
cat "$here/fit_peers.tsv"
