#!/usr/bin/python3
"""Simulated tumours for the tumour-clone tests (fixed seed; the truth is written beside the outputs).

Clone tree: a founder clone below the normal genome, every clone edge carrying at least one new SNV (infinite
sites), so a clone's genotype is the set of SNVs on its path from the root.

Outputs (in the folder given, default: this script's folder):
  clones-truth.txt          clone name, parent, genotype (A/T per SNV)
  pure-reads.txt            plain layout (S:ref S:alt), one pure sample per clone: every genotype appears
  pure-reads-annotated.txt  the same counts, chr/posi/wild/mut annotated layout
  pure-reads-snvid.txt      the same counts, snvid/wild/mut layout
  mix-reads.txt             bulk samples mixed from known clone frequencies (binomial reads)
  mix-frequencies.txt       their clone frequencies (Tumor C1 .. Ck)
  mix-ccf.txt               their cancer-cell fractions per SNV (sample columns)
  mix-cnv.txt               copy numbers per SNV and sample
  mix-ecm.txt               ECM1 ECM2 ECPT per SNV
  small-reads.txt           3 pure samples x 10 SNVs at low coverage (own seed), plain layout
  cells.fas / cells-truth.fas / cells-truth.txt
                            40 single cells of 5 clones x 300 SNVs with 5 % false positives, 20 % false
                            negatives, 20 % missing calls; the truth and each cell's clone

  simulate.py --bench-reads SNVS SAMPLES FILE   a large plain read-count file for the benchmark
  simulate.py --bench-cells CELLS SITES FILE    single cells for the benchmark
"""
import os
import sys

import numpy as np


def clone_tree(rng, n_clones, n_snvs):
    """Parents (clone 0 is the founder, parent -1) and an SNV -> edge assignment, each edge at least one."""
    parents = [-1] + [int(rng.integers(0, k)) for k in range(1, n_clones)]
    edge_of = list(range(n_clones)) + [int(rng.integers(0, n_clones)) for _ in range(n_snvs - n_clones)]
    edge_of = rng.permutation(edge_of)
    genotypes = np.zeros((n_clones, n_snvs), dtype=np.int8)
    for c in range(n_clones):
        k = c
        while k >= 0:
            genotypes[c, edge_of == k] = 1
            k = parents[k]
    return parents, genotypes


def reads(rng, genotype_mix, coverage):
    """Binomial reads of a sample whose mutant fraction per SNV is genotype_mix (heterozygous: half)."""
    depth = rng.poisson(coverage, size=genotype_mix.shape) + 10
    alt = rng.binomial(depth, genotype_mix * 0.5)
    # A present SNV is seen at least once: the pure samples' presence pattern is the genotype.
    alt = np.where((genotype_mix > 0) & (alt == 0), 1, alt)
    return depth - alt, alt


def write_plain(path, names, ref, alt):
    with open(path, "w") as f:
        f.write("\t".join(f"{n}:ref\t{n}:alt" for n in names) + "\n")
        for i in range(ref.shape[1]):
            f.write("\t".join(f"{ref[s, i]}\t{alt[s, i]}" for s in range(len(names))) + "\n")


def write_annotated(path, names, ref, alt, rng):
    bases = "ACGT"
    with open(path, "w") as f:
        f.write("Chr\tPosi\tWild\tMut\t" + "\t".join(f"{n}:ref\t{n}:alt" for n in names) + "\n")
        for i in range(ref.shape[1]):
            w = int(rng.integers(0, 4))
            m = (w + 1 + int(rng.integers(0, 3))) % 4
            f.write(f"chr{1 + i % 22}\t{1000 + 137 * i}\t{bases[w]}\t{bases[m]}\t")
            f.write("\t".join(f"{ref[s, i]}\t{alt[s, i]}" for s in range(len(names))) + "\n")


def write_snvid(path, names, ref, alt):
    with open(path, "w") as f:
        f.write("snvid\twild\tmut\t" + "\t".join(f"{n}:ref\t{n}:alt" for n in names) + "\n")
        for i in range(ref.shape[1]):
            f.write(f"snv{i + 1}\tC\tT\t" + "\t".join(f"{ref[s, i]}\t{alt[s, i]}" for s in range(len(names))) + "\n")


