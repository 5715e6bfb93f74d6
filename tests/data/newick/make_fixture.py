#!/usr/bin/python3
# Runs DendroPy's Newick reader (Debian python3-dendropy) on every text of corpus.tsv, writes its verdict
# into the second column and lists, at the end of the file, the cases where it and the structure check
# differ. Run once after changing the corpus:  tests/data/newick/make_fixture.py
import os
import dendropy

here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, "corpus.tsv")


def dendropy_verdict(text):
    try:
        trees = dendropy.TreeList.get(data=text, schema="newick")
    except Exception:
        return "fail"
    return "pass" if len(trees) > 0 else "fail"


header, rows = [], []
with open(path) as f:
    for line in f:
        line = line.rstrip("\n")
        if line.startswith("# Differences") or line.startswith("#   "):
            continue
        if line.startswith("#"):
            header.append(line)
            continue
        check, _, text, why = line.split("\t")
        rows.append((check, dendropy_verdict(text), text, why))

with open(path, "w") as f:
    for h in header:
        f.write(h + "\n")
    for r in rows:
        f.write("\t".join(r) + "\n")
    f.write("# Differences on purpose (the check is coarse; the tree reader does the rest), made with\n")
    f.write("#   DendroPy %s:\n" % dendropy.__version__)
    for check, dp, text, why in rows:
        if check != dp:
            f.write("#   %s  check %s, DendroPy %s: %s\n" % (text, check, dp, why))
