#!/usr/bin/env python3
"""The data-reports composition fixture (../reports/composition.fasta, whose base frequencies R ape's
base.freq computed in ../reports/base_freq_expected.txt) as native data: sites 1-30 the coding domain cds of
gene g1, sites 31-45 a non-coding domain.

Run: python3 make_composition_kst.py  (writes composition_cds.kst)
"""
names, seqs = [], []
for line in open("../reports/composition.fasta"):
    line = line.strip()
    if line.startswith(">"):
        names.append(line[1:])
        seqs.append("")
    elif line:
        seqs[-1] += line
with open("composition_cds.kst", "w") as f:
    f.write("#kest\n!Title Composition fixture;\n")
    f.write(f"!Format DataType=Nucleotide NSeqs={len(names)} NSites={len(seqs[0])} Identical=. Missing=? Indel=-;\n")
    f.write("!Domain=cds Gene=g1 Property=Coding CodonStart=1;\n")
    for n, s in zip(names, seqs):
        f.write(f"#{n:<10} {s[:30]}\n")
    f.write("!Domain=free;\n")
    for n, s in zip(names, seqs):
        f.write(f"#{n:<10} {s[30:]}\n")
