#!/usr/bin/python3
"""A gappy alignment on which every analysis that fits one model on one tree must reach the same optimum, and
IQ-TREE 2's fit of that model on that tree.

Writes, beside this script:
  gappy20.phy   20 taxa x 1,000 sites simulated under TN93 with gamma site rates (numpy, seed 20250117);
                7 % of the characters are gaps (runs inside the sequences and ragged ends), 653 sites hold one
  gappy20.nwk   the unrooted tree it was simulated on
  gappy20.iqtree.tsv  per model: IQ-TREE 2's log likelihood of the fixed tree with branch lengths and model
                parameters fitted, and the command (Debian's iqtree 2.0.7, binary iqtree2)

The program counts base frequencies only over the sites that at least the coverage cut-off of sequences cover
(the cut-off that keeps the most characters while keeping half the sites: 17 of 20 here, 901 sites), so the
peer gets those frequencies (computed below) as fixed +F{...}. With its own counts over every site IQ-TREE
gives -9737.9264 (TN+F) and -9332.4937 (TN+F+G4), 0.13 and 0.64 above: another model, not another optimum.

Run once: /usr/bin/python3 tests/data/mlclock/make_gappy20.py
"""
import os
import re
import shutil
import subprocess
import tempfile

import numpy as np
from scipy.linalg import expm

HERE = os.path.dirname(os.path.abspath(__file__))
STATES = "ACGT"
FREQ = np.array([0.32, 0.18, 0.24, 0.26])
KAPPA_R, KAPPA_Y = 5.0, 2.5  # A<->G and C<->T over transversions
ALPHA = 0.7
TAXA, SITES = 20, 1000


def rate_matrix():
    q = np.zeros((4, 4))
    for i in range(4):
        for j in range(4):
            if i == j:
                continue
            k = 1.0
            if {STATES[i], STATES[j]} == {"A", "G"}:
                k = KAPPA_R
            elif {STATES[i], STATES[j]} == {"C", "T"}:
                k = KAPPA_Y
            q[i, j] = k * FREQ[j]
        q[i, i] = -q[i].sum()
    return q / -(FREQ * np.diag(q)).sum()


def random_tree(rng):
    """Random joining of the leaves into an unrooted tree; each node is (children, length, name)."""
    nodes = [([], rng.uniform(0.02, 0.18), "s%02d" % (i + 1)) for i in range(TAXA)]
    while len(nodes) > 3:
        a, b = sorted(rng.choice(len(nodes), 2, replace=False))
        joined = ([nodes[a], nodes[b]], rng.uniform(0.01, 0.08), "")
        nodes = [v for i, v in enumerate(nodes) if i not in (a, b)] + [joined]
    return (nodes, 0.0, "")


def newick(v, top=True):
    children, length, name = v
    text = "(" + ",".join(newick(c, False) for c in children) + ")" if children else name
    return text + ";" if top else "%s:%.6f" % (text, length)


def simulate(rng, tree, q):
    rates = rng.gamma(ALPHA, 1.0 / ALPHA, SITES)
    out = {}

    def walk(v, seq):
        children, _, name = v
        if not children:
            out[name] = seq
            return
        for c in children:
            child = np.empty(SITES, dtype=int)
            for k in range(SITES):
                p = expm(q * c[1] * rates[k])[seq[k]]
                child[k] = rng.choice(4, p=p / p.sum())
            walk(c, child)

    walk(tree, rng.choice(4, SITES, p=FREQ))
    return out


def add_gaps(rng, seqs):
    text = {}
    for name in sorted(seqs):
        chars = [STATES[x] for x in seqs[name]]
        for _ in range(rng.integers(2, 7)):
            start, length = rng.integers(0, SITES), rng.integers(1, 31)
            chars[start:start + length] = ["-"] * len(chars[start:start + length])
        if rng.random() < 0.3:
            cut = rng.integers(5, 60)
            chars[:cut] = ["-"] * cut
        if rng.random() < 0.3:
            cut = rng.integers(5, 60)
            chars[SITES - cut:] = ["-"] * cut
        text[name] = "".join(chars)
    return text


def covered_frequencies(seqs):
    """Frequencies of A, C, G, T over the sites covered by at least the coverage cut-off of sequences."""
    rows = list(seqs.values())
    cover = [sum(r[k] in STATES for r in rows) for k in range(SITES)]
    best, cutoff = 0, 0
    for c in range(1, len(rows) + 1):
        kept = sum(x >= c for x in cover)
        if 2 * kept < SITES:
            break
        if c * kept >= best:
            best, cutoff = c * kept, c
    counts = np.zeros(4)
    for k in range(SITES):
        if cover[k] >= cutoff:
            for r in rows:
                if r[k] in STATES:
                    counts[STATES.index(r[k])] += 1
    return counts / counts.sum()


def run_iqtree(model):
    work = tempfile.mkdtemp()
    try:
        for f in ("gappy20.phy", "gappy20.nwk"):
            shutil.copy(os.path.join(HERE, f), work)
        cmd = ["iqtree2", "-s", "gappy20.phy", "-te", "gappy20.nwk", "-m", model, "-nt", "1", "-seed", "1",
               "-redo", "-quiet", "-pre", "fit"]
        subprocess.run(cmd, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "fit.iqtree")) as f:
            m = re.search(r"Log-likelihood of the tree: (-?[0-9.]+)", f.read())
        return m.group(1), " ".join(cmd)
    finally:
        shutil.rmtree(work)


def main():
    rng = np.random.default_rng(20250117)
    tree = random_tree(rng)
    seqs = add_gaps(rng, simulate(rng, tree, rate_matrix()))
    with open(os.path.join(HERE, "gappy20.nwk"), "w") as f:
        f.write(newick(tree) + "\n")
    with open(os.path.join(HERE, "gappy20.phy"), "w") as f:
        f.write("%d %d\n" % (TAXA, SITES))
        for name in sorted(seqs):
            f.write("%s  %s\n" % (name, seqs[name]))
    with open(os.path.join(HERE, "gappy20.iqtree.tsv"), "w") as f:
        f.write("model\tlnL\tcommand\n")
        freq = "+F{%s}" % ",".join("%.6f" % x for x in covered_frequencies(seqs))
        for ours, peer in (("TN93", "TN" + freq), ("TN93+G", "TN" + freq + "+G4")):
            lnl, cmd = run_iqtree(peer)
            f.write("%s\t%s\t%s\n" % (ours, lnl, cmd))


if __name__ == "__main__":
    main()
