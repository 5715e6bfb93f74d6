#!/usr/bin/python3
"""Fixtures of the substitution-model tests, and what the peers say about them.

Writes, beside this script:
  prot10.phy, prot10.nwk  10 taxa x 400 amino acids simulated under WAG (seed 20261215) on a random unrooted
                          tree; no gaps
  peers.tsv               kind, alignment, model, value, and the peer's command

The DNA rows use ../ml/sim12.phy and ../ml/sim12.nwk (12 taxa x 600 sites, no gaps).
Peers (Debian packages): IQ-TREE 2 (`iqtree`, binary iqtree2) with the tree's branch lengths and every model
parameter and frequency fixed; PAML's baseml (`paml`) estimating kappa under HKY with the branch lengths
fixed (fix_blength = 2); R phangorn (`r-cran-phangorn`) dist.ml.

Every frequency set is the engine's, passed to the peer explicitly: for the plain protein models the
published frequencies of the model normalised to a sum of 1, for +F the residue counts of the alignment
divided by their total; IQ-TREE takes them in the order A R N D C Q E G H I L K M F P S T W Y V (the engine's)
and, for nucleotides, A C G T (the engine's order is A T C G).

Run: /usr/bin/python3 tests/data/mlmodels/make_fixture.py
"""
import os
import re
import shutil
import subprocess
import tempfile

import numpy as np
from scipy.linalg import expm

HERE = os.path.dirname(os.path.abspath(__file__))
ML = os.path.join(HERE, "..", "ml")
AA = "ARNDCQEGHILKMFPSTWYV"
PAML = "/usr/lib/paml/data/dat/"

# The published frequencies the engine stores (src/core/AminoModelTables.cpp; normalised there, as here).
TABLE_NAME = {"Dayhoff": "DayhoffAminoModel", "JTT": "JttAminoModel", "mtREV24": "MtRev24AminoModel",
              "cpREV": "CpRevAminoModel", "rtREV": "RtRevAminoModel", "WAG": "WagAminoModel",
              "LG": "LgAminoModel"}


def engine_freqs():
    with open(os.path.join(HERE, "..", "..", "..", "src", "core", "AminoModelTables.cpp")) as f:
        text = f.read()
    freqs = {}
    for model, table in TABLE_NAME.items():
        body = re.search(r"TAminoModelTable %s = \{\s*\{[^}]*\},\s*\{([^}]*)\}" % table, text).group(1)
        freqs[model] = [float(x) for x in body.replace("\n", " ").split(",") if x.strip()]
        assert len(freqs[model]) == 20, model
    freqs["Poisson"] = [0.05] * 20
    return freqs


FREQS = engine_freqs()
# The engine's model name and the peers' names for the same model.
IQ_NAME = {"Dayhoff": "Dayhoff", "JTT": "JTT", "mtREV24": "mtREV", "cpREV": "cpREV", "rtREV": "rtREV",
           "WAG": "WAG", "LG": "LG", "Poisson": "Poisson"}
PHANGORN_NAME = {"Dayhoff": "Dayhoff", "JTT": "JTT", "mtREV24": "mtREV24", "cpREV": "cpREV",
                 "rtREV": "RtREV", "WAG": "WAG", "LG": "LG"}

# Nucleotide parameters (engine order A, T, C, G; rates in the engine's pair order A-G, T-C, A-T, A-C, T-G,
# C-G).
NUC_FREQ = [0.30, 0.25, 0.20, 0.25]
TN93 = (4.1, 2.3)
GTR = (3.5, 4.2, 0.8, 1.3, 0.6, 1.0)
PINV = 0.15


def normalised(f):
    s = sum(f)
    return [x / s for x in f]


def fmt(values):
    return ",".join("%.12g" % v for v in values)


