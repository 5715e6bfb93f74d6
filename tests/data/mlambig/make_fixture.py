#!/usr/bin/python3
"""A four-taxon DNA alignment with ambiguity codes and columns without any unambiguous base, and IQ-TREE 2's
log likelihoods of invariant-site models on its fixed tree.

Writes, beside this script:
  amb4.phy, amb4.nwk  4 taxa x 308 sites simulated under GTR+G+I (NumPy's generator, seed 20261220) on the
                      tree of amb4.nwk (one terminal branch of 1e-5); about 3 % of the characters replaced by
                      - N R Y W K S M ?; then 4 columns of gaps and unknowns only and 4 columns of R (with a
                      gap or an N) appended
  amb4.rate.tsv       IQ-TREE's posterior mean site rates (--rate) under the fixed HKY+G+I row: site, rate
  fits.tsv            per row: "fixed" (every parameter and branch length given, -blfix) or "fit" (branch
                      lengths and the free rate parameters estimated on the fixed topology), the model, the
                      log likelihood, p-inv, gamma shape and the command. HKY gets the frequencies explicitly
                      (those in the header line, in IQ-TREE's order A, C, G, T): the ones the engine counts.

Run: /usr/bin/python3 tests/data/mlambig/make_fixture.py
"""
import os
import shutil
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
NEWICK = "(b:0.08175929,c:0.37434902,(a:0.10548812,d:0.00001000):0.07993929);"
PI = np.array([0.32, 0.18, 0.21, 0.29])  # A C G T
RATES = [1.3, 4.0, 0.7, 0.9, 5.2, 1.0]  # AC AG AT CG CT GT
SITES, ALPHA, PINV = 300, 0.6, 0.1
# The engine's counted frequencies (A, C, G, T) of amb4.phy: with them IQ-TREE's HKY is the engine's.
FREQ = "0.3110465116,0.1879844961,0.2209302326,0.2800387597"


def rate_matrix():
    R = np.zeros((4, 4))
    for r, (i, j) in zip(RATES, [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]):
        R[i, j] = R[j, i] = r
    Q = R * PI[None, :]
    np.fill_diagonal(Q, -Q.sum(1))
    return Q / -(PI * np.diag(Q)).sum()


def simulate(rng):
    w, V = np.linalg.eig(rate_matrix())
    Vi = np.linalg.inv(V)
    rates = rng.gamma(ALPHA, 1 / ALPHA, SITES) / (1 - PINV)
    rates[rng.random(SITES) < PINV] = 0
    # The tree rooted at its central node: (b, c, (a, d)).
    lengths = {"b": 0.08175929, "c": 0.37434902, "ad": 0.07993929, "a": 0.10548812, "d": 0.00001}

    def evolve(states, t):
        out = states.copy()
        for s in range(SITES):
            p = np.real(V @ np.diag(np.exp(w * t * rates[s])) @ Vi)[states[s]].clip(0)
            out[s] = rng.choice(4, p=p / p.sum())
        return out

    root = rng.choice(4, SITES, p=PI)
    ad = evolve(root, lengths["ad"])
    seqs = {"a": evolve(ad, lengths["a"]), "b": evolve(root, lengths["b"]), "c": evolve(root, lengths["c"]),
            "d": evolve(ad, lengths["d"])}
    text = {k: "".join("ACGT"[x] for x in v) for k, v in seqs.items()}
    for k in text:
        s = list(text[k])
        for i in range(SITES):
            if rng.random() < 0.03:
                s[i] = "-NRYWKSM?"[rng.integers(9)]
        text[k] = "".join(s)
    extra = {"a": "-----RRRRR", "b": "NN---RRRRR", "c": "-N-N-RNRR-", "d": "--N--R-RRR"}
    return {k: text[k] + extra[k][:8] for k in "abcd"}


def iqtree(work, model, blfix, extra=()):
    cmd = ["iqtree2", "-s", "amb4.phy", "-te", "amb4.nwk", "-m", model, "-nt", "1", "-seed", "1", "-redo",
           "-quiet", "-pre", "run"] + (["-blfix"] if blfix else ["-me", "0.0001"]) + list(extra)
    subprocess.run(cmd, cwd=work, check=True, stdout=subprocess.DEVNULL)
    values = {"lnL": "NA", "pinv": "NA", "alpha": "NA"}
    for line in open(os.path.join(work, "run.iqtree")):
        if line.startswith("Log-likelihood of the tree:"):
            values["lnL"] = line.split()[4]
        elif line.startswith("Proportion of invariable sites:"):
            values["pinv"] = line.split()[4]
        elif line.startswith("Gamma shape alpha:"):
            values["alpha"] = line.split()[3]
    return values, " ".join(cmd)


def main():
    rng = np.random.default_rng(20261220)
    seqs = simulate(rng)
    with open(os.path.join(HERE, "amb4.phy"), "w") as f:
        f.write("4 %d\n" % len(seqs["a"]))
        for k in "abcd":
            f.write("%-10s %s\n" % (k, seqs[k]))
    with open(os.path.join(HERE, "amb4.nwk"), "w") as f:
        f.write(NEWICK + "\n")
    rows = [("fixed", "JC+I", "JC+I{0.3}"), ("fixed", "HKY+G+I", "HKY{2.5}+F{%s}+I{0.2}+G4{0.7}" % FREQ),
            ("fit", "JC+I", "JC+I"), ("fit", "K2+I", "K2P+I"), ("fit", "HKY+I", "HKY+F{%s}+I" % FREQ)]
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(HERE, "amb4.phy"), work)
        shutil.copy(os.path.join(HERE, "amb4.nwk"), work)
        with open(os.path.join(HERE, "fits.tsv"), "w") as out:
            out.write("# frequencies A C G T %s\n" % FREQ.replace(",", " "))
            out.write("kind\tmodel\tlnL\tpinv\talpha\tcommand\n")
            for kind, name, model in rows:
                rates = kind == "fixed" and name == "HKY+G+I"
                v, cmd = iqtree(work, model, kind == "fixed", ["--rate"] if rates else [])
                out.write("\t".join([kind, name, v["lnL"], v["pinv"], v["alpha"], cmd]) + "\n")
                if rates:
                    with open(os.path.join(HERE, "amb4.rate.tsv"), "w") as r:
                        r.write("# %s\nsite\trate\n" % cmd)
                        for line in open(os.path.join(work, "run.rate")):
                            f = line.split()
                            if f and f[0].isdigit():
                                r.write("%s\t%s\n" % (f[0], f[1]))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
