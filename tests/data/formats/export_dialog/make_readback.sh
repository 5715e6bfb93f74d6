#!/bin/sh
# Reads phylip60.phy (the PHYLIP export that SeqDataExportOptionsDlgTest chooses by clicks, written there with
# KEST_EXPORT_DIALOG_FIXTURE_DIR set to this folder) with Biopython's AlignIO as interleaved PHYLIP and writes
# each record's name and residues to phylip60.biopython.txt.
# Peer: Debian python3-biopython. Run: sh tests/data/formats/export_dialog/make_readback.sh
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - > phylip60.biopython.txt <<'PY'
from Bio import AlignIO
for rec in AlignIO.read("phylip60.phy", "phylip"):
    print(rec.id, str(rec.seq))
PY