def random_tree(rng, n, prefix, lo, hi):
    clades = ["%s%02d:%.6f" % (prefix, i + 1, rng.uniform(lo, hi)) for i in range(n)]
    while len(clades) > 3:
        a, b = sorted(rng.choice(len(clades), 2, replace=False))
        joined = "(%s,%s):%.6f" % (clades[a], clades[b], rng.uniform(lo, hi))
        clades = [c for i, c in enumerate(clades) if i not in (a, b)] + [joined]
    return "(%s,%s,%s);" % tuple(clades)


def parse_newick(text):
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
                pos += 1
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


def wag_matrix():
    values = []
    with open(PAML + "wag.dat") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            values.extend(float(x) for x in parts)
            if len(values) >= 210:
                break
    s = np.zeros((20, 20))
    k = 0
    for i in range(1, 20):
        for j in range(i):
            s[i, j] = s[j, i] = values[k]
            k += 1
    pi = np.array(values[190:210])
    pi /= pi.sum()
    q = s * pi[None, :]
    np.fill_diagonal(q, -q.sum(axis=1))
    q /= -np.dot(pi, np.diag(q))
    return q, pi


def simulate_protein(rng, newick, sites):
    q, pi = wag_matrix()
    out = {}

    def walk(node, seq):
        children, _, name = node
        if not children:
            out[name] = "".join(AA[x] for x in seq)
            return
        for child in children:
            p = expm(q * child[1])
            walk(child, np.array([rng.choice(20, p=p[x] / p[x].sum()) for x in seq]))

    walk(parse_newick(newick), rng.choice(20, size=sites, p=pi))
    return out


def write_phylip(path, seqs):
    with open(path, "w") as f:
        f.write("%d %d\n" % (len(seqs), len(next(iter(seqs.values())))))
        for name in sorted(seqs):
            f.write("%s  %s\n" % (name, seqs[name]))


def read_phylip(path):
    with open(path) as f:
        lines = f.read().split("\n")[1:]
    return [l.split()[1] for l in lines if l.strip()]


def iqtree_lnl(work, phy, nwk, model):
    pre = os.path.join(work, "run")
    cmd = ["iqtree2", "-s", phy, "-te", nwk, "-blfix", "-m", model, "-nt", "1", "-redo", "-quiet", "-pre", pre]
    subprocess.run(cmd, check=True, capture_output=True)
    with open(pre + ".iqtree") as f:
        text = f.read()
    value = float(re.search(r"Log-likelihood of the tree: (-?[0-9.]+)", text).group(1))
    shown = " ".join(os.path.basename(c) if c.startswith(work) or c.startswith(HERE) else c for c in cmd)
    return value, shown.replace(os.path.abspath(ML) + "/", "")


def baseml_kappa(work, phy, nwk):
    tree_path = os.path.join(work, "tree.nwk")
    with open(nwk) as f, open(tree_path, "w") as g:
        g.write("  12 1\n" + f.read())
    ctl = """seqfile = %s
treefile = %s
outfile = out.txt
noisy = 0
verbose = 0
runmode = 0
model = 4
Mgene = 0
fix_kappa = 0
kappa = 2
fix_alpha = 1
alpha = 0
Malpha = 0
ncatG = 4
clock = 0
fix_blength = 2
nhomo = 0
getSE = 0
RateAncestor = 0
Small_Diff = 1e-7
cleandata = 0
method = 0
""" % (phy, tree_path)
    with open(os.path.join(work, "baseml.ctl"), "w") as f:
        f.write(ctl)
    subprocess.run(["baseml", "baseml.ctl"], cwd=work, check=True, capture_output=True)
    with open(os.path.join(work, "out.txt")) as f:
        text = f.read()
    m = re.search(r"lnL\(.*\):\s+(-?[0-9.]+).*\n\s*([0-9.]+)", text)
    return float(m.group(2)), float(m.group(1))


