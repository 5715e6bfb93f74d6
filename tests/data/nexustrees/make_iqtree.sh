#!/bin/sh
# Simulates an alignment of eight taxa along a fixed tree (Jukes-Cantor, Python's random with seed 7) and runs
# IQ-TREE 2 (Debian iqtree, binary iqtree2) with 1000 ultrafast bootstraps on it: iqtree.contree is its
# consensus tree with the supports as node labels. IQ-TREE 2.0.7 here writes no NEXUS tree (its time trees
# need LSD2, which the Debian build leaves out), so its Newick output is what is opened.
# Run: sh tests/data/nexustrees/make_iqtree.sh  (from the repository root)
set -e
dir=tests/data/nexustrees
work=$(mktemp -d)
/usr/bin/python3 - "$work/sim.fa" <<'PY'
import random, sys
random.seed(7)
# ((((t1,t2),t3),t4),((t5,t6),(t7,t8))) with branch lengths per node.
tree = ("n", 0.0, [("n", 0.1, [("n", 0.08, [("n", 0.06, [("t1", 0.05, []), ("t2", 0.07, [])]), ("t3", 0.12, [])]),
                                ("t4", 0.2, [])]),
                   ("n", 0.1, [("n", 0.09, [("t5", 0.06, []), ("t6", 0.04, [])]),
                               ("n", 0.07, [("t7", 0.05, []), ("t8", 0.08, [])])])])
import math
def evolve(seq, t):
    p = 0.75 - 0.75 * math.exp(-4.0 * t / 3.0)
    return [random.choice("ACGT") if random.random() < p * 4 / 3 else c for c in seq]
out = {}
def walk(node, seq):
    name, t, kids = node
    seq = evolve(seq, t)
    if not kids:
        out[name] = "".join(seq)
    for k in kids:
        walk(k, seq)
walk(tree, [random.choice("ACGT") for _ in range(600)])
with open(sys.argv[1], "w") as h:
    for n in sorted(out):
        h.write(">%s\n%s\n" % (n, out[n]))
PY
iqtree2 -s "$work/sim.fa" -m JC -B 1000 -seed 1 -pre "$work/run" -redo -quiet
cp "$work/run.contree" "$dir/iqtree.contree"
rm -rf "$work"
