#!/usr/bin/python3
"""Reads a rooted Newick time tree with DendroPy and prints, per internal node, its clade (sorted taxon
labels, comma-joined) and the age DendroPy computes from the branch lengths, as JSON.

usage: read_newick_ages.py FILE
"""
import json
import sys

import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="newick", rooting="force-rooted",
                         preserve_underscores=True)
tree.calc_node_ages(is_force_max_age=True)
out = []
for node in tree.postorder_internal_node_iter():
    labels = sorted(leaf.taxon.label for leaf in node.leaf_iter())
    out.append({"clade": ",".join(labels), "age": node.age})
print(json.dumps(out))
