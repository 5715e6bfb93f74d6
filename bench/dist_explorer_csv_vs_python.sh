#!/usr/bin/env bash
# Python's csv module writing the 5,000-taxon matrix that build/bin/ui_bench_dist_explorer exported: its CSV is
# read first (not timed), then written again row by row.
# Usage: KEST_BENCH_OUT=/tmp/b build/bin/ui_bench_dist_explorer && bench/dist_explorer_csv_vs_python.sh /tmp/b
set -euo pipefail
dir="${1:-/tmp}"
/usr/bin/python3 - "$dir" <<'PY'
import csv, sys, time
d = sys.argv[1]
with open(f"{d}/kest_bench_dist_explorer.csv", newline="") as f:
    rows = list(csv.reader(f))
rows = rows[:1] + [[c if i == 0 or c in ("", "?", "n/c") else float(c) for i, c in enumerate(r)] for r in rows[1:]]
t = time.perf_counter()
with open(f"{d}/python_dist_explorer.csv", "w", newline="") as f:
    w = csv.writer(f)
    for r in rows:
        w.writerow([c if isinstance(c, str) else f"{c:.6f}" for c in r])
print(f"python csv: {time.perf_counter() - t:.1f} s")
PY
