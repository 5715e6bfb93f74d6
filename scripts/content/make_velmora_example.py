#!/usr/bin/python3
"""Builds resources/Private/Velmora/Velmora_Example.zip, the sparse-learning example data the program
unpacks into the user's examples folder at start-up: a rooted tree of 24 made-up fungal taxa and 16 gene
alignments simulated along it (Jukes-Cantor, gamma-free, fixed seed), in
  Velmora/Fungi_example_slow/Rooted_Fungi_Tree.nwk
  Velmora/Fungi_example_slow/alignments/gene_NN.fas
Entries carry a fixed time stamp and are written in sorted order, so a rerun gives the same archive.

Run from anywhere: /usr/bin/python3 scripts/content/make_velmora_example.py
"""
import math
import os
import random
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(REPO, "resources", "Private", "Velmora", "Velmora_Example.zip")
STAMP = (2024, 1, 1, 0, 0, 0)
SEED = 20260417
GENERA = ["Aurelomyces", "Brunicola", "Corvispora", "Dellatrix", "Esmerina", "Fulvaria"]
FOLDER = "Velmora/Fungi_example_slow/"


def random_tree(rng, names):
    """A rooted tree by random joining; nodes are (name, length) leaves or ([children], length)."""
    nodes = [(n, rng.uniform(0.02, 0.15)) for n in names]
    while len(nodes) > 1:
        a = nodes.pop(rng.randrange(len(nodes)))
        b = nodes.pop(rng.randrange(len(nodes)))
        nodes.append(([a, b], rng.uniform(0.01, 0.1)))
    return nodes[0]


def newick(node, root=True):
    what, length = node
    text = what if isinstance(what, str) else "(" + ",".join(newick(c, False) for c in what) + ")"
    return text + (";" if root else ":%.5f" % length)


def evolve(rng, node, seq, out):
    what, length = node
    p = 0.75 * (1 - math.exp(-4.0 / 3.0 * length))
    child = "".join(rng.choice("ACGT") if rng.random() < p else c for c in seq)
    if isinstance(what, str):
        out[what] = child
    else:
        for c in what:
            evolve(rng, c, child, out)


def main():
    rng = random.Random(SEED)
    names = ["%s_%s_%02d" % (GENERA[i % len(GENERA)], "sp", i + 1) for i in range(24)]
    tree = random_tree(rng, names)
    entries = {FOLDER + "Rooted_Fungi_Tree.nwk": newick(tree) + "\n"}
    for g in range(16):
        length = rng.choice([240, 300, 360])
        seqs = {}
        root = "".join(rng.choice("ACGT") for _ in range(length))
        for child in tree[0]:
            evolve(rng, child, root, seqs)
        # Some genes miss some taxa, as real gene sets do.
        present = [n for n in names if rng.random() > 0.1]
        text = "".join(">%s\n%s\n" % (n, seqs[n]) for n in present)
        entries[FOLDER + "alignments/gene_%02d.fas" % (g + 1)] = text
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with zipfile.ZipFile(OUT, "w") as z:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            z.writestr(info, entries[name].encode("utf-8"))


if __name__ == "__main__":
    main()
