#!/usr/bin/env bash
# IQ-TREE 2 (Debian's iqtree) nonparametric bootstrap of sim.phy: 100 replicates, GTR+F+G4, one thread.
# Writes iqtree_supports.tsv: every split of IQ-TREE's ML tree (the taxa on the side without t01, sorted,
# comma-separated) with its support in percent.
# Run: tests/data/lbsrun/run_iqtree.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/sim.phy" "$work/"
cd "$work"
cmd="iqtree2 -s sim.phy -m GTR+F+G4 -b 100 -T 1 --seed 1 -redo -quiet"
$cmd > /dev/null
{
  echo "# $cmd"
  /usr/bin/python3 - sim.phy.treefile <<'PY'
import sys
import dendropy
tree = dendropy.Tree.get(path=sys.argv[1], schema="newick", preserve_underscores=True)
taxa = sorted(t.label for t in tree.taxon_namespace)
for node in tree.postorder_internal_node_iter():
    if node.parent_node is None or node.label is None:
        continue
    side = {leaf.taxon.label for leaf in node.leaf_iter()}
    if "t01" in side:
        side = set(taxa) - side
    if 1 < len(side) < len(taxa) - 1:
        print("%s\t%s" % (",".join(sorted(side)), node.label))
PY
} > "$here/iqtree_supports.tsv"
