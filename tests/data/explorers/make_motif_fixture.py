#!/usr/bin/env python3
"""Simulated nucleotide alignment with two domains for the explorer's motif search (seed 48), and an
independent count of motif occurrences: every start site without a gap whose residues, stepping over gaps,
match the motif (IUPAC codes on the motif's side); a site of a switched-off domain ends an occurrence.

Run: python3 make_motif_fixture.py  (writes motifs.kst and motif_counts.txt)
"""
import random

rng = random.Random(48)
N_TAXA, SITES, SPLIT = 10, 90, 45
root = "".join(rng.choice("ACGT") for _ in range(SITES))
seqs = []
for t in range(N_TAXA):
    s = list(root)
    for i in range(SITES):
        r = rng.random()
        if r < 0.10:
            s[i] = rng.choice("ACGT")
        elif r < 0.14:
            s[i] = "-"
    seqs.append(s)
# An occurrence of ACG across a gap, and one at the very last start site.
seqs[2][10:14] = list("AC-G")
seqs[7][SITES - 3:] = list("ACG")
seqs = ["".join(s) for s in seqs]
names = [f"Seq{t + 1:02d}" for t in range(N_TAXA)]

with open("motifs.kst", "w") as f:
    f.write("#kest\n!Title Motif search fixture;\n")
    f.write(f"!Format DataType=Nucleotide NSeqs={N_TAXA} NSites={SITES} Identical=. Missing=? Indel=-;\n")
    for d, (lo, hi) in enumerate([(0, SPLIT), (SPLIT, SITES)]):
        f.write(f"!Domain=part{d + 1};\n")
        for n, s in zip(names, seqs):
            f.write(f"#{n:<10} {s[lo:hi]}\n")

CODES = {"A": "A", "C": "C", "G": "G", "T": "TU", "U": "UT", "N": None, "R": "AGR", "Y": "CTUY",
         "K": "GKTU", "M": "ACM", "S": "CGS", "W": "ATUW", "B": "BCGKSTUY", "D": "ADGKRTUW",
         "H": "ACHMTUWY", "V": "ACGMRSV"}


def letter(m, c):
    allowed = CODES.get(m, m)
    return allowed is None or c in allowed


def hits(motif, used):
    found = []
    for t, s in enumerate(seqs):
        for start in range(SITES - len(motif) + 1):
            if s[start] == "-":
                continue
            j, site = 0, start
            while j < len(motif) and site < SITES and used[site]:
                if s[site] != "-":
                    if not letter(motif[j], s[site]):
                        break
                    j += 1
                site += 1
            if j == len(motif):
                found.append((t, start))
    return found


all_used = [True] * SITES
first_off = [i >= SPLIT for i in range(SITES)]
with open("motif_counts.txt", "w") as f:
    f.write("# motif, domains used (all | part1_off: part1 switched off), count, then row:start of each hit\n")
    for motif in ["ACG", "RYN", "GAT", "TTAC", "ACGTN"]:
        for label, used in (("all", all_used), ("part1_off", first_off)):
            h = hits(motif, used)
            f.write(f"{motif} {label} {len(h)} " + " ".join(f"{t}:{s}" for t, s in h) + "\n")
