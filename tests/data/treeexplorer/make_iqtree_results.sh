#!/usr/bin/env bash
# The results of one IQ-TREE 2 run (Debian package iqtree) on the simulated corpus alignment, as the tree
# explorer opens them: the tree file and the consensus tree of the ultrafast bootstrap. Run once; writes
# iqtree_results/ beside this script and records the version.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/iqtree_results"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cp "$here/../tree/corpus/aln.phy" "$work/aln.phy"
cd "$work"
iqtree2 -s aln.phy -m JC -B 1000 -seed 1 -nt 1 -quiet
cp aln.phy.treefile "$out/aln.phy.treefile"
cp aln.phy.contree "$out/aln.phy.contree"
iqtree2 --version | head -1 > "$out/version.txt"
