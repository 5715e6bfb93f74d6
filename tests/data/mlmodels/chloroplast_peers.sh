#!/usr/bin/env bash
# Fits of the empirical protein models to chloroplast.phy on the fixed topology chloroplast.nwk from IQ-TREE 2
# (Debian's iqtree 2.0.7): branch lengths and, for +G4, the gamma shape estimated, the model's own
# frequencies. Writes chloroplast_peers.tsv beside this script. Run: tests/data/mlmodels/chloroplast_peers.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/chloroplast.phy" "$here/chloroplast.nwk" "$work/"
out="$here/chloroplast_peers.tsv"
printf 'model\tlnL\talpha\tcommand\n' > "$out"
for model in Dayhoff JTT mtREV cpREV rtREV WAG LG Poisson; do
  for rates in "" +G4; do
    name="$model$rates"
    cmd="iqtree2 -s chloroplast.phy -te chloroplast.nwk -m $name -nt 1 -seed 1 -redo -quiet -pre $name"
    (cd "$work" && $cmd > /dev/null)
    lnl=$(grep -m1 'Log-likelihood of the tree:' "$work/$name.iqtree" | awk '{print $5}')
    alpha=$(grep -m1 'Gamma shape alpha:' "$work/$name.iqtree" | awk '{print $4}' || true)
    printf '%s\t%s\t%s\t%s\n' "$name" "$lnl" "${alpha:-NA}" "$cmd" >> "$out"
  done
done
