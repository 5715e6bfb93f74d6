#!/usr/bin/env bash
# Makes the peer corpus: one simulated alignment (fixed seed) and the trees that IQ-TREE 2, RAxML,
# FastTree, PhyML and quicktree (Debian packages iqtree, raxml, fasttree, phyml, quicktree) write for it,
# then DendroPy's reading of every tree file (python3-dendropy) as the fixture the tests compare with.
# Run from anywhere; writes into tests/data/tree/corpus. The versions used are recorded in versions.txt.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/corpus"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
/usr/bin/python3 "$here/simulate_alignment.py" aln
cp aln.phy "$out/aln.phy"

# IQ-TREE 2: one kind of support per run.
iqtree2 -s aln.phy -m JC -seed 1 -nt 1 --prefix ufboot -B 1000 -wbt -quiet
iqtree2 -s aln.phy -m JC -seed 1 -nt 1 --prefix alrt -alrt 1000 -quiet
iqtree2 -s aln.phy -m JC -seed 1 -nt 1 --prefix abayes -abayes -quiet
iqtree2 -s aln.phy -m JC -seed 1 -nt 1 --prefix plain -quiet
cp ufboot.treefile "$out/iqtree_ufboot.nwk"
cp alrt.treefile "$out/iqtree_alrt.nwk"
cp abayes.treefile "$out/iqtree_abayes.nwk"
cp plain.treefile "$out/iqtree_plain.nwk"
cp ufboot.ufboot "$out/iqtree_ufboot_trees.nwk"

# RAxML: best tree, bootstrap supports as numbers and as bracketed branch labels.
raxmlHPC -T 2 -f a -m GTRGAMMA -p 12345 -x 12345 -N 20 -s aln.phy -n run > /dev/null
cp RAxML_bestTree.run "$out/raxml_best.nwk"
cp RAxML_bipartitions.run "$out/raxml_bipartitions.nwk"
cp RAxML_bipartitionsBranchLabels.run "$out/raxml_branchlabels.nwk"

# FastTree: local supports as decimals.
FastTree -nt -quiet aln.fasta > "$out/fasttree.nwk"

# PhyML: SH-like supports.
PHYMLMPI=no phyml -i aln.phy -d nt -m JC69 -b -4 --r_seed 1 --no_memory_check > /dev/null
cp aln.phy_phyml_tree.txt "$out/phyml.nwk"

# quicktree: neighbour joining from the alignment, with bootstrap counts; its output spans lines.
quicktree -in a -boot 100 aln.sto > "$out/quicktree.nwk"

for p in iqtree raxml fasttree phyml quicktree python3-dendropy; do
  echo "$p $(dpkg-query -W -f='${Version}' "$p")"
done > "$out/versions.txt"

/usr/bin/python3 "$here/dendropy_splits.py" "$out"/*.nwk > "$out/dendropy_splits.txt"
