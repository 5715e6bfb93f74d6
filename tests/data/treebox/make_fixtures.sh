#!/usr/bin/env bash
# Makes the peer fixtures of the tree box tests (Debian packages r-base-core, r-cran-ape, python3-dendropy).
# Run from anywhere; writes beside this script.
#   ape_consensus.txt   ape_consensus.R: majority-rule consensus of ../splits/boot.trees and prop.clades counts
#   support.tree        ../splits/sup.tree with each "a/b" support label cut to "a"
#   peer_edges.txt      peer_edges.py: DendroPy's edge lengths and supports of support.tree by split
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
Rscript "$here/ape_consensus.R" "$here/../splits/boot.trees" > "$here/ape_consensus.txt"
sed -E 's#\)([0-9]+)/[0-9]+:#)\1:#g' "$here/../splits/sup.tree" > "$here/support.tree"
/usr/bin/python3 "$here/peer_edges.py" "$here/support.tree" > "$here/peer_edges.txt"
for p in r-base-core r-cran-ape python3-dendropy; do
  echo "$p $(dpkg-query -W -f='${Version}' "$p")"
done > "$here/versions.txt"
