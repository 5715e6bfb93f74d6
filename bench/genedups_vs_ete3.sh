#!/usr/bin/env bash
# The unrooted gene-duplication search over every rooting: Kest on 2,000 gene leaves of 200 species, and Kest
# beside a brute force with ete3 (python3-ete3: set_outgroup on every branch, then get_descendant_evol_events
# and reconcile) on a size both finish. Trees from ete3's populate with a fixed seed.
# Usage: BUILD_DIR=build bench/genedups_vs_ete3.sh [small leaves] [small species]; ete3's reconciliation
# brute force runs only up to 40 leaves.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
small="${1:-100}"
smallSpecies="${2:-20}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
make_trees() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import random, sys
from ete3 import Tree
n, s, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(7102)
sp = Tree()
sp.populate(s, names_library=["sp%d" % i for i in range(s)], random_branches=False)
gene = Tree()
gene.populate(n, names_library=["g%d_sp%d" % (i, i if i < s else random.randrange(s)) for i in range(n)],
              random_branches=False)
open(out + "/gene.nwk", "w").write(gene.write(format=9) + "\n")
open(out + "/species.nwk", "w").write(sp.write(format=9) + "\n")
PY
}
run_kest() {
  KEST_BENCH_GENE_TREE="$1/gene.nwk" KEST_BENCH_SPECIES_TREE="$1/species.nwk" "$build/bin/bench_genedups" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "kest|_mean|_min"
}
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
mkdir -p "$dir/big" "$dir/small"
make_trees 2000 200 "$dir/big"
echo "== 2000 gene leaves, 200 species"
run_kest "$dir/big"
make_trees "$small" "$smallSpecies" "$dir/small"
echo "== $small gene leaves, $smallSpecies species"
run_kest "$dir/small"
/usr/bin/python3 - "$dir/small" <<'PY'
import sys, time
from ete3 import PhyloTree
d = sys.argv[1]
sp_name = lambda name: name.split("_", 1)[1]
species = PhyloTree(open(d + "/species.nwk").read(), sp_naming_function=lambda x: x)
for label in ("overlap", "reconciliation"):
    if label == "reconciliation" and len(species) > 0 and len(open(d + "/gene.nwk").read().split(",")) > 40:
        print("ete3 reconciliation: not run above 40 gene leaves (100 leaves did not end within 25 minutes)")
        continue
    tree = PhyloTree(open(d + "/gene.nwk").read(), sp_naming_function=sp_name)
    start = time.perf_counter()
    nodes = [x for x in tree.traverse("preorder") if not x.is_root()]
    ref = sorted(tree.get_leaf_names())[0]
    counts = {}
    for node in nodes:
        tree.set_outgroup(node)
        side = set(node.get_leaf_names())
        key = frozenset(side if ref not in side else set(tree.get_leaf_names()) - side)
        if key in counts:
            continue
        if label == "overlap":
            counts[key] = sum(1 for e in tree.get_descendant_evol_events() if e.etype == "D")
        else:
            counts[key] = sum(1 for e in tree.reconcile(species)[1] if e.etype == "D")
    fewest = min(counts.values())
    best = sum(1 for v in counts.values() if v == fewest)
    ms = (time.perf_counter() - start) * 1000
    print("ete3 %s: %d rootings, fewest duplications %d, best rootings %d, %.0f ms" % (label, len(counts), fewest, best, ms))
PY
