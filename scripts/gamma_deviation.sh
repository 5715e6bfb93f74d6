#!/usr/bin/env bash
# Records how far the tabulated discrete-gamma rates lie from the exact category means
# (tests/data/gamma/table_vs_exact.tsv) and prints the largest deviation per shape as a Markdown table.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$root/src" "$root/scripts/gamma_deviation.cpp" "$root/src/gamma/GammaFuncs.cpp" \
  "$root/src/gamma/GammaTableData.cpp" "$root/src/gamma/GammaExact.cpp" -o "$work/gamma_deviation"
"$work/gamma_deviation" > "$root/tests/data/gamma/table_vs_exact.tsv"
awk -F'\t' '!/^#/ { if (!($2 in seen)) { seen[$2] = 1; order[++count] = $2 }
    d = $6 < 0 ? -$6 : $6; if (d > m[$1 "," $2]) m[$1 "," $2] = d }
  END { print "| shape | n = 4: largest relative deviation | n = 8: largest relative deviation |";
        print "|---|---|---|";
        for (i = 1; i <= count; i++) printf "| %g | %.2e | %.2e |\n", order[i] + 0, m["4," order[i]], m["8," order[i]] }' \
  "$root/tests/data/gamma/table_vs_exact.tsv"