def phangorn_dist(phy, model, aa, bf):
    script = """
library(phangorn)
x <- read.phyDat("%s", format = "phylip", type = "%s")
d <- as.matrix(dist.ml(x, model = "%s"%s))
n <- rownames(d)
for (i in 2:length(n)) for (j in 1:(i - 1)) cat(n[i], n[j], sprintf("%%.12g", d[i, j]), "\\n")
""" % (phy, "AA" if aa else "DNA", model, "" if bf is None else ", bf = c(%s)" % fmt(bf))
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    return [l.split() for l in out.strip().split("\n")], "dist.ml(read.phyDat(..., type = \"%s\"), model = \"%s\"%s)" % (
        "AA" if aa else "DNA", model, ", bf = engine frequencies" if bf is not None else "")


def main():
    rng = np.random.default_rng(20261215)
    newick = random_tree(rng, 10, "p", 0.05, 0.4)
    with open(os.path.join(HERE, "prot10.nwk"), "w") as f:
        f.write(newick + "\n")
    write_phylip(os.path.join(HERE, "prot10.phy"), simulate_protein(rng, newick, 400))

    rows = []
    work = tempfile.mkdtemp()
    try:
        dna_phy, dna_nwk = os.path.join(ML, "sim12.phy"), os.path.join(ML, "sim12.nwk")
        a, t, c, g = NUC_FREQ
        iq_freq = "+F{%s}" % fmt([a, c, g, t])
        ag, tc, at, ac, tg, cg = GTR
        iq_gtr = [ac / tg, ag / tg, at / tg, cg / tg, tc / tg]  # IQ-TREE: A-C, A-G, A-T, C-G, C-T (G-T = 1)
        for model, iq in [("TN93", "TN93{%s}%s" % (fmt(TN93), iq_freq)),
                          ("GTR", "GTR{%s}%s" % (fmt(iq_gtr), iq_freq)),
                          ("GTR+I", "GTR{%s}%s+I{%g}" % (fmt(iq_gtr), iq_freq, PINV))]:
            value, cmd = iqtree_lnl(work, dna_phy, dna_nwk, iq)
            rows.append(("lnl", "sim12.phy", model, "%.4f" % value, cmd))

        prot_phy, prot_nwk = os.path.join(HERE, "prot10.phy"), os.path.join(HERE, "prot10.nwk")
        seqs = read_phylip(prot_phy)
        counts = [sum(s.count(x) for s in seqs) for x in AA]
        data_freq = [x / sum(counts) for x in counts]
        for model in FREQS:
            for plus_f in (False, True):
                freq = data_freq if plus_f else normalised(FREQS[model])
                value, cmd = iqtree_lnl(work, prot_phy, prot_nwk, "%s+F{%s}" % (IQ_NAME[model], fmt(freq)))
                rows.append(("lnl", "prot10.phy", model + ("+F" if plus_f else ""), "%.4f" % value, cmd))

        kappa, lnl = baseml_kappa(work, dna_phy, dna_nwk)
        baseml = "baseml: model = 4, fix_kappa = 0, fix_alpha = 1, alpha = 0, fix_blength = 2, clock = 0"
        rows.append(("kappa", "sim12.phy", "HKY", "%.6f" % kappa, baseml))
        rows.append(("lnl", "sim12.phy", "HKY-optimised-kappa", "%.6f" % lnl, baseml))

        pairs, cmd = phangorn_dist(dna_phy, "JC69", False, None)
        for p in pairs:
            rows.append(("dist", "sim12.phy", "JC", "%s:%s:%s" % tuple(p), cmd))
        for model, name in PHANGORN_NAME.items():
            pairs, cmd = phangorn_dist(prot_phy, name, True, normalised(FREQS[model]))
            for p in pairs:
                rows.append(("dist", "prot10.phy", model, "%s:%s:%s" % tuple(p), cmd))
    finally:
        shutil.rmtree(work)

    with open(os.path.join(HERE, "peers.tsv"), "w") as f:
        f.write("kind\talignment\tmodel\tvalue\tcommand\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
