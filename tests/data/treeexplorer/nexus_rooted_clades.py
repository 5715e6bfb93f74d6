#!/usr/bin/env python3
"""DendroPy's reading of a NEXUS tree file as the file states its rooting: a first line "rooted True" or
"rooted False", then every clade below the root (its taxa, sorted, joined by "|"), its branch length and its
support label ("-" where there is none).

  nexus_rooted_clades.py FILE
"""
import sys

import dendropy


def main(path):
    tree = dendropy.Tree.get(path=path, schema="nexus", preserve_underscores=True)
    print("rooted\t%s" % bool(tree.is_rooted))
    rows = []
    for node in tree.postorder_node_iter():
        if node is tree.seed_node:
            continue
        key = "|".join(sorted(leaf.taxon.label for leaf in node.leaf_iter()))
        label = node.label if node.label is not None else "-"
        rows.append("%s\t%.10f\t%s" % (key, node.edge.length or 0.0, label))
    for row in sorted(rows):
        print(row)


if __name__ == "__main__":
    main(sys.argv[1])
