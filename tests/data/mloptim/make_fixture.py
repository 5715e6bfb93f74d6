#!/usr/bin/python3
"""Fixed-topology fits of IQ-TREE 2 and phangorn on three alignments where the likelihood is not concave in a
parameter at its start value.

Writes, beside this script:
  short10.phy, short10.nwk  10 taxa x 500 sites simulated under GTR+G (shape 0.5) with 70 % invariant sites on
                            a random tree with branches of 0.001 to 0.08; the last sequence is then replaced by
                            a copy of the fifth, which is far from it on the tree: several branches have
                            their best length at zero, far below the tree's
  prot4.phy, prot4.nwk      4 taxa x 150 amino acids under a random reversible matrix without rate variation,
                            about 5 % gaps and X: the moment estimate of the gamma shape lies far above the best
  gtr8.phy, gtr8.nwk        8 taxa x 400 sites under GTR with three rates near zero (A-C, A-T, C-G 0.0005 of
                            G-T, both transitions 6): from the Tamura-Nei start the coordinate steps on the
                            rates meet a convex stretch and a step that overshoots
  fits.tsv                  per alignment and model: the peer's log likelihood, gamma shape and command;
                            IQ-TREE's but for GTR, where R phangorn's optim.pml (r-cran-phangorn) goes higher
                            (IQ-TREE 2.0.7 keeps every rate at 1e-4 or more: -1870.7450 here, and on other
                            draws of the same model it stopped up to 30 log units short); HKY
                            with the frequencies counted from the data (IQ-TREE counts as the engine does
                            without ambiguity codes), the protein models (all +G) with their own frequencies
                            normalised to a sum of 1, as ../mlmodels/peers.tsv gives them
NumPy's generator, seed 20261220 (seed 3 for gtr8). Peers: Debian's iqtree 2.0.7 (binary iqtree2) and
r-cran-phangorn, branch lengths and model parameters estimated on the fixed topology, to 1e-4 in the log
likelihood (-me).

Run: /usr/bin/python3 tests/data/mloptim/make_fixture.py
"""
import os
import shutil
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def random_tree(rng, names, lo, hi):
    """An unrooted tree by random attachment, as adjacency {node: {node: length}} around the node 'n0'."""
    adj = {}

    def add(a, b, length):
        adj.setdefault(a, {})[b] = length
        adj.setdefault(b, {})[a] = length

    for i in range(3):
        add("n0", names[i], rng.uniform(lo, hi))
    for k in range(3, len(names)):
        edges = sorted((a, b) for a in adj for b in adj[a] if a < b)
        a, b = edges[rng.integers(len(edges))]
        length = adj[a].pop(b)
        adj[b].pop(a)
        m = "n%d" % (k - 2)
        f = rng.uniform(0.2, 0.8)
        add(a, m, length * f)
        add(m, b, length * (1 - f))
        add(m, names[k], rng.uniform(lo, hi))
    return adj


def newick(adj, v="n0", parent=None):
    kids = [u for u in adj[v] if u != parent]
    if not kids:
        return v
    text = "(" + ",".join(newick(adj, u, v) + ":%.8f" % adj[v][u] for u in kids) + ")"
    return text + (";" if parent is None else "")


def simulate(rng, adj, sites, Q, pi, alpha, pinv):
    w, V = np.linalg.eig(Q)
    Vi = np.linalg.inv(V)
    rates = rng.gamma(alpha, 1 / alpha, sites) if alpha else np.ones(sites)
    if pinv:
        rates = np.where(rng.random(sites) < pinv, 0.0, rates / (1 - pinv))
    seqs = {}

    def down(v, parent, states):
        if not v.startswith("n"):
            seqs[v] = states
            return
        for u in adj[v]:
            if u == parent:
                continue
            child = states.copy()
            for s in range(sites):
                p = np.real(V @ np.diag(np.exp(w * adj[v][u] * rates[s])) @ Vi)[states[s]].clip(0)
                child[s] = rng.choice(len(pi), p=p / p.sum())
            down(u, v, child)

    down("n0", None, rng.choice(len(pi), sites, p=pi))
    return seqs


def reversible(R, pi):
    Q = R * pi[None, :]
    np.fill_diagonal(Q, 0)
    np.fill_diagonal(Q, -Q.sum(1))
    return Q / -(pi * np.diag(Q)).sum()


def write(name, seqs, names, alphabet, adj):
    with open(os.path.join(HERE, name + ".phy"), "w") as f:
        f.write("%d %d\n" % (len(names), len(seqs[names[0]])))
        for k in names:
            f.write("%-10s %s\n" % (k, "".join(alphabet[x] if isinstance(x, (int, np.integer)) else x
                                             for x in seqs[k])))
    with open(os.path.join(HERE, name + ".nwk"), "w") as f:
        f.write(newick(adj) + "\n")


