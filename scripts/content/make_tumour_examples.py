#!/usr/bin/python3
"""Writes the example files of the tumour-clone module and the SCF trace example (resources/Private/Examples).
Everything is simulated here with fixed seeds, so a rerun gives the same bytes.

Tumour (Examples/Ostrivane):
  Tumour_Read_Counts.txt   six regions of one simulated tumour, annotated layout (Chr Posi Wild Mut, then
                           R:ref R:alt per region), one row per SNV
  Tumour_Copy_Numbers.txt  the tumour copy number of every SNV in every region, same rows and regions
  Tumour_Truth.txt         the clones behind them: parent, SNVs, and each region's purity and clone weights

The clone tree has a founder below the normal genome and every clone edge carries new SNVs (infinite sites).
A region is normal cells plus a weighted mix of one to three clones. The expected mutant-read fraction of an
SNV is purity x (weight of the clones carrying it) / (purity x tumour copy number + 2 x (1 - purity)): one
mutant copy in a diploid normal background; reads are binomial on a depth near 100.

Trace (Examples/SCF01.scf): a chromatogram of 260 simulated bases, one Gaussian peak per base on its own
channel with baseline noise and fading signal, written as SCF 3.00 (samples as second differences,
big-endian), with the first 12 and the last 20 bases masked as a base caller marks its low-quality ends.

Run from the repository root: /usr/bin/python3 scripts/content/make_tumour_examples.py
"""
import math
import os
import random
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Private", "Examples")
TUMOUR = os.path.join(ROOT, "Ostrivane")

N_SNVS = 48
N_REGIONS = 6


def clone_tree(rng):
    """Founder C1 and five more clones, each below an earlier one; SNV blocks along the edges."""
    parents = {"C1": None}
    for k in range(2, 7):
        parents["C%d" % k] = "C%d" % rng.randint(1, k - 1)
    # Every clone gets at least four SNVs of its own, the rest are spread over the clones.
    own = {c: 4 for c in parents}
    for _ in range(N_SNVS - 4 * len(parents)):
        own[rng.choice(sorted(parents))] += 1
    snvs, start = {}, 0
    for c in sorted(parents, key=lambda n: int(n[1:])):
        snvs[c] = list(range(start, start + own[c]))
        start += own[c]
    genotype = {}
    for c in sorted(parents, key=lambda n: int(n[1:])):
        carried = set(snvs[c])
        p = parents[c]
        while p:
            carried |= set(snvs[p])
            p = parents[p]
        genotype[c] = carried
    return parents, snvs, genotype


def binomial(rng, n, p):
    return sum(1 for _ in range(n) if rng.random() < p)


def tumour(rng):
    parents, snvs, genotype = clone_tree(rng)
    clones = sorted(parents, key=lambda n: int(n[1:]))
    # The first regions hold one leaf clone each, so that every branch shows in some region; the others mix.
    leaves = [c for c in clones if c not in parents.values()]
    regions = []
    for r in range(N_REGIONS):
        picked = [leaves[r]] if r < len(leaves) and r < N_REGIONS - 2 else rng.sample(clones, rng.randint(2, 3))
        weights = [rng.gammavariate(2.0, 1.0) for _ in picked]
        total = sum(weights)
        regions.append(("R%d" % (r + 1), round(rng.uniform(0.55, 0.9), 2),
                        {c: w / total for c, w in zip(picked, weights)}))
    # Copy-number segments: most SNVs diploid, a gained and a lost stretch in some regions.
    cn = [[2] * N_REGIONS for _ in range(N_SNVS)]
    for _ in range(4):
        first = rng.randrange(N_SNVS - 6)
        value = rng.choice([1, 3, 4])
        for region in rng.sample(range(N_REGIONS), rng.randint(1, 3)):
            for s in range(first, first + rng.randint(3, 6)):
                cn[s][region] = value
    counts = []
    for s in range(N_SNVS):
        row = []
        for ri, (_, purity, mix) in enumerate(regions):
            carried = sum(w for c, w in mix.items() if s in genotype[c])
            vaf = purity * carried / (purity * cn[s][ri] + 2 * (1 - purity))
            depth = max(20, int(round(rng.gauss(100, 18))))
            alt = binomial(rng, depth, min(vaf, 1.0))
            row.append((depth - alt, alt))
        counts.append(row)
    return parents, snvs, regions, cn, counts


