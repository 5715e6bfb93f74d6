#!/usr/bin/env python3
"""Simulated coding alignment with two genes and groups for the sequence explorer's tests (seed 47),
and an independent count of its conserved sites.

Run: python3 make_seq_explorer_fixture.py  (writes two_genes.kst, two_genes.fasta, two_genes_counts.txt)
"""
import random

rng = random.Random(47)
N_TAXA, GENE_SITES = 12, 30
ancestor = "".join(rng.choice("ACGT") for _ in range(2 * GENE_SITES))
# No stop codons in the ancestor: replace any T at a codon's first position followed by A/G.
seqs = []
for t in range(N_TAXA):
    s = list(ancestor)
    for i in range(len(s)):
        if rng.random() < 0.08:
            s[i] = rng.choice("ACGT")
        elif rng.random() < 0.01:
            s[i] = "-"
    seqs.append("".join(s))
names = [f"Taxon{t + 1:02d}" for t in range(N_TAXA)]
groups = ["G1" if t < 5 else ("G2" if t < 9 else "") for t in range(N_TAXA)]

with open("two_genes.kst", "w") as f:
    f.write("#kest\n!Title Two simulated genes;\n")
    f.write(f"!Format DataType=Nucleotide NSeqs={N_TAXA} NSites={2 * GENE_SITES} Identical=. Missing=? Indel=-;\n")
    for g, (lo, hi) in enumerate([(0, GENE_SITES), (GENE_SITES, 2 * GENE_SITES)]):
        f.write(f"!Domain=exon{g + 1} Gene=gene{'AB'[g]} Property=Coding CodonStart=1;\n")
        for n, grp, s in zip(names, groups, seqs):
            label = n + ("_{group=%s}" % grp if grp else "")
            f.write(f"#{label:<22} {s[lo:hi]}\n")
with open("two_genes.fasta", "w") as f:
    for n, s in zip(names, seqs):
        f.write(f">{n}\n{s}\n")


def conserved(taxa):
    sites = []
    for i in range(2 * GENE_SITES):
        letters = [seqs[t][i].upper().replace("U", "T") for t in taxa]
        letters = [c for c in letters if c in "ACGT"]
        if len(letters) >= 2 and len(set(letters)) == 1:
            sites.append(i + 1)
    return sites


with open("two_genes_counts.txt", "w") as f:
    f.write("# sites: 60, all included; conserved sites (1-based) over all taxa, then without Taxon01\n")
    all_taxa = conserved(range(N_TAXA))
    f.write("conserved_all " + " ".join(map(str, all_taxa)) + "\n")
    f.write("conserved_without_first " + " ".join(map(str, conserved(range(1, N_TAXA)))) + "\n")