def main():
    rng = np.random.default_rng(20261220)
    pi = np.array([0.32, 0.18, 0.21, 0.29])
    R = np.zeros((4, 4))
    for r, (i, j) in zip([1.3, 4.0, 0.7, 0.9, 5.2, 1.0], [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]):
        R[i, j] = R[j, i] = r
    names = ["t%02d" % i for i in range(1, 11)]
    adj = random_tree(rng, names, 0.001, 0.08)
    seqs = simulate(rng, adj, 500, reversible(R, pi), pi, 0.5, 0.7)
    seqs["t10"] = seqs["t05"]
    write("short10", seqs, names, "ACGT", adj)

    aa = "ARNDCQEGHILKMFPSTWYV"
    api = rng.dirichlet(np.full(20, 8.0))
    Ra = rng.gamma(1.0, 1.0, (20, 20))
    names = ["q1", "q2", "q3", "q4"]
    adj = random_tree(rng, names, 0.1, 0.6)
    seqs = simulate(rng, adj, 150, reversible((Ra + Ra.T) / 2, api), api, 0, 0)
    for k in names:
        seqs[k] = [aa[x] if rng.random() >= 0.05 else "-X"[rng.integers(2)] for x in seqs[k]]
    write("prot4", seqs, names, aa, adj)

    # Its own generator: from this one's draws the Tamura-Nei start lands where the rate steps meet trouble.
    rng = np.random.default_rng(3)
    pi = np.array([0.3, 0.2, 0.2, 0.3])
    R = np.zeros((4, 4))
    for r, (i, j) in zip([0.0005, 6.0, 0.0005, 0.0005, 6.0, 1.0], [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]):
        R[i, j] = R[j, i] = r
    names = ["g%02d" % i for i in range(1, 9)]
    adj = random_tree(rng, names, 0.02, 0.3)
    write("gtr8", simulate(rng, adj, 400, reversible(R, pi), pi, 0, 0), names, "ACGT", adj)

    # The protein models get the engine's frequencies (the model's own, normalised), as in ../mlmodels.
    freqs = {}
    for line in open(os.path.join(HERE, "..", "mlmodels", "peers.tsv")):
        f = line.split("\t")
        if len(f) > 4 and f[0] == "lnl" and f[2] in ("Dayhoff", "WAG", "mtREV24"):
            freqs[f[2]] = f[4].split("-m ")[1].split()[0].split("+")[1]
    rows = [("short10", "JC"), ("short10", "HKY+F"), ("prot4", "Dayhoff+%s+G4" % freqs["Dayhoff"]),
            ("prot4", "WAG+%s+G4" % freqs["WAG"]), ("prot4", "mtREV+%s+G4" % freqs["mtREV24"])]
    work = tempfile.mkdtemp()
    try:
        for f in ("short10.phy", "short10.nwk", "prot4.phy", "prot4.nwk"):
            shutil.copy(os.path.join(HERE, f), work)
        with open(os.path.join(HERE, "fits.tsv"), "w") as out:
            out.write("alignment\tmodel\tlnL\talpha\tcommand\n")
            for aln, model in rows:
                cmd = ["iqtree2", "-s", aln + ".phy", "-te", aln + ".nwk", "-m", model, "-nt", "1", "-seed", "1",
                       "-redo", "-quiet", "-me", "0.0001", "-pre", "run"]
                subprocess.run(cmd, cwd=work, check=True, stdout=subprocess.DEVNULL)
                lnl, alpha = "NA", "NA"
                for line in open(os.path.join(work, "run.iqtree")):
                    if line.startswith("Log-likelihood of the tree:"):
                        lnl = line.split()[4]
                    elif line.startswith("Gamma shape alpha:"):
                        alpha = line.split()[3]
                out.write("\t".join([aln, model.split("+")[0], lnl, alpha, " ".join(cmd)]) + "\n")
            # Frequencies counted in the data (no ambiguity codes here), the six rates free.
            script = ('suppressMessages(library(phangorn)); d <- read.phyDat("gtr8.phy", format = "phylip", '
                      'type = "DNA"); f <- pml(read.tree("gtr8.nwk"), d, bf = baseFreq(d)); f <- optim.pml(f, '
                      'optNni = FALSE, optBf = FALSE, optQ = TRUE, subs = 0:5, control = pml.control(trace = 0, '
                      'epsilon = 1e-10)); cat(sprintf("%.4f", f$logLik))')
            shutil.copy(os.path.join(HERE, "gtr8.phy"), work)
            shutil.copy(os.path.join(HERE, "gtr8.nwk"), work)
            lnl = subprocess.run(["Rscript", "-e", script], cwd=work, check=True, capture_output=True,
                                 text=True).stdout.strip()
            out.write("\t".join(["gtr8", "GTR", lnl, "NA", "Rscript -e '" + script + "'"]) + "\n")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
