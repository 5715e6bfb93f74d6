#!/usr/bin/python3
"""PAML yn00 (Debian's paml) on the shipped mitochondrial example resources/Private/Examples/mtCDNA.kst
(12 simulated coding sequences, 300 codons, evolved under the vertebrate mitochondrial code by
scripts/content/make_example_data.py), under the vertebrate mitochondrial code (icode 1); under the standard
code (icode 0) yn00 refuses the data, whose TGA codons are stops there. Run once from the repository root:
    /usr/bin/python3 tests/data/codes/make_mtcdna_yn00.py
Writes mtcdna_yn00_icode1.txt: per pair i j (0-based, i > j) the LWL85 0-fold
and 4-fold distances A(0)+B(0) and A(4)+B(4), and the numbers of 0-fold and 4-fold sites L(0) and L(4).
"""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "..")
SOURCE = os.path.join(ROOT, "resources", "Private", "Examples", "mtCDNA.kst")


def read_native(path):
    seqs = {}
    order = []
    in_description = False
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith("!Description"):
            in_description = True
            continue
        if in_description:
            if line.strip() == ";":
                in_description = False
            continue
        if line.startswith("#") and not line.startswith("#kest"):
            name, _, residues = line[1:].partition(" ")
            if name not in seqs:
                order.append(name)
                seqs[name] = ""
            seqs[name] += residues.replace(" ", "")
    return [(n, seqs[n]) for n in order]


def run(seqs, icode):
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "seq.phy"), "w") as f:
            f.write(f" {len(seqs)} {len(seqs[0][1])}\n")
            for k, (_, s) in enumerate(seqs):
                f.write(f"s{k:<9}{s}\n")
        with open(os.path.join(tmp, "yn00.ctl"), "w") as f:
            f.write(f"seqfile = seq.phy\noutfile = out.txt\nverbose = 0\nicode = {icode}\n"
                    "weighting = 0\ncommonf3x4 = 0\n")
        subprocess.run(["yn00", "yn00.ctl"], cwd=tmp, check=True, stdout=subprocess.PIPE, text=True)
        out = open(os.path.join(tmp, "out.txt")).read()
    part = out.split("(C) LWL85, LPB93 & LWLm methods")[1]
    heads = list(re.finditer(r"(\d+) \((\S+)\) vs\.\s+(\d+) \((\S+)\)", part))
    rows = []
    for n, m in enumerate(heads):
        block = part[m.end():heads[n + 1].start() if n + 1 < len(heads) else len(part)]
        i, j = int(m.group(1)) - 1, int(m.group(3)) - 1
        grab = lambda label: [float(x) for x in re.search(label + r":\s+(\S+)\s+(\S+)\s+(\S+)", block).groups()]
        L, A, B = grab(r"L\(i\)"), grab(r"A\(i\)"), grab(r"B\(i\)")
        rows.append((i, j, A[0] + B[0], A[2] + B[2], L[0], L[2]))
    with open(os.path.join(HERE, f"mtcdna_yn00_icode{icode}.txt"), "w") as f:
        f.write(f"# yn00 (PAML 4.9j, Debian paml 4.9j+dfsg-4) on mtCDNA.kst, icode {icode}: i j (0-based, i > j); "
                "LWL85 A(0)+B(0) A(4)+B(4); L(0) L(4)\n")
        for r in sorted(rows):
            f.write(f"{r[0]} {r[1]} {r[2]:.4f} {r[3]:.4f} {r[4]:.1f} {r[5]:.1f}\n")


seqs = read_native(SOURCE)
assert len(seqs) == 12 and all(len(s) == 900 for _, s in seqs), [len(s) for _, s in seqs]
run(seqs, 1)
