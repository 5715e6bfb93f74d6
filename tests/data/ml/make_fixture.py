#!/usr/bin/python3
"""Simulated alignments for the likelihood-tree tests, and the log likelihoods two peers give them.

Writes, beside this script:
  sim12.phy, sim12.nwk      12 taxa x 600 sites simulated under HKY+G (seed 20240612), unrooted tree
  sim12amb.phy              the same with about 3 % of the characters replaced by gaps, N, ?, R, Y, W, K
  sim1000.phy, sim1000.nwk  1,000 taxa x 100 sites (seed 20240613); its sites are far below 1e-300
  peers.tsv                 alignment, model, peer, log likelihood, and the peer's command

Peers (Debian packages): IQ-TREE 2 (`iqtree`, binary iqtree2) with fixed branch lengths (-te ... -blfix) and
fixed model parameters and frequencies, and PAML's baseml (`paml`) with fix_blength = 2 and fixed kappa and
alpha. baseml takes the base frequencies from the data, so it runs on alignments without ambiguous characters
under the observed frequencies. Gamma models use the mean rate of each of 4 categories in both peers.

Run: /usr/bin/python3 tests/data/ml/make_fixture.py
"""
import math
import os
import random
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Model parameters of the fixtures (frequencies in the order A, C, G, T).
KAPPA = 3.2
ALPHA = 0.65
PINV = 0.18
FREQ = {"A": 0.31, "C": 0.19, "G": 0.22, "T": 0.28}


def random_tree(rng, n, prefix, lo, hi):
    """An unrooted tree of n taxa by random joining; branch lengths uniform in [lo, hi], 6 decimals."""
    width = len(str(n))
    clades = ["%s%0*d:%.6f" % (prefix, width, i + 1, rng.uniform(lo, hi)) for i in range(n)]
    while len(clades) > 3:
        a, b = rng.sample(range(len(clades)), 2)
        joined = "(%s,%s):%.6f" % (clades[a], clades[b], rng.uniform(lo, hi))
        clades = [c for i, c in enumerate(clades) if i not in (a, b)] + [joined]
    return "(%s,%s,%s);" % tuple(clades)


def parse_newick(text):
    """(children, length, name) nodes of a Newick text; returns the root."""
    pos = 0

    def node():
        nonlocal pos
        children = []
        if text[pos] == "(":
            pos += 1
            while True:
                children.append(node())
                if text[pos] == ",":
                    pos += 1
                    continue
                pos += 1  # ")"
                break
        m = re.match(r"[^:,();]*", text[pos:])
        name = m.group(0)
        pos += len(name)
        length = 0.0
        if pos < len(text) and text[pos] == ":":
            m = re.match(r":([0-9.eE+-]+)", text[pos:])
            length = float(m.group(1))
            pos += len(m.group(0))
        return (children, length, name)

    return node()


def hky_matrix(d):
    """Transition probabilities over d expected substitutions per site (HKY, rows and columns ACGT)."""
    states = "ACGT"
    pi = [FREQ[s] for s in states]
    purine = [True, False, True, False]
    pr, py = pi[0] + pi[2], pi[1] + pi[3]
    s = KAPPA * (pi[0] * pi[2] + pi[1] * pi[3]) + pr * py
    x = d / (2 * s)
    e = math.exp(-x)
    er = math.exp(-x * (KAPPA * pr + py))
    ey = math.exp(-x * (KAPPA * py + pr))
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


def simulate(rng, tree, sites):
    """Sequences by taxon name: HKY along the branches, a gamma rate per site, a share of invariant sites."""
    states = "ACGT"
    rates = [0.0 if rng.random() < PINV else rng.gammavariate(ALPHA, 1.0 / ALPHA) / (1 - PINV) for _ in range(sites)]
    root = [draw(rng, [FREQ[s] for s in states]) for _ in range(sites)]
    out = {}

    def walk(node, seq):
        children, _, name = node
        if not children:
            out[name] = "".join(states[x] for x in seq)
            return
        for child in children:
            d = child[1]
            child_seq = [draw(rng, hky_matrix(d * rates[k])[seq[k]]) for k in range(sites)]
            walk(child, child_seq)

    walk(tree, root)
    return out


def write_phylip(path, seqs):
    with open(path, "w") as f:
        f.write("%d %d\n" % (len(seqs), len(next(iter(seqs.values())))))
        for name in sorted(seqs):
            f.write("%s  %s\n" % (name, seqs[name]))


def blur(rng, seqs, share):
    out = {}
    for name, s in seqs.items():
        chars = list(s)
        for k in range(len(chars)):
            if rng.random() < share:
                chars[k] = rng.choice("-N?RYWK")
        out[name] = "".join(chars)
    return out


