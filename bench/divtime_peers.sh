#!/bin/sh
# The identical-sequence search and site coverage beside Python (Debian /usr/bin/python3, NumPy) on the
# same seeded inputs, and the calibration density sampler on 1 and 8 workers:
#   BUILD_DIR=build sh bench/divtime_peers.sh   (after scripts/build.sh --target bench_divtime)
set -e
BUILD_DIR=${BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys, time
import numpy as np
work = sys.argv[1]
rng = np.random.default_rng(7778)
# 5,000 x 1,000 rows, one in ten a copy of an earlier row.
rows = ["".join(r) for r in rng.choice(list("ACGT"), size=(5000, 1000))]
for i in range(1, 5000):
    if rng.random() < 0.1:
        rows[i] = rows[rng.integers(0, i)]
open(work + "/rows.txt", "w").write("\n".join(rows) + "\n")
t = time.perf_counter()
groups, pairs = {}, []
for j, r in enumerate(rows):
    seen = groups.setdefault(r, [])
    pairs.extend((i, j) for i in seen)
    seen.append(j)
pairs.sort()
print("python hash grouping: %.1f ms, %d pairs" % ((time.perf_counter() - t) * 1e3, len(pairs)))
# 1,000 x 100,000 with gap runs, and a random rooted tree (random joins) over t0..t999.
n, m = 1000, 100000
has = rng.random((n, m)) > 0.02
for i in range(n):
    for _ in range(20):
        s = rng.integers(0, m)
        has[i, s:s + rng.integers(50, 2000)] = False
with open(work + "/aln.txt", "w") as f:
    for i in range(n):
        f.write("".join(np.where(has[i], "A", "-")) + "\n")
clades = [("t%d" % i, i) for i in range(n)]
joins = []
while len(clades) > 1:
    a = clades.pop(rng.integers(0, len(clades)))
    b = clades.pop(rng.integers(0, len(clades)))
    joins.append((a[1], b[1]))
    clades.append(("(%s,%s)" % (a[0], b[0]), n + len(joins) - 1))
open(work + "/tree.nwk", "w").write(clades[0][0] + ";\n")
t = time.perf_counter()
node = {i: has[i] for i in range(n)}
cover = []
for k, (a, b) in enumerate(joins):
    cover.append(np.count_nonzero(node[a] & node[b]) / m)
    node[n + k] = node[a] | node[b]
print("numpy coverage: %.1f ms, root %.6f" % ((time.perf_counter() - t) * 1e3, cover[-1]))
PY
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
KEST_BENCH_ROWS="$work/rows.txt" KEST_BENCH_ALIGNMENT="$work/aln.txt" KEST_BENCH_TREE="$work/tree.nwk" \
  "$BUILD_DIR/bin/bench_divtime" --benchmark_counters_tabular=true
