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
# Debian's /usr/bin/hyphy passes its arguments on as one word: the program itself is called.
echo "command: /usr/lib/hyphy/bin/hyphy slac --alignment f.nex --tree t.nwk"
/usr/lib/hyphy/bin/hyphy slac --alignment f.nex --tree t.nwk < /dev/null 2>&1 | sed -e "s#$work#WORK#g"
# The per-site table of the result file, one line a site: ES EN S N P[dN/dS > 1] P[dN/dS < 1].
/usr/bin/python3 - f.nex.SLAC.json <<'PY' | sed -e "s#$work#WORK#g"
import json, sys
r = json.load(open(sys.argv[1]))
print("sites:", r["input"]["number of sites"], "sequences:", r["input"]["number of sequences"])
PY
rm -rf "$work"
