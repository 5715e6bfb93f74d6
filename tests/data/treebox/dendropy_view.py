#!/usr/bin/env python3
"""DendroPy's view of an exported tree, rooted as written: whether the root has two sides, the taxa of each
side of the root, and the path length between every pair of taxa.

  dendropy_view.py TREE
"""
import itertools
import sys

import dendropy


def main(path):
    tree = dendropy.Tree.get(path=path, schema="newick", preserve_underscores=True, rooting="default-rooted")
    sides = tree.seed_node.child_nodes()
    print("root_children\t%d" % len(sides))
    for side in sorted("|".join(sorted(leaf.taxon.label for leaf in node.leaf_iter())) for node in sides):
        print("root_side\t%s" % side)
    distances = tree.phylogenetic_distance_matrix()
    taxa = sorted(tree.taxon_namespace, key=lambda t: t.label)
    for a, b in itertools.combinations(taxa, 2):
        print("dist\t%s\t%s\t%.10f" % (a.label, b.label, distances.patristic_distance(a, b)))


if __name__ == "__main__":
    main(sys.argv[1])
