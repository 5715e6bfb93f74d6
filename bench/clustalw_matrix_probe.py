#!/usr/bin/python3
"""Reads the profile stage's matrix out of clustalw as a black box and sets it beside our stored table.

Two rows that differ only in ten places, x in one and y in the other, flanked by fixed segments, align
without gaps; clustalw's printed step score then moves by S[x][y] with the pair (one stored unit), so each
entry is the score's difference from the (A, A) run plus our S[A][A]. blosum40: -MATRIX=BLOSUM -NEGATIVE
(BLOSUM40 with negative scores at any identity); gonnet250: -MATRIX=GONNET with the guide tree (a:0.35,
b:0.35), identity 30 and rows shorter than 100 (Gonnet 250 in the series). Prints the entries that differ.
Usage: bench/clustalw_matrix_probe.py blosum40|gonnet250   (needs clustalw)
"""
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ORDER = "ABCDEFGHIKLMNPQRSTVWXYZ"
LETTERS = "ACDEFGHIKLMNPQRSTVWY"


def stored(name):
    src = open(os.path.join(HERE, "..", "src", "alignment", "clustalw", "ClustalMatrixTables.inc")).read()
    body = re.search(r"k%s\[\d+\] = \{(.*?)\};" % name, src, re.S).group(1)
    values = [int(v) for v in body.replace("\n", " ").split(",") if v.strip()]
    table, k = {}, 0
    for i in range(len(ORDER)):
        for j in range(i + 1):
            table[ORDER[i], ORDER[j]] = table[ORDER[j], ORDER[i]] = values[k]
            k += 1
    return table


def main():
    which = sys.argv[1]
    table = stored({"blosum40": "Blosum40", "gonnet250": "Gonnet250"}[which])
    args = ["-MATRIX=BLOSUM", "-NEGATIVE"] if which == "blosum40" else ["-MATRIX=GONNET", "-USETREE=t.dnd"]
    random.seed(3)
    segments = ["".join(random.choice("WCHYF") for _ in range(5)) for _ in range(10)]
    with tempfile.TemporaryDirectory() as tmp:
        open(os.path.join(tmp, "t.dnd"), "w").write("(a:0.35,b:0.35);\n")

        def score(x, y):
            a, b = "".join(s + x for s in segments), "".join(s + y for s in segments)
            open(os.path.join(tmp, "x.fa"), "w").write(">a\n%s\n>b\n%s\n" % (a, b))
            cmd = ["clustalw", "-INFILE=x.fa", "-OUTPUT=FASTA", "-OUTFILE=c.fa", "-TYPE=PROTEIN", "-MAXDIV=0"]
            if which == "blosum40":
                cmd.append("-ALIGN")
            out = subprocess.run(cmd + args, cwd=tmp, capture_output=True, text=True).stdout
            return int(re.search(r"Group 1: Sequences:\s+2\s+Score:\s*(-?\d+)", out).group(1))

        base = score("A", "A")
        # The ten pairs carry ten times the entry; the score is divided by 100 at scale 100 (BLOSUM) and by
        # 10 stored units at the Gonnet's scale 10, so one stored unit moves the score by 1 in both.
        per_unit = 10 if which == "blosum40" else 1
        differ = []
        for i, x in enumerate(LETTERS):
            for y in LETTERS[:i + 1]:
                d = score(x, y) - base
                want = (table[x, y] - table["A", "A"]) * per_unit
                if d != want:
                    differ.append((x, y, table[x, y], table["A", "A"] + d / per_unit))
    print("%s: %d entries of %d letters compared, differing (ours, clustalw's): %s" % (
        which, len(LETTERS) * (len(LETTERS) + 1) // 2, len(LETTERS), differ))


if __name__ == "__main__":
    main()
