#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of src/ (or the paths given, as regular
# expressions on file names), using the build's compile commands. Exits 1 when a check reports anything.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh"
paths=("$@")
[ ${#paths[@]} -eq 0 ] && paths=("$root/src/")
# The build's commands without its precompiled headers (the compiler's, which clang cannot read).
db="$(mktemp -d)"
trap 'rm -rf "$db"' EXIT
/usr/bin/python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, re, sys
entries = [e for e in json.load(open(sys.argv[1])) if not e["file"].endswith("cmake_pch.hxx.cxx")]
for e in entries:
    e["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -Winvalid-pch", "", e["command"])
json.dump(entries, open(sys.argv[2], "w"))
PY
run-clang-tidy -quiet -p "$db" -j "${JOBS:-$(nproc)}" "${paths[@]}" >"$db/out.txt" 2>/dev/null || true
if grep -E "(warning|error):" "$db/out.txt" | sort -u | grep .; then
  exit 1
fi
echo "clang-tidy: nothing found"
