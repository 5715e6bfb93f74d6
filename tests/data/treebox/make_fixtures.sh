#!/usr/bin/env bash
# Makes the peer fixtures of the tree box tests (Debian packages r-base-core, r-cran-ape, python3-dendropy).
# Run from anywhere with the tree display test program as argument (default build/bin/test_treedraw);
# writes beside this script.
#   ape_consensus.txt   ape_consensus.R: majority-rule consensus of ../splits/boot.trees and prop.clades counts
#   support.tree        ../splits/sup.tree with each "a/b" support label cut to "a"
#   peer_edges.txt      peer_edges.py: DendroPy's edge lengths and supports of support.tree by split
#   export.tree, export_condensed.tree   the box's Newick exports of the edited support tree, plain and
#                       condensed at 90 (written by the test TreeBoxExport.PeersReadTheExportedNewickAsShown)
#   export*_dendropy.txt, export*_ape.txt   those exports as DendroPy (peer_edges.py) and ape (ape_edges.R)
#                       read them
#   export*_view_dendropy.txt   dendropy_view.py: those exports rooted as written (the tree is rooted by hand
#                       on T06): the root's sides and the path length between every two taxa
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../../build/bin/test_treedraw}"
Rscript "$here/ape_consensus.R" "$here/../splits/boot.trees" > "$here/ape_consensus.txt"
sed -E 's#\)([0-9]+)/[0-9]+:#)\1:#g' "$here/../splits/sup.tree" > "$here/support.tree"
/usr/bin/python3 "$here/peer_edges.py" "$here/support.tree" > "$here/peer_edges.txt"
KEST_TREEBOX_EXPORT_DIR="$here" "$bin" --gtest_filter=TreeBoxExport.PeersReadTheExportedNewickAsShown > /dev/null || true
test -s "$here/export.tree" -a -s "$here/export_condensed.tree"
for f in export export_condensed; do
  /usr/bin/python3 "$here/peer_edges.py" "$here/$f.tree" > "$here/${f}_dendropy.txt"
  Rscript "$here/ape_edges.R" "$here/$f.tree" > "$here/${f}_ape.txt"
  /usr/bin/python3 "$here/dendropy_view.py" "$here/$f.tree" > "$here/${f}_view_dendropy.txt"
done
for p in r-base-core r-cran-ape python3-dendropy; do
  echo "$p $(dpkg-query -W -f='${Version}' "$p")"
done > "$here/versions.txt"
