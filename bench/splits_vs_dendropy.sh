#!/usr/bin/env bash
# Times the partition list against DendroPy's split distribution (python3-dendropy) counting the splits of the
# same 100 trees of 2,000 taxa (reading the file is not timed for DendroPy).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
KEST_BENCH_SPLITS_OUT="$dir/trees.nwk" "$root/build/bin/bench_partition_list" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$dir/trees.nwk" <<'PY'
import sys, time, dendropy
trees = dendropy.TreeList.get(path=sys.argv[1], schema="newick", rooting="force-unrooted")
best = None
for _ in range(3):
    t = time.perf_counter()
    sd = dendropy.SplitDistribution(taxon_namespace=trees.taxon_namespace)
    for tree in trees:
        sd.count_splits_on_tree(tree, is_bipartitions_updated=False)
    best = min(best or 1e9, time.perf_counter() - t)
print("dendropy SplitDistribution: %d trees, %d distinct splits, best of 3: %.0f ms" % (len(trees), len(sd.split_counts), best * 1000))
PY
