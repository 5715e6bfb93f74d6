#!/usr/bin/python3
"""Simulates the composition fixture (fixed seed): 6 sequences of 45 sites, sites 1-30 a coding gene
"cds" (gene "g1"), sites 31-45 outside any domain, with a few gaps and ambiguous bases; then computes
independently the nucleotide pair frequencies (identical pairs, transitions, transversions, the 16
directional kinds) and codon usage with RSCU under the standard code. R ape's base.freq gives the
composition (make_composition_fixture.R). The *_all_coding.txt files read the
whole file as one coding region, as the menu commands do with the FASTA file opened as coding data.
Run once: ./make_composition_fixture.py && Rscript make_composition_fixture.R"""
import random

random.seed(4242)
N, L, CODING = 6, 45, 30
base = [random.choice("ACGT") for _ in range(L)]
seqs = []
for t in range(N):
    s = list(base)
    for i in range(L):
        if random.random() < 0.25:
            s[i] = random.choice("ACGT")
        if random.random() < 0.03:
            s[i] = random.choice("-NR")
    seqs.append("".join(s))
names = ["Taxon_%d" % (t + 1) for t in range(N)]
with open("composition.fasta", "w") as f:
    for n, s in zip(names, seqs):
        f.write(">%s\n%s\n" % (n, s))

IDX = {"T": 0, "U": 0, "C": 1, "A": 2, "G": 3}
LET = "TCAG"
def pairs(sites):
    a = [[0.0] * 4 for _ in range(4)]
    for s in sites:
        for j in range(1, N):
            for i in range(j):
                x, y = seqs[j][s], seqs[i][s]
                if x in IDX and y in IDX:
                    a[IDX[x]][IDX[y]] += 1
    scale = 2.0 / N / (N - 1)
    return [[v * scale for v in r] for r in a]

def summary(a):
    ii = sum(a[k][k] for k in range(4))
    si = a[0][1] + a[1][0] + a[2][3] + a[3][2]
    sv = sum(a[x][y] for x in range(4) for y in range(4) if x != y) - si
    return ii, si, sv

def write_pairs(path, coding):
    groups = [("1. Avg", range(0, coding)), ("    . 1st", range(0, coding, 3)),
              ("    . 2nd", range(1, coding, 3)), ("    . 3rd", range(2, coding, 3))]
    if coding < L:
        groups.append(("2. Avg", range(coding, L)))
    with open(path, "w") as f:
        f.write("# label ii si sv then the 16 directional kinds TT TC TA TG CT ... GG (unrounded averages)\n")
        for label, sites in groups:
            a = pairs(list(sites))
            ii, si, sv = summary(a)
            f.write("%s\t%.10f %.10f %.10f %s\n" % (label, ii, si, sv,
                                                     " ".join("%.10f" % a[x][y] for x in range(4) for y in range(4))))

CODE = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
def codon_index(c):
    if any(b not in IDX for b in c):
        return None
    return 16 * IDX[c[0]] + 4 * IDX[c[1]] + IDX[c[2]]
def write_codons(path, coding):
    counts = [0.0] * 64
    for s in seqs:
        for k in range(0, coding, 3):
            i = codon_index(s[k:k + 3])
            if i is not None:
                counts[i] += 1
    avg = [c / N for c in counts]
    rscu = []
    for i in range(64):
        fam = [j for j in range(64) if CODE[j] == CODE[i]]
        total = sum(avg[j] for j in fam)
        rscu.append(avg[i] / (total / len(fam)) if total > 0 else 0.0)
    with open(path, "w") as f:
        f.write("# codon (U C A G letters) average-per-sequence RSCU\n")
        for i in range(64):
            name = "".join("UCAG"[(i >> sh) & 3] for sh in (4, 2, 0))
            f.write("%s\t%.10f\t%.10f\n" % (name, avg[i], rscu[i]))

# The gene "cds" of sites 1-30, and the whole file read as one coding region (a FASTA file opened as coding
# data from the menu: 15 codons).
write_pairs("pair_freqs_expected.txt", CODING)
write_codons("codon_usage_expected.txt", CODING)
write_pairs("pair_freqs_all_coding.txt", L)
write_codons("codon_usage_all_coding.txt", L)
