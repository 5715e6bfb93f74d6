#!/usr/bin/env bash
# Kills saves at random moments: a large data session, an ini file and each spreadsheet kind, ROUNDS times
# each (default 30). After every kill the target must be the whole old or the whole new file, and after the
# next save that runs to its end the folder must hold the target alone (no temporary, no sidecar).
#   scripts/kill_during_save.sh [ROUNDS [KIND...]]   KIND: session ini xlsx xls ods csv
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
rounds="${1:-30}"
shift || true
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(session ini xlsx xls ods csv)
"$root/scripts/build.sh" --target save_kill_probe >/dev/null
probe="$build/bin/save_kill_probe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Which variant a whole file holds, "" when it is not whole. Spreadsheets carry a date of writing, so they
# are read back instead of compared byte for byte.
variant_of() {
  local kind="$1" file="$2"
  case "$kind" in
    session | ini | csv)
      for v in 0 1; do cmp -s "$file" "$work/ref.$kind.$v" && { echo "$v"; return; }; done ;;
    xlsx | xls | ods)
      /usr/bin/python3 - "$kind" "$file" <<'PY' 2>/dev/null || true
import sys
kind, path = sys.argv[1], sys.argv[2]
if kind == "xlsx":
    import openpyxl
    ws = openpyxl.load_workbook(path, read_only=True).active
    rows = [[c for c in r] for r in ws.iter_rows(values_only=True)]
elif kind == "xls":
    import xlrd
    sh = xlrd.open_workbook(path).sheet_by_index(0)
    rows = [sh.row_values(i) for i in range(sh.nrows)]
else:
    # The content read straight from the archive: the ODS reader of Debian takes seconds for 20,000 rows.
    import zipfile
    import xml.etree.ElementTree as ET
    table = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
    text = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p"
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    rows = [["".join(c.itertext()) if c.find(text) is not None else c.get("{urn:oasis:names:tc:opendocument:xmlns:office:1.0}value")
             for c in r.iter(table + "table-cell")] for r in root.iter(table + "table-row")]
variants = {str(r[0]) for r in rows}
last = rows[-1]
if len(rows) == 20000 and len(variants) == 1 and float(last[9]) == 199998:
    print(variants.pop().split()[-1])
PY
      ;;
  esac
}

target_name() { case "$1" in session) echo "data.kdsx" ;; ini) echo "settings.ini" ;; *) echo "table.$1" ;; esac; }

start=$(date +%s)
for kind in "${kinds[@]}"; do
  dir="$work/$kind"
  mkdir -p "$dir"
  target="$dir/$(target_name "$kind")"
  # References, and how long a whole save takes.
  for v in 1 0; do
    ms=$("$probe" "$kind" "$target" "$v" | sed -n 's/^saved //p')
    cp "$target" "$work/ref.$kind.$v"
  done
  [ "$(variant_of "$kind" "$target")" = 0 ] || { echo "$kind: a whole save does not read back"; exit 1; }
  expected=0 old=0 whole_new=0
  for ((i = 1; i <= rounds; i++)); do
    new=$((1 - expected))
    "$probe" "$kind" "$target" "$new" >"$work/out" &
    pid=$!
    until grep -q saving "$work/out" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
    sleep "$(awk -v ms="$ms" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.3f", rand() * ms * 1.2 / 1000 }')"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    got=$(variant_of "$kind" "$target")
    if [ "$got" != "$expected" ] && [ "$got" != "$new" ]; then
      echo "$kind round $i: after the kill the target is neither the old nor the new file"; exit 1
    fi
    if [ "$got" = "$expected" ]; then old=$((old + 1)); else whole_new=$((whole_new + 1)); fi
    expected=$((1 - got))
    "$probe" "$kind" "$target" "$expected" >/dev/null
    [ "$(variant_of "$kind" "$target")" = "$expected" ] || { echo "$kind round $i: the next save is not whole"; exit 1; }
    left=$(find "$dir" -mindepth 1 ! -path "$target")
    [ -z "$left" ] || { echo "$kind round $i: left after the next save: $left"; exit 1; }
  done
  echo "$kind: $rounds kills, $old left the old file and $whole_new the new one; a whole save takes ${ms} ms"
done
echo "all kinds: $(($(date +%s) - start)) s"
