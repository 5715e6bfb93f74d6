#!/usr/bin/python3
# Cluster moves done by DendroPy on the five-taxon tree: the dragged cluster leaves with its parent node,
# which is put on the target's branch. Writes moves.txt (clusters of two or more taxa, sorted), run once:
#   /usr/bin/python3 tests/data/treeedit/make_fixture.py > tests/data/treeedit/moves.txt
import dendropy

START = "((A:1,B:1):2,(C:3,(D:1,E:1):2):1);"
# (dragged cluster, target cluster), each given by its taxa.
MOVES = [("A", "D"), ("D,E", "B"), ("C", "A,B"), ("A,B", "E")]


def node_of(tree, taxa):
    want = set(taxa.split(","))
    for nd in tree.postorder_node_iter():
        if {leaf.taxon.label for leaf in nd.leaf_iter()} == want:
            return nd
    raise ValueError(taxa)


def move(source, target):
    tree = dendropy.Tree.get(data=START, schema="newick", rooting="force-rooted")
    p, q = node_of(tree, source), node_of(tree, target)
    a = p.parent_node
    a.remove_child(p)
    tree.suppress_unifurcations()
    q = node_of(tree, target)
    qa = q.parent_node
    qa.remove_child(q)
    joint = dendropy.Node()
    joint.add_child(p)
    joint.add_child(q)
    qa.add_child(joint)
    clusters = []
    for nd in tree.postorder_node_iter():
        tips = sorted(leaf.taxon.label for leaf in nd.leaf_iter())
        if len(tips) > 1:
            clusters.append(",".join(tips))
    return " ".join(sorted(clusters))


print("# dendropy", dendropy.__version__)
for s, t in MOVES:
    print(f"{s}>{t}\t{move(s, t)}")
