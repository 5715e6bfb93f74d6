#!/usr/bin/env bash
# Makes the peer fixtures of the explorer's Newick export (Debian packages r-base-core, r-cran-ape,
# python3-dendropy). Run with the explorer's window test program as argument (default
# build/bin/test_treeexplorer_ui); writes beside this script.
#   export_current.nwk          the explorer's "Export Current Tree (Newick)" of ../treebox/support.tree
#                               re-rooted on T06 with one cluster flipped (written by the test
#                               ExplorerCommands.CurrentTreeNewickThroughTheOptionsDialogReadsBackInPeers)
#   export_current_dendropy.txt that export as DendroPy reads it (../treebox/peer_edges.py)
#   export_current_ape.txt      that export as ape's read.tree reads it (../treebox/ape_edges.R)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../../build/bin/test_treeexplorer_ui}"
QT_QPA_PLATFORM=offscreen KEST_EXPLORER_EXPORT_DIR="$here" "$bin" \
  --gtest_filter=ExplorerCommands.CurrentTreeNewickThroughTheOptionsDialogReadsBackInPeers > /dev/null || true
test -s "$here/export_current.nwk"
/usr/bin/python3 "$here/../treebox/peer_edges.py" "$here/export_current.nwk" > "$here/export_current_dendropy.txt"
Rscript "$here/../treebox/ape_edges.R" "$here/export_current.nwk" > "$here/export_current_ape.txt"
for p in r-base-core r-cran-ape python3-dendropy; do
  echo "$p $(dpkg-query -W -f='${Version}' "$p")"
done > "$here/export_versions.txt"
