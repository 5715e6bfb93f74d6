#!/usr/bin/python3
"""Amino-acid translations of seeded coding rows by Biopython (python3-biopython from Debian), as the peer of
the grid's translation. Rows mix upper and lower case, use U for T in some rows, and some end with one or
two bases of an incomplete codon, which the grid drops and which Biopython is not given.
Run once: /usr/bin/python3 tests/data/alignment/make_grid_translations.py > tests/data/alignment/grid_translations.txt
Each output line is "<NCBI code> <row> <protein>"."""
import random

from Bio.Seq import Seq

rng = random.Random(8911)
for code in (1, 2, 11):
    for _ in range(40):
        length = 3 * rng.randint(1, 120) + rng.choice((0, 0, 1, 2))
        row = "".join(rng.choice("ACGT") for _ in range(length))
        if rng.random() < 0.3:
            row = row.lower()
        elif rng.random() < 0.3:
            row = "".join(c.lower() if rng.random() < 0.5 else c for c in row)
        if rng.random() < 0.2:
            row = row.replace("T", "U").replace("t", "u")
        coding = row[: len(row) // 3 * 3]
        print(code, row, str(Seq(coding).translate(table=code)))
