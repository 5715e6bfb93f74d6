#!/usr/bin/env python3
"""Native-format files that the windowless aligner must write, made here from their rows by the format's
rules: lines of 60 residues (and an empty line after a multiple of 60), "?" for N and n, "_" for blanks, and
a line of "-" as long as the row falls short of the longest.

Usage: python3 tests/data/external/make_align_fixtures.py   (writes beside itself)
- dna02_clustalw.kst: the rows of Debian's clustalw 2.1 for clustalw/sets/dna02.fa (clustalw/peer/dna02.p1.fa,
  command in clustalw/peer/COMMANDS.txt).
- writer_rows.kst: the rows of WRITER_ROWS below (also in tests/external/D_AlignTest.cpp).
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def native(rows, dna=True):
    out = ["#kest", "!Title ;", "!Format DataType=%s indel=-;" % ("DNA" if dna else "Protein"), ""]
    longest = max(len(s) for _, s in rows)
    for name, s in rows:
        out.append("#" + name.replace(" ", "_"))
        marked = "".join("?" if c.upper() == ("N" if dna else "X") else c for c in s)
        for k in range(len(marked) // 60 + 1):
            out.append(marked[k * 60:(k + 1) * 60])
        out.append("-" * (longest - len(s)))
    return "\n".join(out) + "\n"


def read_fasta(path):
    rows, name = [], None
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            name = line[1:]
            rows.append([name, ""])
        elif name is not None:
            rows[-1][1] += line
    return [tuple(r) for r in rows]


def writer_rows():
    rng = random.Random(88)
    long_row = "".join(rng.choice("ACGT") for _ in range(120))
    long_row = long_row[:10] + "N" + long_row[11:70] + "n" + long_row[71:]
    short_row = "".join(rng.choice("ACGT-") for _ in range(100))
    return [("taxon one", long_row), ("b", short_row)]


if __name__ == "__main__":
    peer = read_fasta(os.path.join(HERE, "..", "clustalw", "peer", "dna02.p1.fa"))
    open(os.path.join(HERE, "dna02_clustalw.kst"), "w", newline="\n").write(native(peer))
    rows = writer_rows()
    open(os.path.join(HERE, "writer_rows.kst"), "w", newline="\n").write(native(rows))
    for name, s in rows:
        print('{"%s", "%s"},' % (name, s))
