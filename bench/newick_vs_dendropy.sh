#!/usr/bin/env bash
# Times the Newick reader against DendroPy (python3-dendropy) reading the same 100 trees of 2,000 taxa.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
KEST_BENCH_NEWICK_OUT="$dir/trees.nwk" "$root/build/bin/bench_tree_newick" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
/usr/bin/python3 - "$dir/trees.nwk" <<'PY'
import sys, time, dendropy
best = None
for _ in range(3):
    t = time.perf_counter()
    trees = dendropy.TreeList.get(path=sys.argv[1], schema="newick")
    best = min(best or 1e9, time.perf_counter() - t)
print("dendropy TreeList.get: %d trees, best of 3: %.0f ms" % (len(trees), best * 1000))
PY
