#!/usr/bin/env python3
"""DendroPy's reading of the peer files, as the fixtures the split tests compare with. Every split is
written as the taxa on the side without the greatest taxon name, sorted and joined by "|".

  peer_splits.py counts TREES           split counts over a tree file (DendroPy's split distribution)
  peer_splits.py labels TREE            the support label of every internal edge (IQ-TREE's -sup output)
  peer_splits.py lengths TREE           the length of every internal edge (PHYLIP consense's counts)

tree_splits is shared by the scripts that tabulate peers' bootstrap trees (tests/data/lbsrun/run_iqtree.sh and
tests/data/mlboot/run_laurasiatherian.sh through replicate_splits, bench/ml_replicate_search_vs_iqtree.sh) and
by tests/data/lbs/make_fixture.py.
"""
import sys

import dendropy


def side(taxa, all_names):
    names = set(t.label for t in taxa)
    if max(all_names) in names:
        names = set(all_names) - names
    return "|".join(sorted(names))


def tree_splits(tree, taxa, anchor):
    """The splits of a DendroPy tree over the labels taxa, each the taxa on the side without anchor, sorted
    and joined by ","; only those with two taxa or more on each side (the bootstrap tables' form)."""
    out = set()
    for node in tree.postorder_internal_node_iter():
        if node.parent_node is None:
            continue
        side = {leaf.taxon.label for leaf in node.leaf_iter()}
        if anchor in side:
            side = set(taxa) - side
        if 1 < len(side) < len(taxa) - 1:
            out.add(",".join(sorted(side)))
    return out


def replicate_splits(ml_path, replicate_paths, anchor):
    """The splits (tree_splits) of the ML tree in ml_path and of every tree in the replicate files, over the
    ML tree's taxa: the ML tree's set and a list of one set a replicate tree."""
    ns = dendropy.TaxonNamespace()
    ml = dendropy.Tree.get(path=ml_path, schema="newick", preserve_underscores=True, taxon_namespace=ns)
    taxa = sorted(t.label for t in ns)
    reps = []
    for f in replicate_paths:
        for t in dendropy.TreeList.get(path=f, schema="newick", preserve_underscores=True, taxon_namespace=ns):
            reps.append(tree_splits(t, taxa, anchor))
    return tree_splits(ml, taxa, anchor), reps


def nontrivial(n, size):
    return 2 <= size <= n - 2


def counts(path):
    tl = dendropy.TreeList.get(path=path, schema="newick", preserve_underscores=True, rooting="force-unrooted")
    tns = tl.taxon_namespace
    all_names = [t.label for t in tns]
    sd = dendropy.SplitDistribution(taxon_namespace=tns)
    for t in tl:
        sd.count_splits_on_tree(t, is_bipartitions_updated=False)
    out = {}
    for split, count in sd.split_counts.items():
        taxa = tns.bitmask_taxa_list(split)
        if not nontrivial(len(all_names), len(taxa)):
            continue
        key = side(taxa, all_names)
        out[key] = out.get(key, 0) + count
    print("# trees\t%d" % len(tl))
    for key in sorted(out):
        print("%s\t%g" % (key, out[key]))


def edges(path, what):
    tree = dendropy.Tree.get(path=path, schema="newick", preserve_underscores=True, rooting="force-unrooted")
    all_names = [t.label for t in tree.taxon_namespace]
    out = {}
    for node in tree.postorder_internal_node_iter():
        if node.parent_node is None:
            continue
        taxa = [leaf.taxon for leaf in node.leaf_iter()]
        if not nontrivial(len(all_names), len(taxa)):
            continue
        value = node.label if what == "labels" else node.edge.length
        out[side(taxa, all_names)] = value
    for key in sorted(out):
        print("%s\t%s" % (key, out[key]))


if __name__ == "__main__":
    if sys.argv[1] == "counts":
        counts(sys.argv[2])
    else:
        edges(sys.argv[2], sys.argv[1])
