#!/usr/bin/env bash
# IQ-TREE 2 (Debian's iqtree) nonparametric bootstrap of sim.phy, GTR+F+G4, one thread per run. One replicate
# of 20 x 20,000 took 10 to 30 minutes on this machine under load (see iqtree_supports.tsv), so 100 replicates
# (hours) did not fit: RUNS lists seed:replicates pairs run side by side, and their replicate trees are pooled.
# Writes iqtree_supports.tsv: every split of the first run's ML tree (the taxa on the side without t01, sorted,
# comma-separated) with the percentage of pooled replicate trees that hold it.
# Run: RUNS="1:1 2:5 3:5 4:5" tests/data/lbsrun/run_iqtree.sh   (default: RUNS="1:100")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-1:100}
cmds=()
for r in $runs; do
  seed=${r%%:*} reps=${r##*:}
  mkdir -p "$work/s$seed"
  cp "$here/sim.phy" "$work/s$seed/"
  cmd="iqtree2 -s sim.phy -m GTR+F+G4 -b $reps -T 1 --seed $seed -redo -quiet"
  cmds+=("$cmd")
  (cd "$work/s$seed" && nice $cmd > /dev/null) &
done
wait
first=${runs%% *}
first=${first%%:*}
{
  for c in "${cmds[@]}"; do echo "# $c"; done
  /usr/bin/python3 - "$work/s$first/sim.phy.treefile" "$work"/s*/sim.phy.boottrees <<'PY'
import sys
import dendropy

def splits(path_or_tree, taxa):
    tree = path_or_tree
    out = []
    for node in tree.postorder_internal_node_iter():
        if node.parent_node is None:
            continue
        side = {leaf.taxon.label for leaf in node.leaf_iter()}
        if "t01" in side:
            side = set(taxa) - side
        if 1 < len(side) < len(taxa) - 1:
            out.append(",".join(sorted(side)))
    return out

ns = dendropy.TaxonNamespace()
ml = dendropy.Tree.get(path=sys.argv[1], schema="newick", preserve_underscores=True, taxon_namespace=ns)
taxa = sorted(t.label for t in ns)
reps = []
for f in sys.argv[2:]:
    for t in dendropy.TreeList.get(path=f, schema="newick", preserve_underscores=True, taxon_namespace=ns):
        reps.append(set(splits(t, taxa)))
print("# %d pooled replicate trees" % len(reps))
for s in sorted(splits(ml, taxa)):
    print("%s\t%.1f" % (s, 100.0 * sum(s in r for r in reps) / len(reps)))
PY
} > "$here/iqtree_supports.tsv"
