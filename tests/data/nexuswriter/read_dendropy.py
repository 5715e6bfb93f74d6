"""Reads a NEXUS time tree with DendroPy (Debian python3-dendropy) and prints every node's leaf labels,
edge length and comment annotations as JSON."""
import json
import sys

import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="nexus", extract_comment_metadata=True,
                         preserve_underscores=True)
out = []
for node in tree.preorder_node_iter():
    leaves = sorted(leaf.taxon.label for leaf in node.leaf_iter())
    ann = {}
    for a in node.annotations:
        ann[a.name] = a.value
    out.append({"leaves": leaves, "length": node.edge.length, "annotations": ann})
json.dump(out, sys.stdout, indent=1)
