#!/usr/bin/env python3
"""Reads the explorer's stored exports of two_genes.kst with Biopython's AlignIO (python3-biopython) and
checks them against ../two_genes.fasta: NEXUS, PHYLIP (matching dots resolved against the first row) and
FASTA give every sequence; conserved.fas ("Only highlighted sites" with the conserved highlight) gives
exactly the conserved columns that ../two_genes_counts.txt lists.

Run: python3 check_exports.py  (prints the checks; its output is check_exports.txt)
"""
from Bio import AlignIO

fasta = {}
for line in open("../two_genes.fasta"):
    line = line.strip()
    if line.startswith(">"):
        name = line[1:]
        fasta[name] = ""
    elif line:
        fasta[name] += line
names = list(fasta)
conserved = [int(x) for x in open("../two_genes_counts.txt").read().split("\n")[1].split()[1:]]


def resolved(aln):
    first = str(aln[0].seq)
    return {r.id: "".join(f if c == "." else c for c, f in zip(str(r.seq), first)) for r in aln}


for fname, fmt in (("two_genes.nex", "nexus"), ("two_genes.phy", "phylip-sequential"), ("two_genes.fas", "fasta")):
    got = resolved(AlignIO.read(fname, fmt))
    ok = [n for n in names if got.get(n) == fasta[n]]
    print(f"{fname} ({fmt}): {len(ok)} of {len(names)} sequences equal the data")
got = resolved(AlignIO.read("conserved.fas", "fasta"))
want = {n: "".join(fasta[n][i - 1] for i in conserved) for n in names}
print(f"conserved.fas: {sum(got[n] == want[n] for n in names)} of {len(names)} rows are exactly the "
      f"{len(conserved)} conserved columns")