def make_data(name, seed, n, sites, lo, hi):
    rng = random.Random(seed)
    newick = random_tree(rng, n, "t", lo, hi)
    with open(os.path.join(HERE, name + ".nwk"), "w") as f:
        f.write(newick + "\n")
    seqs = simulate(rng, parse_newick(newick.rstrip(";")), sites)
    write_phylip(os.path.join(HERE, name + ".phy"), seqs)
    return rng, seqs


def iqtree_model(model, gamma, invar):
    if model == "JC":
        m = "JC"
    elif model == "K2":
        m = "K2P{%g}" % KAPPA
    else:
        m = "HKY{%g}+F{%g,%g,%g,%g}" % (KAPPA, FREQ["A"], FREQ["C"], FREQ["G"], FREQ["T"])
    if invar:
        m += "+I{%g}" % PINV
    if gamma:
        m += "+G4{%g}" % ALPHA
    return m


def run_iqtree(aln, tree, model):
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(HERE, aln), work)
        shutil.copy(os.path.join(HERE, tree), work)
        cmd = ["iqtree2", "-s", aln, "-te", tree, "-m", model, "-blfix", "-nt", "1", "-seed", "1", "-redo", "-quiet"]
        subprocess.run(cmd, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(work, aln + ".iqtree")) as f:
            m = re.search(r"Log-likelihood of the tree: (-?[0-9.]+)", f.read())
        return float(m.group(1)), " ".join(cmd)
    finally:
        shutil.rmtree(work)


def run_baseml(aln, tree, model, gamma):
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(HERE, aln), work)
        shutil.copy(os.path.join(HERE, tree), work)
        code = {"JC": 0, "K2": 1, "HKY": 4}[model]
        ctl = "\n".join([
            "seqfile = " + aln, "treefile = " + tree, "outfile = out.txt", "noisy = 0", "verbose = 0",
            "runmode = 0", "model = %d" % code, "Mgene = 0", "fix_kappa = 1", "kappa = %g" % KAPPA,
            "fix_alpha = 1", "alpha = %g" % (ALPHA if gamma else 0), "Malpha = 0", "ncatG = 4",
            "fix_rho = 1", "rho = 0", "nparK = 0", "clock = 0", "nhomo = 0", "getSE = 0",
            "RateAncestor = 0", "Small_Diff = 1e-7", "cleandata = 0", "method = 0", "fix_blength = 2", ""])
        with open(os.path.join(work, "baseml.ctl"), "w") as f:
            f.write(ctl)
        subprocess.run(["baseml", "baseml.ctl"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(os.path.join(work, "out.txt")) as f:
            m = re.search(r"lnL\(ntime:\s*\d+\s+np:\s*\d+\):\s*(-?[0-9.]+)", f.read())
        cmd = "baseml baseml.ctl  # " + " ".join(l for l in ctl.split("\n") if l.startswith(("model", "kappa", "alpha", "fix_blength", "ncatG")))
        return float(m.group(1)), cmd
    finally:
        shutil.rmtree(work)


def main():
    rng, seqs = make_data("sim12", 20240612, 12, 600, 0.01, 0.3)
    write_phylip(os.path.join(HERE, "sim12amb.phy"), blur(rng, seqs, 0.03))
    make_data("sim1000", 20240613, 1000, 100, 0.02, 0.3)

    rows = []
    for aln in ("sim12.phy", "sim12amb.phy"):
        for model in ("JC", "K2", "HKY"):
            for gamma in (False, True):
                lnl, cmd = run_iqtree(aln, "sim12.nwk", iqtree_model(model, gamma, False))
                rows.append((aln, model + ("+G" if gamma else ""), "iqtree2", lnl, cmd))
    for gamma in (False, True):
        lnl, cmd = run_iqtree("sim12.phy", "sim12.nwk", iqtree_model("HKY", gamma, True))
        rows.append(("sim12.phy", "HKY+I" + ("+G" if gamma else ""), "iqtree2", lnl, cmd))
    lnl, cmd = run_iqtree("sim1000.phy", "sim1000.nwk", iqtree_model("HKY", True, False))
    rows.append(("sim1000.phy", "HKY+G", "iqtree2", lnl, cmd))
    for model in ("JC", "K2", "HKY"):
        for gamma in (False, True):
            lnl, cmd = run_baseml("sim12.phy", "sim12.nwk", model, gamma)
            rows.append(("sim12.phy", model + ("+G" if gamma else ""), "baseml-observed-freqs", lnl, cmd))

    with open(os.path.join(HERE, "peers.tsv"), "w") as f:
        f.write("# kappa=%g alpha=%g pinv=%g freqs(A,C,G,T)=%g,%g,%g,%g; HKY uses these frequencies except "
                "under baseml (observed)\n" % (KAPPA, ALPHA, PINV, FREQ["A"], FREQ["C"], FREQ["G"], FREQ["T"]))
        f.write("alignment\tmodel\tpeer\tlnL\tcommand\n")
        for r in rows:
            f.write("%s\t%s\t%s\t%.6f\t%s\n" % r)


if __name__ == "__main__":
    main()
