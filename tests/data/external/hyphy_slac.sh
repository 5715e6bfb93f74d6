#!/bin/sh
# Runs Debian's HyPhy (hyphy-pt 2.5.47) once on the NEXUS that the codon-selection job uploads, to show that
# HyPhy reads its sequences and codons. Made with:
#   KEST_KEEP_SLAC_UPLOAD=$PWD/tests/data/external/slac_upload.nex QT_QPA_PLATFORM=offscreen \
#     build/bin/test_external_ui --gtest_filter='WebJobs.SlacUploads*'
#   sh tests/data/external/hyphy_slac.sh > tests/data/external/hyphy_slac_output.txt
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cp "$here/slac_upload.nex" "$work/f.nex"
cp "$here/iqtree12_direct.treefile" "$work/t.nwk"
cd "$work"
echo "command: hyphy slac --alignment f.nex --tree t.nwk"
hyphy slac --alignment f.nex --tree t.nwk < /dev/null 2>&1 | sed -e "s#$work#WORK#g"
rm -rf "$work"
