#!/usr/bin/env bash
# Every tracked C++ source follows .clang-format; names each file that does not (clang-format -i FILE mends it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1 |
  grep -o '^[^:]*\.\(cpp\|h\):' | sort -u | sed 's/:$//' >"${TMPDIR:-/tmp}/kest-format.$$" || true
if [ -s "${TMPDIR:-/tmp}/kest-format.$$" ]; then
  echo "not formatted as .clang-format says:"
  cat "${TMPDIR:-/tmp}/kest-format.$$"
  rm -f "${TMPDIR:-/tmp}/kest-format.$$"
  exit 1
fi
rm -f "${TMPDIR:-/tmp}/kest-format.$$"
echo "formatting: every source as .clang-format says"
