# Site coverage reference by NumPy on a seeded gapped alignment (run once with Debian's Python:
# /usr/bin/python3 make_fixture.py). Writes gapped.phy, gapped.nwk and coverage.txt: for every internal node
# of the tree, the sorted taxa below it and the fraction of sites where both of its daughter clades hold a
# taxon with data ("-" and "?" are no data). Column 0 is all gaps, column 1 gap-free.
import numpy as np

rng = np.random.default_rng(145)
taxa = ["s%02d" % i for i in range(1, 10)]
sites = 240
aln = rng.choice(list("ACGT"), size=(len(taxa), sites))
# Gaps in runs, more in some taxa than others, and a few missing characters.
for i in range(len(taxa)):
    for _ in range(rng.integers(1, 6)):
        start = rng.integers(0, sites)
        aln[i, start:start + rng.integers(5, 60)] = "-"
aln[rng.random(aln.shape) < 0.03] = "?"
aln[:, 0] = "-"
aln[:, 1] = rng.choice(list("ACGT"), size=len(taxa))
newick = "((s01,(s02,s03)),((s04,s05),((s06,s07),(s08,s09))));"

def parse(text):
    pos = 0
    def node():
        nonlocal pos
        if text[pos] == "(":
            pos += 1
            kids = [node()]
            while text[pos] == ",":
                pos += 1
                kids.append(node())
            assert text[pos] == ")"
            pos += 1
            return kids
        j = pos
        while text[pos] not in ",);":
            pos += 1
        return text[j:pos]
    return node()

data = (aln != "-") & (aln != "?")
rows = {t: data[k] for k, t in enumerate(taxa)}
out = []

def walk(n):
    if isinstance(n, str):
        return [n], rows[n].copy()
    (la, da), (lb, db) = walk(n[0]), walk(n[1])
    out.append((sorted(la + lb), float(np.mean(da & db))))
    return la + lb, da | db

walk(parse(newick))
with open("gapped.phy", "w") as f:
    f.write("%d %d\n" % (len(taxa), sites))
    for k, t in enumerate(taxa):
        f.write("%s  %s\n" % (t, "".join(aln[k])))
open("gapped.nwk", "w").write(newick + "\n")
with open("coverage.txt", "w") as f:
    f.write("# taxa below the node, coverage (make_fixture.py, NumPy %s)\n" % np.__version__)
    for names, c in out:
        f.write("%s %.17g\n" % (",".join(names), c))
