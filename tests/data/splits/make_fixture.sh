#!/usr/bin/env bash
# Makes the peer fixtures of the split and adapter tests (Debian packages iqtree, phylip, python3-dendropy,
# r-base-core, r-cran-ape). Run from anywhere; writes beside this script. Versions go to versions.txt.
#   aln.phy                  simulate_alignment.py (fixed seed)
#   boot.trees, ml.tree      iqtree2 -s aln.phy -m JC -b 100 -seed 1 -nt 1
#   sup.tree                 iqtree2 -sup ml.tree -t boot.trees (supports of the ML tree's splits)
#   consense.tree            PHYLIP consense on boot.trees, default options (extended majority rule)
#   *_splits.txt             peer_splits.py: DendroPy's split counts and the two trees' edge values
#   ape_*                    ape_fixture.R: 20 random trees, cophenetic.phylo and mrca
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$here/simulate_alignment.py" aln.phy
iqtree2 -s aln.phy -m JC -b 100 -seed 1 -nt 1 --prefix boot -quiet
iqtree2 -sup boot.treefile -t boot.boottrees -seed 1 --prefix sup -quiet
cp aln.phy "$here/aln.phy"
cp boot.boottrees "$here/boot.trees"
cp boot.treefile "$here/ml.tree"
cp sup.suptree "$here/sup.tree"

cp boot.boottrees intree
printf 'Y\n' | /usr/lib/phylip/bin/consense > /dev/null
cp outtree "$here/consense.tree"

/usr/bin/python3 "$here/peer_splits.py" counts "$here/boot.trees" > "$here/dendropy_splits.txt"
/usr/bin/python3 "$here/peer_splits.py" labels "$here/sup.tree" > "$here/sup_splits.txt"
/usr/bin/python3 "$here/peer_splits.py" lengths "$here/consense.tree" > "$here/consense_splits.txt"

Rscript "$here/ape_fixture.R" "$here"

for p in iqtree phylip python3-dendropy r-base-core r-cran-ape; do
  echo "$p $(dpkg-query -W -f='${Version}' "$p")"
done > "$here/versions.txt"
