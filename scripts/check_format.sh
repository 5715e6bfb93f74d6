#!/usr/bin/env bash
# Every tracked C++ source follows .clang-format; names each file that does not (clang-format -i FILE mends it).
# The layout depends on the formatter's version, so a missing clang-format or another major version fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
want=14
cf="${CLANG_FORMAT:-clang-format}"
if ! command -v "$cf" >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it): formatting not checked" >&2
  exit 1
fi
have="$("$cf" --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$' || true)"
if [ "$have" != "$want" ]; then
  echo "clang-format $want is needed, found: $("$cf" --version)" >&2
  exit 1
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# Any diagnostic that is not a formatting one (a file it cannot read, a crash) fails the check too.
status=0
git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 40 "$cf" --dry-run --Werror >"$out" 2>&1 || status=$?
files="$(grep -o '^[^:]*\.\(cpp\|h\):[0-9]*:[0-9]*: error: code should be clang-formatted' "$out" |
  cut -d: -f1 | sort -u || true)"
if [ -n "$files" ]; then
  echo "not formatted as .clang-format says:"
  echo "$files"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "clang-format failed:" >&2
  cat "$out" >&2
  exit 1
fi
echo "formatting: every source as .clang-format says"
