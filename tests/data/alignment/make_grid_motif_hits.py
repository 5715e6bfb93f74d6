#!/usr/bin/python3
"""Every hit of motifs in a seeded alignment, found by Python regular expressions built from the IUPAC
nucleotide table of Biopython (python3-biopython from Debian), as the peer of the grid's motif search.
A motif letter matches every sequence letter whose bases it covers (U counts as T); N and, in protein
rows, X match anything. Motifs without "-" match residues with the gaps between them stepped over (the
regular expression runs on the row without gaps, a hit reported at the site of its first residue);
motifs with "-" match the row as it stands.
Run once: /usr/bin/python3 tests/data/alignment/make_grid_motif_hits.py > tests/data/alignment/grid_motif_hits.txt
Lines: "dna <0|1>" starts a set, "row <text>" gives its rows in order, "hit <motif> <row> <sites...>"."""
import random
import re

from Bio.Data.IUPACData import ambiguous_dna_values

BASES = {k: set(v) for k, v in ambiguous_dna_values.items() if k != "X"}
BASES["U"] = {"T"}


def letter_class(m, dna):
    if (dna and m == "N") or (not dna and m == "X"):
        return "."
    if not dna or m not in BASES:
        return re.escape(m)
    covered = sorted(t for t, b in BASES.items() if b <= BASES[m])
    return "[" + "".join(covered) + "]"


def hits(motif, row, dna):
    body = "".join(letter_class(m, dna) for m in motif)
    pattern = re.compile("(?=" + body + ")", re.DOTALL)
    text = row.upper()
    if "-" in motif:
        return [m.start() + 1 for m in pattern.finditer(text)]
    sites = [i + 1 for i, c in enumerate(text) if c != "-"]
    residues = "".join(c for c in text if c != "-")
    return [sites[m.start()] for m in pattern.finditer(residues)]


def rows(rng, alphabet, count, length):
    out = []
    for _ in range(count):
        n = length - rng.randint(0, length // 4)
        out.append("".join(rng.choice(alphabet) for _ in range(n)))
    return out


rng = random.Random(8922)
SETS = [
    (True, rows(rng, "ACGTACGTACGTacgtU-----RYNKMSW", 12, 300),
     ["ACG", "RYN", "TTT", "N-A", "GNNC", "A-C", "BDHV", "WS", "KM", "R--Y", "U", "NNNNN", "Y"]),
    (False, rows(rng, "ACDEFGHIKLMNPQRSTVWYX*----", 8, 250),
     ["AXA", "K", "XX-", "W-Y", "LXXL", "PQ"]),
]
for dna, alignment, motifs in SETS:
    print("dna", 1 if dna else 0)
    for r in alignment:
        print("row", r)
    for motif in motifs:
        for i, r in enumerate(alignment):
            print("hit", motif, i, *hits(motif, r, dna))
