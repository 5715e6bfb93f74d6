# Every edge of a tree file as DendroPy reads it: the split (the side without the smallest taxon name,
# names sorted and joined by "|"), the edge length, and the label of the node below it ("" for none).
import sys
import dendropy

tree = dendropy.Tree.get(path=sys.argv[1], schema="newick", preserve_underscores=True)
names = sorted(t.label for t in tree.taxon_namespace)
ref = names[0]
edges = {}
for node in tree.postorder_node_iter():
    if node.parent_node is None:
        continue
    side = {leaf.taxon.label for leaf in node.leaf_iter()}
    if ref in side:
        side = set(names) - side
    key = "|".join(sorted(side))
    length, label = edges.get(key, (0.0, ""))
    edges[key] = (length + (node.edge.length or 0.0), label or (node.label or ""))
for key in sorted(edges):
    print("%s\t%.10g\t%s" % (key, edges[key][0], edges[key][1]))
