# DendroPy's reading of a Newick file: the children of its base node (2 when written rooted), its taxa,
# and its splits taken as unrooted, each the side without the alphabetically first name, "|"-joined.
import sys

import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="newick", rooting="default-rooted",
                         preserve_underscores=True)
names = sorted(t.label for t in tree.taxon_namespace)
splits = []
for node in tree.postorder_internal_node_iter():
    side = {leaf.taxon.label for leaf in node.leaf_iter()}
    if names[0] in side:
        side = set(names) - side
    if 2 <= len(side) <= len(names) - 2:
        splits.append(",".join(sorted(side)))
print("root_children\t%d" % len(tree.seed_node.child_nodes()))
print("taxa\t%d" % len(names))
print("splits\t%s" % "|".join(sorted(set(splits))))
