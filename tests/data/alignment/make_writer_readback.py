#!/usr/bin/python3
# Reads the grid writers' golden files with Biopython (Debian python3-biopython): FASTA with SeqIO, NEXUS
# with AlignIO. Writes readback.txt, "file<TAB>name<TAB>residues" per row, which the tests compare with
# what the program's own readers take from the same files.
# Run: /usr/bin/python3 tests/data/alignment/make_writer_readback.py
import os
import sys

from Bio import AlignIO, SeqIO

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "writers")
lines = ["# made by make_writer_readback.py with Biopython " + __import__("Bio").__version__]
for name in sorted(os.listdir(here)):
    path = os.path.join(here, name)
    if name.endswith(".fas"):
        records = list(SeqIO.parse(path, "fasta"))
    elif name.endswith(".nexus"):
        try:
            records = list(AlignIO.read(path, "nexus"))
        except Exception as e:  # rows shorter than NCHAR are refused by the peer
            lines.append("# " + name + ": " + type(e).__name__ + ": " + str(e).splitlines()[0])
            continue
    else:
        continue
    for r in records:
        lines.append("%s\t%s\t%s" % (name, r.id, str(r.seq)))
with open(os.path.join(here, "readback.txt"), "w") as out:
    out.write("\n".join(lines) + "\n")