def bulk(out, rng):
    n_clones, n_snvs = 5, 24
    parents, g = clone_tree(rng, n_clones, n_snvs)
    names = [f"C{c + 1}" for c in range(n_clones)]
    with open(os.path.join(out, "clones-truth.txt"), "w") as f:
        f.write("clone\tparent\tgenotype\n")
        for c in range(n_clones):
            parent = names[parents[c]] if parents[c] >= 0 else "Normal"
            f.write(f"{names[c]}\t{parent}\t{''.join('AT'[x] for x in g[c])}\n")
    samples = [f"S{c + 1}" for c in range(n_clones)]
    ref, alt = reads(rng, g.astype(float), 100)
    write_plain(os.path.join(out, "pure-reads.txt"), samples, ref, alt)
    write_annotated(os.path.join(out, "pure-reads-annotated.txt"), samples, ref, alt, rng)
    write_snvid(os.path.join(out, "pure-reads-snvid.txt"), samples, ref, alt)

    n_mix = 4
    freqs = rng.dirichlet(np.ones(n_clones), size=n_mix)
    mix = freqs @ g
    mref, malt = reads(rng, mix, 120)
    tumours = [f"T{t + 1}" for t in range(n_mix)]
    write_plain(os.path.join(out, "mix-reads.txt"), tumours, mref, malt)
    with open(os.path.join(out, "mix-frequencies.txt"), "w") as f:
        f.write("Tumor\t" + "\t".join(names) + "\n")
        for t in range(n_mix):
            f.write(tumours[t] + "\t" + "\t".join(f"{x:.5f}" for x in freqs[t]) + "\n")
    with open(os.path.join(out, "mix-ccf.txt"), "w") as f:
        f.write("\t".join(tumours) + "\n")
        for i in range(n_snvs):
            f.write("\t".join(f"{mix[t, i]:.4f}" for t in range(n_mix)) + "\n")
    with open(os.path.join(out, "mix-cnv.txt"), "w") as f:
        f.write("\t".join(tumours) + "\n")
        for i in range(n_snvs):
            f.write("\t".join(str(int(rng.choice([1, 2, 2, 2, 3]))) for _ in range(n_mix)) + "\n")
    with open(os.path.join(out, "mix-ecm.txt"), "w") as f:
        f.write("ECM1\tECM2\tECPT\n")
        for i in range(n_snvs):
            a, b = rng.uniform(0, 1, 2)
            f.write(f"{a:.4f}\t{b:.4f}\t{(a + b) / 2:.4f}\n")


def small(out):
    """Three pure clones over ten SNVs at low depth, drawn from their own seed so the other files stay."""
    rng = np.random.default_rng(20261218)
    _, g = clone_tree(rng, 3, 10)
    ref, alt = reads(rng, g.astype(float), 4)
    write_plain(os.path.join(out, "small-reads.txt"), ["S1", "S2", "S3"], ref, alt)


def cells(rng, n_cells, n_clones, n_sites, fp, fn, missing):
    parents, g = clone_tree(rng, n_clones, n_sites)
    of = np.array([c % n_clones for c in range(n_cells)])
    truth = g[of]
    obs = truth.copy()
    u = rng.uniform(size=truth.shape)
    obs[(truth == 0) & (u < fp)] = 1
    obs[(truth == 1) & (u < fn)] = 0
    obs = np.where(rng.uniform(size=truth.shape) < missing, 2, obs)
    return of, truth, obs


def write_fasta(path, names, rows):
    with open(path, "w") as f:
        for n, r in zip(names, rows):
            f.write(f">{n}\n{''.join('AT?'[x] for x in r)}\n")


def single_cells(out, rng):
    of, truth, obs = cells(rng, 40, 5, 300, 0.05, 0.20, 0.20)
    names = [f"cell{c + 1}" for c in range(len(of))]
    write_fasta(os.path.join(out, "cells.fas"), names, obs)
    write_fasta(os.path.join(out, "cells-truth.fas"), names, truth)
    with open(os.path.join(out, "cells-truth.txt"), "w") as f:
        f.write("cell\tclone\n")
        for n, c in zip(names, of):
            f.write(f"{n}\tclone{c + 1}\n")


def main(argv):
    rng = np.random.default_rng(20261217)
    if len(argv) == 5 and argv[1] == "--bench-reads":
        n_snvs, n_samples = int(argv[2]), int(argv[3])
        ref = rng.poisson(80, size=(n_samples, n_snvs))
        alt = rng.binomial(ref, 0.3)
        write_plain(argv[4], [f"S{s + 1}" for s in range(n_samples)], ref - alt, alt)
        return
    if len(argv) == 5 and argv[1] == "--bench-cells":
        of, _, obs = cells(rng, int(argv[2]), 8, int(argv[3]), 0.05, 0.20, 0.20)
        write_fasta(argv[4], [f"cell{c + 1}" for c in range(len(of))], obs)
        return
    out = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    bulk(out, rng)
    single_cells(out, rng)
    small(out)


if __name__ == "__main__":
    main(sys.argv)
