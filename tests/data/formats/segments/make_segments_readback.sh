#!/bin/sh
# Reads the segment files that the export wrote (SeqExportThreadsTest, KEST_SEGMENT_FIXTURE_DIR=this folder)
# with Biopython's SeqIO and joins each taxon's pieces in file order.
# Peer: Debian python3-biopython.
cd "$(dirname "$0")" || exit 1
/usr/bin/python3 - <<'PY' > joined_by_biopython.txt
from Bio import SeqIO
joined = {}
order = []
for f in ["sites_1_to_400.fas", "sites_401_to_800.fas", "sites_801_to_1000.fas"]:
    for rec in SeqIO.parse(f, "fasta"):
        if rec.id not in joined:
            joined[rec.id] = ""
            order.append(rec.id)
        joined[rec.id] += str(rec.seq)
for name in order:
    print(name, joined[name])
PY
