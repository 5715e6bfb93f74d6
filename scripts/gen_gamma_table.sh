#!/usr/bin/env bash
# Regenerates the compiled discrete-gamma bin table (src/gamma/GammaTableData.cpp) with Boost.Math.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$root/src" "$root/scripts/gen_gamma_table.cpp" -o "$work/gen_gamma_table"
"$work/gen_gamma_table" > "$work/GammaTableData.cpp"
if command -v clang-format >/dev/null; then clang-format -i --style=file:"$root/.clang-format" "$work/GammaTableData.cpp"; fi
mv "$work/GammaTableData.cpp" "$root/src/gamma/GammaTableData.cpp"
echo "wrote src/gamma/GammaTableData.cpp"
