#!/usr/bin/env bash
# Makes the peer fixture of the tree editor test (Debian package python3-dendropy). Run with the tree
# explorer's window test program as argument (default build/bin/test_treeexplorer_ui); writes beside this
# script:
#   edited_saved.nwk            the topology editor's saved file after the test's edits (written by the test
#                               TreeInputForm.TopologyEditorEditsUndoesSavesAndKeepsRecoveryFile)
#   edited_saved.dendropy.txt   that file as DendroPy reads it (read_dendropy.py)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../../build/bin/test_treeexplorer_ui}"
rm -f "$here/edited_saved.nwk"
QT_QPA_PLATFORM=offscreen KEST_TREEINPUT_EXPORT_DIR="$here" "$bin" \
  --gtest_filter=TreeInputForm.TopologyEditorEditsUndoesSavesAndKeepsRecoveryFile > /dev/null 2>&1 || true
test -s "$here/edited_saved.nwk"
/usr/bin/python3 "$here/read_dendropy.py" "$here/edited_saved.nwk" > "$here/edited_saved.dendropy.txt"
echo "python3-dendropy $(dpkg-query -W -f='${Version}' python3-dendropy)" > "$here/versions.txt"
