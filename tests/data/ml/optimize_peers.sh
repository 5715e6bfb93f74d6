#!/usr/bin/env bash
# Optimised log likelihoods of the fixed topology sim12.nwk on sim12.phy from IQ-TREE 2 (Debian's iqtree):
# Jukes-Cantor with branch lengths and the rate-variation parameters estimated. Writes
# optimize_peers.tsv beside this script. Run: tests/data/ml/optimize_peers.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/sim12.phy" "$here/sim12.nwk" "$work/"
out="$here/optimize_peers.tsv"
printf 'model\tlnL\talpha\tpinv\tcommand\n' > "$out"
run() {
  local name="$1" model="$2"
  local cmd="iqtree2 -s sim12.phy -te sim12.nwk -m $model -nt 1 -seed 1 -redo -quiet -pre $name"
  (cd "$work" && $cmd > /dev/null)
  local lnl alpha pinv
  lnl=$(grep -m1 'Log-likelihood of the tree:' "$work/$name.iqtree" | awk '{print $5}')
  alpha=$(grep -m1 'Gamma shape alpha:' "$work/$name.iqtree" | awk '{print $4}' || true)
  pinv=$(grep -m1 'Proportion of invariable sites:' "$work/$name.iqtree" | awk '{print $5}' || true)
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$lnl" "${alpha:-NA}" "${pinv:-NA}" "$cmd" >> "$out"
}
run JC JC
run JC+G JC+G4
run JC+I+G JC+I+G4
