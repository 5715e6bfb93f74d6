#!/bin/sh
# Empirical Bayes site rates of the 12-taxon likelihood fixture on its own tree under HKY+G4, from IQ-TREE 2
# (Debian's iqtree 2.0.x): sim12.rate keeps the site, the posterior mean rate and the most probable category.
set -e
here=$(dirname "$0")
tmp=$(mktemp -d)
cp "$here/../../ml/sim12.phy" "$here/../../ml/sim12.nwk" "$tmp"
(cd "$tmp" && iqtree2 -s sim12.phy -te sim12.nwk -m HKY+G4 --rate -redo -nt 1 -pre sr > /dev/null)
{
  iqtree2 --version | head -1
  grep "Gamma shape alpha" "$tmp/sr.iqtree"
  grep -v '^#' "$tmp/sr.rate" | cut -f1-3
} > "$here/sim12.rate"
rm -r "$tmp"
