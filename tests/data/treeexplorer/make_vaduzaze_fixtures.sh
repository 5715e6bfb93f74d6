#!/usr/bin/env bash
# Makes the peer fixture of the explorer's "Export Vaduzaze (Nexus)" (Debian package python3-dendropy).
# Run with the explorer's window test program as argument (default build/bin/test_treeexplorer_ui);
# writes beside this script.
#   vaduzaze_calibrated.nexus         the export of the calibrated time tree of the NJ tree of
#                                     ../distance/fixture_alignment.fasta (Taxon12 the outgroup, the
#                                     ingroup root between 40 and 60), written by the test
#                                     VaduzazeExplorer.CalibratedTimesAreTheComputersAndSurviveNexusAndASession
#   vaduzaze_calibrated_dendropy.txt  its node ages as DendroPy reads them (vaduzaze_ages.py)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="${1:-$here/../../../build/bin/test_treeexplorer_ui}"
QT_QPA_PLATFORM=offscreen KEST_EXPLORER_EXPORT_DIR="$here" "$bin" \
  --gtest_filter=VaduzazeExplorer.CalibratedTimesAreTheComputersAndSurviveNexusAndASession > /dev/null || true
test -s "$here/vaduzaze_calibrated.nexus"
/usr/bin/python3 "$here/vaduzaze_ages.py" "$here/vaduzaze_calibrated.nexus" > "$here/vaduzaze_calibrated_dendropy.txt"
echo "python3-dendropy $(dpkg-query -W -f='${Version}' python3-dendropy)" > "$here/vaduzaze_versions.txt"
