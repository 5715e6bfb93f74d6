#!/usr/bin/env python3
"""Writes the Vorel stand-in's simulated fixtures (fixed seed): species alignments in the native text data
format and prediction reply rows of 44 columns. Run: /usr/bin/python3 make_fixtures.py (in this folder)."""
import random

rng = random.Random(104)
species = ["Human", "Chimp", "Gorilla", "Orangutan", "Macaque", "Marmoset", "Mouse", "Rat", "Dog", "Cow",
           "Horse", "Elephant"]
codons = [a + b + c for a in "ACGT" for b in "ACGT" for c in "ACGT" if a + b + c not in ("TAA", "TAG", "TGA")]


def alignment(name, sites):
    root = [rng.choice(codons) for _ in range(sites)]
    lines = ["#kest", "!Title " + name + " 12-species alignment (simulated);",
             "!Format DataType=DNA indel=- CodeTable=Standard;", "", "!Domain=Data property=Coding CodonStart=1;"]
    for sp in species:
        seq = list("ATG" + "".join(root))
        for i in range(3, len(seq)):
            if rng.random() < 0.06:
                seq[i] = rng.choice("ACGT")
        text = "".join(seq)
        for i in range(3, len(text), 3):  # no stop codons inside
            if text[i:i + 3] in ("TAA", "TAG", "TGA"):
                text = text[:i] + "CAA" + text[i + 3:]
        lines += ["#" + sp, text, ""]
    return "\n".join(lines)


for nm, sites in (("NM_007294", 40), ("NM_000546", 25)):
    with open(nm + ".kst", "w", encoding="utf-8") as f:
        f.write(alignment(nm, sites))


def row(i, rs, np_id, nm_id, pos, ref, mut, pvalue, missing_impact):
    cols = ["NA"] * 44
    cols[0] = "chr17"
    cols[1] = str(43044000 + 3 * i) if i else "512"
    cols[2] = "x"
    cols[4] = rs
    cols[5] = "-"
    cols[6] = nm_id
    cols[7] = str(3 * pos)
    cols[8], cols[9] = "A", "G"
    cols[10] = np_id
    cols[11] = str(pos)
    cols[12], cols[13] = mut, ref
    cols[16] = "%.4f" % rng.uniform(0.1, 3)
    cols[19] = "%.3f" % rng.uniform(100, 900)
    cols[20] = "Neutral" if i % 2 else "Deleterious"
    cols[21] = "NA" if missing_impact else "0.5"
    cols[22] = pvalue
    cols[23] = '"Probably Damaging"' if i == 0 else "Benign"
    cols[24] = "NA" if missing_impact else "%.3f" % rng.random()
    cols[26] = '"Tolerated, low confidence"'
    cols[27] = "NA" if missing_impact else "%.2f" % rng.random()
    cols[31] = "%.3f" % rng.uniform(10, 400)
    cols[39] = str(rng.randint(20, 180))
    cols[40] = str(rng.randint(-3, 3))
    cols[41] = "Deleterious" if i == 0 else "Neutral"
    cols[42] = '"probably damaging"' if i == 0 else "benign"
    cols[43] = "deleterious" if i == 0 else "tolerated"
    return ",".join(cols)


rows = [row(0, "rs80357064", "NP_009225", "NM_007294", 512, "C", "Y", "0.000123", False),
        row(1, "rs28897672", "NP_009225", "NM_007294", 61, "C", "G", "NA", True),
        row(2, "rs1799950", "NP_000537", "NM_000546", 72, "P", "R", "0.0456", False)]
with open("predictions.txt", "w", encoding="utf-8") as f:
    f.write("\n".join(rows) + "\n")
