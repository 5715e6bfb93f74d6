#!/usr/bin/env python3
"""DendroPy's reading of a NEXUS tree file: the length and support label of every edge, by split, in the
layout of ../treebox/peer_edges.py (the taxa on the side without the greatest name, sorted, joined by "|";
the two edges at the root of the file joined). The taxon labels come from the file's TAXA block and its
translate table.

  nexus_edges.py FILE
"""
import sys

import dendropy


def main(path):
    tree = dendropy.Tree.get(path=path, schema="nexus", preserve_underscores=True, rooting="force-unrooted")
    names = [t.label for t in tree.taxon_namespace]
    top = max(names)
    rows = {}
    root = tree.seed_node
    for node in tree.postorder_node_iter():
        if node is root:
            continue
        side = set(leaf.taxon.label for leaf in node.leaf_iter())
        if top in side:
            side = set(names) - side
        key = "|".join(sorted(side))
        label = node.label if node.label is not None else "-"
        length = node.edge.length or 0.0
        if key in rows:
            old_len, old_label = rows[key]
            rows[key] = (old_len + length, old_label if old_label != "-" else label)
        else:
            rows[key] = (length, label)
    for key in sorted(rows):
        print("%s\t%.10f\t%s" % (key, rows[key][0], rows[key][1]))


if __name__ == "__main__":
    main(sys.argv[1])
