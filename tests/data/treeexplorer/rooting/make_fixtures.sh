#!/bin/sh
# The rootings the explorer's tests expect, computed by independent peers from the trees made here (an
# eight-taxon tree with supports, five replicate trees sharing the clade t5,t6):
# - DendroPy (Debian python3-dendropy) re-roots on the branch of tip t4 and on the branch above t5,t6, and
#   writes every rooted cluster of each tree, one sorted taxon list per line, trees separated by "//";
# - phangorn's midpoint() (Debian r-cran-phangorn) roots nj.nwk on its midpoint.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
import dendropy

def clusters(tree):
    out = []
    for node in tree.postorder_node_iter():
        names = sorted(l.taxon.label for l in node.leaf_iter())
        if 1 < len(names) < len(tree.leaf_nodes()):
            out.append(",".join(names))
    return sorted(out)

def reroot(tree, names):
    tn = tree.taxon_namespace
    if len(names) == 1:
        node = tree.find_node_with_taxon_label(names[0])
    else:
        node = tree.mrca(taxon_labels=names)
    tree.reroot_at_edge(node.edge, update_bipartitions=False)
    return tree

for outgroup, suffix in ((["t4"], "tip"), (["t5", "t6"], "inner")):
    with open("dendropy_rooted_" + suffix + ".txt", "w") as f:
        for src in ("nj.nwk", "boot.nwk"):
            for tree in dendropy.TreeList.get(path=src, schema="newick", preserve_underscores=True):
                f.write("\n".join(clusters(reroot(tree, outgroup))) + "\n//\n")
PY
Rscript -e 'suppressMessages(library(phangorn)); t <- read.tree("nj.nwk"); t$node.label <- NULL;
  write.tree(midpoint(t), "phangorn_midpoint.nwk")'
