#!/usr/bin/python3
"""Makes the Tajima test fixtures: alignments simulated with a fixed seed, DendroPy popgenstat's figures for
the gap-free ones; for those with N, DendroPy's pi (the mean over pairs of differences per site both hold)
beside a direct count of S and of D from that pi; and relative-rate cases whose P values come from R's
pchisq.  Run from this folder with /usr/bin/python3 (DendroPy from Debian) and Rscript
on the PATH; it rewrites neutrality.tsv, relative_rate.tsv and the *.fasta files."""
import random
import subprocess

from dendropy import DnaCharacterMatrix
from dendropy.calculate import popgenstat

rng = random.Random(20261216)


def mutate(seq, rate):
    return "".join(rng.choice("ACGT") if rng.random() < rate else c for c in seq)


def simulate(m, sites, rate):
    root = "".join(rng.choice("ACGT") for _ in range(sites))
    # a star of lineages that share a few ancestors, so that sites segregate at several frequencies
    ancestors = [mutate(root, rate) for _ in range(4)]
    return [mutate(ancestors[i % 4], rate) for i in range(m)]


def write_fasta(name, seqs):
    with open(name, "w") as f:
        for i, s in enumerate(seqs):
            f.write(">s%d\n%s\n" % (i + 1, s))


def direct(seqs, pi):
    """S by the pairwise rule (a pair differs at a site when neither holds N and the bases differ), D from pi."""
    m, sites = len(seqs), len(seqs[0])
    seg = 0
    for s in range(sites):
        if any(seqs[i][s] != "N" and seqs[j][s] != "N" and seqs[i][s] != seqs[j][s]
               for i in range(1, m) for j in range(i)):
            seg += 1
    a1 = sum(1.0 / i for i in range(1, m))
    a2 = sum(1.0 / (i * i) for i in range(1, m))
    b1 = (m + 1) / 3.0 / (m - 1)
    b2 = 2.0 * (m * m + m + 3) / 9 / m / (m - 1)
    e1 = (b1 * a1 - 1) / a1 / a1
    e2 = (b2 - (m + 2) / a1 / m + a2 / a1 / a1) / (a1 * a1 + a2)
    sd = (e1 * seg + e2 * seg * (seg - 1)) ** 0.5
    return seg, pi, (sites * pi - seg / a1) / sd


rows = ["file\tm\tsites\tS\tpi\tD\tsource"]
for m, sites, rate in [(10, 300, 0.03), (37, 250, 0.02), (200, 120, 0.01)]:
    seqs = simulate(m, sites, rate)
    name = "sim_%d.fasta" % m
    write_fasta(name, seqs)
    mat = DnaCharacterMatrix.get(path=name, schema="fasta")
    rows.append("%s\t%d\t%d\t%d\t%.17g\t%.17g\tdendropy" % (
        name, m, sites, popgenstat.num_segregating_sites(mat, ignore_uncertain=True),
        popgenstat.nucleotide_diversity(mat, ignore_uncertain=True),
        popgenstat.tajimas_d(mat, ignore_uncertain=True)))
for m, sites in [(12, 200), (25, 150)]:
    seqs = [list(s) for s in simulate(m, sites, 0.03)]
    for _ in range(sites // 4):
        seqs[rng.randrange(m)][rng.randrange(sites)] = "N"
    seqs = ["".join(s) for s in seqs]
    name = "sim_n_%d.fasta" % m
    write_fasta(name, seqs)
    mat = DnaCharacterMatrix.get(path=name, schema="fasta")
    # every pair shares sites here, so DendroPy's mean over all pairs is the mean over those sharing one
    seg, pi, d = direct(seqs, popgenstat.nucleotide_diversity(mat, ignore_uncertain=True))
    rows.append("%s\t%d\t%d\t%d\t%.17g\t%.17g\tdendropy pi, direct S and D" % (name, m, sites, seg, pi, d))
with open("neutrality.tsv", "w") as f:
    f.write("\n".join(rows) + "\n")

# Relative-rate cases: three sequences, the counts by a direct classification of each site (sites with N in
# any of the three left out), chi-square per change type and its P from R.
TS = {frozenset("AG"), frozenset("CT")}


def counts(a, b, c):
    k = dict.fromkeys(["iii", "ijk", "A", "B", "C", "tsA", "tsB", "tsC", "tvA", "tvB", "tvC"], 0)
    for x, y, z in zip(a, b, c):
        if "N" in (x, y, z):
            continue
        if x == y == z:
            k["iii"] += 1
            continue
        if y == z:
            who, mine = "A", x
        elif x == z:
            who, mine = "B", y
        elif x == y:
            who, mine = "C", x
        else:
            k["ijk"] += 1
            continue
        k[who] += 1
        k[("ts" if frozenset((mine, z)) in TS else "tv") + who] += 1
    return k


def chi(x, y):
    return 0.0 if x + y == 0 else (y - x) ** 2 / float(x + y)


cases = []
for sites, ra, rb in [(400, 0.05, 0.12), (300, 0.08, 0.08), (500, 0.02, 0.10)]:
    c = "".join(rng.choice("ACGT") for _ in range(sites))
    anc = mutate(c, 0.1)
    a, b = list(mutate(anc, ra)), list(mutate(anc, rb))
    for _ in range(sites // 20):
        rng.choice([a, b])[rng.randrange(sites)] = "N"
    cases.append(("".join(a), "".join(b), c))
lines = ["case\ttype\tiii\tijk\tA\tB\tC\ttsA\ttsB\ttsC\ttvA\ttvB\ttvC\tdf\tchisq\tp"]
with open("relative_rate.fasta", "w") as f:
    for i, (a, b, c) in enumerate(cases):
        f.write(">A%d\n%s\n>B%d\n%s\n>C%d\n%s\n" % (i, a, i, b, i, c))
for i, (a, b, c) in enumerate(cases):
    k = counts(a, b, c)
    for kind, parts in [("gdAll", [("B", "A")]), ("gdNucTsOnly", [("tsB", "tsA")]),
                        ("gdNucTvOnly", [("tvB", "tvA")]),
                        ("gdNucSeparateTsTv", [("tsB", "tsA"), ("tvB", "tvA")])]:
        x2 = sum(chi(k[p], k[q]) for p, q in parts)
        df = len(parts)
        p = subprocess.run(["Rscript", "-e", "cat(sprintf('%%.17g', pchisq(%.17g, %d, lower.tail=FALSE)))"
                            % (x2, df)], capture_output=True, text=True, check=True).stdout
        lines.append("%d\t%s\t%s\t%d\t%.17g\t%s" % (
            i, kind, "\t".join(str(k[n]) for n in
                               ["iii", "ijk", "A", "B", "C", "tsA", "tsB", "tsC", "tvA", "tvB", "tvC"]),
            df, x2, p))
with open("relative_rate.tsv", "w") as f:
    f.write("\n".join(lines) + "\n")