def write_tumour():
    rng = random.Random(20190613)
    parents, snvs, regions, cn, counts = tumour(rng)
    os.makedirs(TUMOUR, exist_ok=True)
    names = [r[0] for r in regions]
    # Sorted positions on a few chromosomes; wild and mutant bases differ.
    sites = sorted((rng.randint(1, 22), rng.randint(10000, 240000000)) for _ in range(N_SNVS))
    with open(os.path.join(TUMOUR, "Tumour_Read_Counts.txt"), "w", newline="\n") as f:
        f.write("\t".join(["Chr", "Posi", "Wild", "Mut"] + [h for n in names for h in (n + ":ref", n + ":alt")]) + "\n")
        for (chrom, pos), row in zip(sites, counts):
            wild = rng.choice("ACGT")
            mut = rng.choice([b for b in "ACGT" if b != wild])
            cells = ["chr%d" % chrom, str(pos), wild, mut] + [str(v) for pair in row for v in pair]
            f.write("\t".join(cells) + "\n")
    with open(os.path.join(TUMOUR, "Tumour_Copy_Numbers.txt"), "w", newline="\n") as f:
        f.write("\t".join(names) + "\n")
        for row in cn:
            f.write("\t".join(str(v) for v in row) + "\n")
    with open(os.path.join(TUMOUR, "Tumour_Truth.txt"), "w", newline="\n") as f:
        f.write("Simulated tumour behind Tumour_Read_Counts.txt and Tumour_Copy_Numbers.txt "
                "(scripts/content/make_tumour_examples.py, seed 20190613).\n\n")
        f.write("Clone\tParent\tSNV rows (1-based)\n")
        for c in sorted(parents, key=lambda n: int(n[1:])):
            f.write("%s\t%s\t%s\n" % (c, parents[c] or "Normal", ",".join(str(s + 1) for s in snvs[c])))
        f.write("\nRegion\tPurity\tClone weights\n")
        for name, purity, mix in regions:
            f.write("%s\t%.2f\t%s\n" % (name, purity, ", ".join("%s %.3f" % (c, w) for c, w in sorted(mix.items()))))


def write_scf():
    rng = random.Random(7311)
    n_bases, spacing, first = 260, 12, 20
    bases = "".join(rng.choice("ACGT") for _ in range(n_bases))
    n_points = first + n_bases * spacing + 20
    channels = {b: [rng.uniform(0, 25) for _ in range(n_points)] for b in "ACGT"}
    peaks = []
    for i, base in enumerate(bases):
        centre = first + i * spacing + rng.randint(-2, 2)
        peaks.append(centre)
        # Signal fades along the read and is weak at its very start.
        height = rng.uniform(700, 1400) * math.exp(-i / 400.0) * min(1.0, 0.3 + i / 15.0)
        sigma = 2.4 + i / 200.0
        for x in range(max(0, centre - 10), min(n_points, centre + 11)):
            channels[base][x] += height * math.exp(-((x - centre) ** 2) / (2 * sigma * sigma))
    samples = {b: [min(65535, int(v)) for v in channels[b]] for b in "ACGT"}
    left_clip, right_clip = 12, n_bases - 19
    header = b".scf" + struct.pack(">IIIIIIII", n_points, 128, n_bases, left_clip, right_clip,
                                   128 + 8 * n_points, 0, 128 + 8 * n_points + 12 * n_bases)
    header += b"3.00" + struct.pack(">IIII", 2, 4, 0, 0) + bytes(72)
    body = b""
    for b in "ACGT":
        values = samples[b]
        for _ in range(2):  # second differences, in wrapping 16-bit arithmetic
            values = [(values[i] - (values[i - 1] if i else 0)) & 0xFFFF for i in range(len(values))]
        body += struct.pack(">%dH" % len(values), *values)
    body += struct.pack(">%dI" % n_bases, *peaks)
    body += bytes(4 * n_bases) + bases.encode() + bytes(3 * n_bases)
    with open(os.path.join(ROOT, "SCF01.scf"), "wb") as f:
        f.write(header + body)
    return bases, peaks, left_clip, right_clip


if __name__ == "__main__":
    write_tumour()
    write_scf()
