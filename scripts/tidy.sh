#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the sources of src/ (or the paths given, as regular
# expressions on file names), using the build's compile commands. Exits 1 when a check reports anything.
# A missing clang-tidy fails: a check that cannot run must not pass.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for tool in clang-tidy run-clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/setup.sh installs it): nothing checked" >&2
    exit 1
  fi
done
build="${BUILD_DIR:-$root/build}"
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh"
paths=("$@")
[ ${#paths[@]} -eq 0 ] && paths=("$root/src/")
# The build's commands without its precompiled headers (the compiler's, which clang cannot read).
db="$(mktemp -d)"
trap 'rm -rf "$db"' EXIT
/usr/bin/python3 - "$build/compile_commands.json" "$db/compile_commands.json" "${paths[@]}" <<'PY'
import json, re, sys
entries = [e for e in json.load(open(sys.argv[1])) if not e["file"].endswith("cmake_pch.hxx.cxx")]
for e in entries:
    e["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -Winvalid-pch", "", e["command"])
json.dump(entries, open(sys.argv[2], "w"))
# Paths that match no unit would check nothing and pass.
if not any(re.search(p, e["file"]) for p in sys.argv[3:] for e in entries):
    sys.exit("clang-tidy: no unit of the build matches " + " ".join(sys.argv[3:]))
PY
status=0
run-clang-tidy -quiet -p "$db" -j "${JOBS:-$(nproc)}" "${paths[@]}" >"$db/out.txt" 2>"$db/err.txt" || status=$?
if grep -E "(warning|error):" "$db/out.txt" | sort -u | grep .; then
  exit 1
fi
# A unit clang-tidy could not read is a failure, not a clean result.
if [ "$status" -ne 0 ]; then
  echo "clang-tidy failed (status $status):" >&2
  tail -n 20 "$db/err.txt" >&2
  exit 1
fi
echo "clang-tidy: nothing found"
