#!/usr/bin/env bash
# Makes the peer fixture of the explorer's NEXUS tree export (Debian package python3-dendropy). Run with the
# explorer's window test program as argument (default build/bin/test_treeexplorer_ui); writes beside this
# script.
#   export_current.nex              the explorer's "Export Current Tree (NEXUS)" of ../treebox/support.tree
#                                   (written by the test ExplorerCommands.CurrentTreeNexusReadsBackInDendroPy)
#   export_current_nex_dendropy.txt that file as DendroPy reads it (nexus_edges.py)
#   export_rooted.nex               the same tree rooted by the Root Tree tool, exported
#                                   (ExplorerCommands.TreeRootedByTheRootToolExportsToNexusAsRooted)
#   export_rooted_dendropy.txt      that file as DendroPy reads it, rooting as stated (nexus_rooted_clades.py)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../../build/bin/test_treeexplorer_ui}"
QT_QPA_PLATFORM=offscreen KEST_EXPLORER_EXPORT_DIR="$here" "$bin" \
  --gtest_filter='ExplorerCommands.CurrentTreeNexusReadsBackInDendroPy:ExplorerCommands.TreeRootedByTheRootToolExportsToNexusAsRooted' \
  > /dev/null || true
test -s "$here/export_current.nex"
test -s "$here/export_rooted.nex"
/usr/bin/python3 "$here/nexus_rooted_clades.py" "$here/export_rooted.nex" > "$here/export_rooted_dendropy.txt"
/usr/bin/python3 "$here/nexus_edges.py" "$here/export_current.nex" > "$here/export_current_nex_dendropy.txt"
echo "python3-dendropy $(dpkg-query -W -f='${Version}' python3-dendropy)" > "$here/export_nexus_versions.txt"
