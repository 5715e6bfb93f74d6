#!/usr/bin/python3
"""Reads a NEXUS time tree with DendroPy and prints, per internal node, its clade (sorted taxon labels,
comma-joined), the age DendroPy computes from the branch lengths and the "divtime" node annotation, as JSON.

usage: read_nexus.py FILE
"""
import json
import sys

import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="nexus", extract_comment_metadata=True,
                         preserve_underscores=True)
tree.calc_node_ages(is_force_max_age=True)
out = []
for node in tree.postorder_internal_node_iter():
    labels = sorted(leaf.taxon.label for leaf in node.leaf_iter())
    divtime = None
    for a in node.annotations:
        if a.name == "divtime":
            divtime = float(a.value)
    out.append({"clade": ",".join(labels), "age": node.age, "divtime": divtime})
print(json.dumps(out))
