"""Node ages of a NEXUS time tree as DendroPy reads it: one line per internal node, its clade (tip
names sorted, joined by commas), a tab and its age from the branch lengths."""
import sys

import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="nexus", preserve_underscores=True)
tree.calc_node_ages(ultrametricity_precision=1e-6)
rows = []
for node in tree.internal_nodes():
    clade = ",".join(sorted(leaf.taxon.label for leaf in node.leaf_iter()))
    rows.append((clade, node.age))
for clade, age in sorted(rows):
    print(f"{clade}\t{age:.10g}")
