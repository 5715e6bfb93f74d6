#!/usr/bin/env python3
"""Writes DendroPy's reading of Newick files as split lines the tree tests compare with.

For every tree of every file: a line "tree FILE INDEX NTAXA", then one line per split:
"SIDE<TAB>LENGTH<TAB>SUPPORT", where SIDE is the taxa (sorted, joined by "|") on the side without the
smallest name, LENGTH the branch length (the two root branches of a rooted reading add up to one split)
and SUPPORT the node label or "-". In trees with branch lengths, zero-length internal splits are left out.
"""
import os
import sys

import dendropy


def splits(tree):
    names = sorted(t.label for t in tree.taxon_namespace)
    ref = names[0]
    everyone = set(names)
    out = {}
    for node in tree.preorder_node_iter():
        if node.parent_node is None:
            continue
        side = {leaf.taxon.label for leaf in node.leaf_iter()}
        if ref in side:
            side = everyone - side
        key = "|".join(sorted(side))
        length = node.edge.length or 0.0
        label = node.label if not node.is_leaf() else None
        old = out.get(key, (0.0, None))
        out[key] = (old[0] + length, label if label is not None else old[1])
    n = len(names)
    has_lengths = any(node.edge.length is not None for node in tree.preorder_node_iter())
    result = {}
    for key, (length, label) in out.items():
        size = key.count("|") + 1
        if has_lengths and 1 < size < n - 1 and abs(length) < 1e-15:
            continue
        result[key] = (length, label)
    return n, result


def main(paths):
    for path in paths:
        trees = dendropy.TreeList.get(path=path, schema="newick", rooting="force-unrooted")
        for i, tree in enumerate(trees):
            n, result = splits(tree)
            print("tree %s %d %d" % (os.path.basename(path), i, n))
            for key in sorted(result):
                length, label = result[key]
                print("%s\t%.17g\t%s" % (key, length, label if label is not None else "-"))


if __name__ == "__main__":
    main(sys.argv[1:])
