#!/usr/bin/python3
# Writes NEXUS tree files with DendroPy (Debian python3-dendropy), with and without a TRANSLATE table, rooted
# ([&R]) and unrooted ([&U]), with supports as node labels, and stores what DendroPy reads back from each in
# dendropy_read.txt: "file<TAB>rooted<TAB>yes|no" and "file<TAB>split<TAB>taxa (sorted, joined by |)<TAB>
# support<TAB>length" per edge below an internal node. The tree is made here by hand.
# Run: /usr/bin/python3 tests/data/nexustrees/make_trees.py
import os

import dendropy

here = os.path.dirname(os.path.abspath(__file__))
newick = ("(('Homo sapiens':0.1,'O''Brien':0.2)95:0.05,(('Mus (Cuvier, 1800)':0.3,a_b:0.15)80:0.07,"
          "(T5:0.25,T6:0.12)62:0.09)70:0.04);")
out = ["# made by make_trees.py with DendroPy %s" % dendropy.__version__]
for file, rooted, translate in [("dendropy_translate_rooted.nex", True, True),
                                ("dendropy_plain_unrooted.nex", False, False)]:
    tree = dendropy.Tree.get(data=newick, schema="newick", preserve_underscores=True,
                             rooting="force-rooted" if rooted else "force-unrooted")
    tree.write(path=os.path.join(here, file), schema="nexus", translate_tree_taxa=translate,
               suppress_rooting=False, unquoted_underscores=False)
    back = dendropy.Tree.get(path=os.path.join(here, file), schema="nexus")
    out.append("%s\trooted\t%s" % (file, "yes" if back.is_rooted else "no"))
    for node in back.postorder_internal_node_iter():
        if node.parent_node is None or node.label is None:
            continue
        taxa = sorted(leaf.taxon.label for leaf in node.leaf_iter())
        out.append("%s\tsplit\t%s\t%s\t%s" % (file, "|".join(taxa), node.label, repr(node.edge.length)))
with open(os.path.join(here, "dendropy_read.txt"), "w", encoding="utf-8") as h:
    h.write("\n".join(out) + "\n")
