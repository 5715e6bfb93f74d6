#!/usr/bin/env bash
# Python's csv module and openpyxl (write-only workbook) writing the 5,000-taxon matrix that
# build/bin/ui_bench_matrix_window exported: its CSV is read first (not timed), then written by each.
# Usage: KEST_BENCH_OUT=/tmp/b build/bin/ui_bench_matrix_window && bench/matrix_export_vs_python.sh /tmp/b
# PEERS=csv times the csv module alone.
set -euo pipefail
dir="${1:-/tmp}"
/usr/bin/python3 - "$dir" "${PEERS:-csv,openpyxl}" <<'PY'
import csv, sys, time
d = sys.argv[1]
peers = sys.argv[2].split(",")
with open(f"{d}/kest_bench_matrix.csv", newline="") as f:
    rows = list(csv.reader(f))
rows = rows[:1] + [[c if i == 0 or c in ("", "?") else float(c) for i, c in enumerate(r)] for r in rows[1:]]
t = time.perf_counter()
with open(f"{d}/python_matrix.csv", "w", newline="") as f:
    w = csv.writer(f)
    for r in rows:
        w.writerow([c if isinstance(c, str) else f"{c:.6f}" for c in r])
print(f"python csv: {time.perf_counter() - t:.1f} s")
if "openpyxl" not in peers:
    sys.exit(0)
import openpyxl
t = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("MatrixOutput")
for r in rows:
    ws.append([None if c == "" else c for c in r])
wb.save(f"{d}/python_matrix.xlsx")
print(f"openpyxl: {time.perf_counter() - t:.1f} s")
PY
