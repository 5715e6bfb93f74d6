#!/usr/bin/python3
"""A gappy simulated DNA alignment and IQ-TREE 2's fixed-topology fits of invariant-site models on it.

Writes, beside this script:
  gaps16.phy, gaps16.nwk  16 taxa x 800 sites simulated under HKY+G+I (Python's random, seed 20250311) on a
                          random unrooted tree; half the taxa are partial sequences missing their first
                          250-350 sites, every taxon has a few gap blocks, about 2 % of the characters are N or ?;
                          no column is without an unambiguous base
  fits.tsv                per model: IQ-TREE's log likelihood, p-inv, gamma shape, its count of constant
                          sites, and the command

IQ-TREE 2 (Debian's `iqtree`, binary iqtree2) fits branch lengths and model parameters on the fixed topology
(-te), to 1e-4 in the log likelihood (-me; its default of 0.01 stops a +G+I fit 0.02 short along the flat
ridge of shape and proportion). The frequencies of the +F models are given explicitly: those the engine
counts, over the sites that pass its coverage cut-off (the cut-off that keeps the most covered characters
while keeping at least half the sites, ties to the larger). They are stored in fits.tsv so that the test can
check that the engine counts the same.

Run: /usr/bin/python3 tests/data/mlgaps/make_fixture.py
"""
import math
import os
import random
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "gaps16"
TAXA, SITES = 16, 800
KAPPA, ALPHA, PINV = 3.0, 0.7, 0.4
FREQ = {"A": 0.32, "C": 0.18, "G": 0.21, "T": 0.29}


def random_tree(rng, n):
    clades = ["t%02d:%.6f" % (i + 1, rng.uniform(0.02, 0.25)) for i in range(n)]
    while len(clades) > 3:
        a, b = rng.sample(range(len(clades)), 2)
        joined = "(%s,%s):%.6f" % (clades[a], clades[b], rng.uniform(0.02, 0.25))
        clades = [c for i, c in enumerate(clades) if i not in (a, b)] + [joined]
    return "(%s,%s,%s);" % tuple(clades)


def parse_newick(text):
    """(children, length, name) nodes of a Newick text."""
    pos = 0

    def node():
        nonlocal pos
        children = []
        if text[pos] == "(":
            pos += 1
            while True:
                children.append(node())
                pos += 1  # "," or ")"
                if text[pos - 1] == ")":
                    break
        name = re.match(r"[^:,();]*", text[pos:]).group(0)
        pos += len(name)
        length = 0.0
        if pos < len(text) and text[pos] == ":":
            m = re.match(r":([0-9.eE+-]+)", text[pos:])
            length = float(m.group(1))
            pos += len(m.group(0))
        return (children, length, name)

    return node()


def hky_matrix(d):
    """HKY transition probabilities over d expected substitutions (rows and columns A, C, G, T)."""
    pi = [FREQ[s] for s in "ACGT"]
    purine = [True, False, True, False]
    pr, py = pi[0] + pi[2], pi[1] + pi[3]
    x = d / (2 * (KAPPA * (pi[0] * pi[2] + pi[1] * pi[3]) + pr * py))
    e, er, ey = math.exp(-x), math.exp(-x * (KAPPA * pr + py)), math.exp(-x * (KAPPA * py + pr))
    p = [[0.0] * 4 for _ in range(4)]
    for i in range(4):
        for j in range(4):
            if i == j:
                continue
            if purine[i] != purine[j]:
                p[i][j] = pi[j] * (1 - e)
            elif purine[i]:
                p[i][j] = pi[j] / pr * (pr + py * e - er)
            else:
                p[i][j] = pi[j] / py * (py + pr * e - ey)
        p[i][i] = 1 - sum(p[i])
    return p


def draw(rng, weights):
    u, acc = rng.random(), 0.0
    for i, w in enumerate(weights):
        acc += w
        if u < acc:
            return i
    return len(weights) - 1


def simulate(rng, tree):
    rates = [0.0 if rng.random() < PINV else rng.gammavariate(ALPHA, 1 / ALPHA) / (1 - PINV) for _ in range(SITES)]
    root = [draw(rng, [FREQ[s] for s in "ACGT"]) for _ in range(SITES)]
    out = {}

    def walk(node, seq):
        children, _, name = node
        if not children:
            out[name] = ["ACGT"[x] for x in seq]
            return
        for child in children:
            walk(child, [draw(rng, hky_matrix(child[1] * rates[k])[seq[k]]) for k in range(SITES)])

    walk(tree, root)
    return out


def add_gaps(rng, seqs):
    names = sorted(seqs)
    # Half the taxa are partial sequences that begin late, so the first sites are covered by few taxa.
    for name in rng.sample(names, 8):
        for k in range(rng.randint(250, 350)):
            seqs[name][k] = "-"
    for name in names:
        for _ in range(rng.randint(1, 4)):
            start, length = rng.randrange(0, SITES), rng.randint(3, 30)
            for k in range(start, min(SITES, start + length)):
                seqs[name][k] = "-"
        for k in range(SITES):
            if rng.random() < 0.02:
                seqs[name][k] = rng.choice("N?")
    # A column without any base would be treated differently by the two programs; give it one back.
    for k in range(SITES):
        if not any(seqs[n][k] in "ACGT" for n in names):
            seqs[names[0]][k] = "A"


def engine_frequencies(seqs):
    """Base frequencies over the sites that pass the engine's coverage cut-off, order A, C, G, T."""
    names = sorted(seqs)
    coverage = [sum(seqs[n][k] in "ACGT" for n in names) for k in range(SITES)]
    best, cut = 0, 0
    for c in range(1, len(names) + 1):
        g = sum(x >= c for x in coverage)
        if 2 * g < SITES:
            break
        if c * g >= best:
            best, cut = c * g, c
    counts = {b: 0 for b in "ACGT"}
    for k in range(SITES):
        if coverage[k] >= cut:
            for n in names:
                if seqs[n][k] in counts:
                    counts[seqs[n][k]] += 1
    total = sum(counts.values())
    return cut, [counts[b] / total for b in "ACGT"]


def run_iqtree(model):
    work = tempfile.mkdtemp()
    try:
        for ext in ("phy", "nwk"):
            shutil.copy(os.path.join(HERE, NAME + "." + ext), work)
        cmd = ["iqtree2", "-s", NAME + ".phy", "-te", NAME + ".nwk", "-m", model, "-nt", "1", "-seed", "1",
               "-redo", "-quiet", "-me", "0.0001", "-pre", "fit"]
        subprocess.run(cmd, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "fit.iqtree")) as f:
            text = f.read()

        def num(pattern):
            m = re.search(pattern, text)
            return m.group(1) if m else "NA"

        return (num(r"Log-likelihood of the tree: (-?[0-9.]+)"), num(r"Proportion of invariable sites: ([0-9.]+)"),
                num(r"Gamma shape alpha: ([0-9.]+)"), num(r"Number of constant sites: ([0-9]+)"), " ".join(cmd))
    finally:
        shutil.rmtree(work)


def main():
    rng = random.Random(20250311)
    newick = random_tree(rng, TAXA)
    seqs = simulate(rng, parse_newick(newick.rstrip(";")))
    add_gaps(rng, seqs)
    with open(os.path.join(HERE, NAME + ".nwk"), "w") as f:
        f.write(newick + "\n")
    with open(os.path.join(HERE, NAME + ".phy"), "w") as f:
        f.write("%d %d\n" % (TAXA, SITES))
        for name in sorted(seqs):
            f.write("%s  %s\n" % (name, "".join(seqs[name])))
    cut, freq = engine_frequencies(seqs)
    fixed = "{%.10f,%.10f,%.10f,%.10f}" % tuple(freq)
    models = [("JC+I", "JC+I"), ("K2+I", "K2P+I"), ("HKY+I", "HKY+F" + fixed + "+I"),
              ("GTR+I", "GTR+F" + fixed + "+I"), ("HKY+G+I", "HKY+F" + fixed + "+I+G4")]
    with open(os.path.join(HERE, "fits.tsv"), "w") as f:
        f.write("# coverage cut-off %d; frequencies A C G T %s\n" % (cut, " ".join("%.10f" % x for x in freq)))
        f.write("model\tlnL\tpinv\talpha\tconstant_sites\tcommand\n")
        for name, model in models:
            f.write("%s\t%s\n" % (name, "\t".join(run_iqtree(model))))


if __name__ == "__main__":
    main()
