#!/usr/bin/env bash
# IQ-TREE 2's (Debian's iqtree) ultrafast bootstrap of sim.phy (simulate.R): GTR+F+G4, 1,000 replicates,
# seed 1. Writes ufboot_supports.tsv: every split of its ML tree (the taxa on the side without t01, sorted,
# comma-separated) with the support IQ-TREE gives it. Run: tests/data/lbsrun/clean/run_iqtree_ufboot.sh
# (RUN_DIR=dir reads a finished run of the same command in dir instead of running it).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -n "${RUN_DIR:-}" ]; then
  work="$RUN_DIR"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cp "$here/sim.phy" "$work/"
  (cd "$work" && iqtree2 -s sim.phy -m GTR+F+G4 -B 1000 -T 4 --seed 1 -redo > /dev/null)
fi
{
  echo "# $(grep -m1 '^Command:' "$work/sim.phy.log" | sed 's/^Command: *//')   ($(iqtree2 --version | head -1))"
  /usr/bin/python3 - "$work/sim.phy.treefile" <<'PY'
import re
import sys

text = open(sys.argv[1]).read().strip().rstrip(";")
tokens = re.findall(r"\(|\)|,|:[^(),;]+|[^(),:;]+", text)
stack, groups, last = [[]], [], None
for tok in tokens:
    if tok == "(":
        stack.append([])
    elif tok == ")":
        members = stack.pop()
        stack[-1].extend(members)
        last = [set(members), None]
        groups.append(last)
    elif tok == "," or tok.startswith(":"):
        continue
    elif last is not None and groups and groups[-1] is last and last[1] is None and tok[0].isdigit():
        last[1] = tok
    else:
        stack[-1].append(tok)
        last = None
taxa = set(stack[0])
for side, label in groups:
    if label is None:
        continue
    if "t01" in side:
        side = taxa - side
    if 1 < len(side) < len(taxa) - 1:
        print("%s\t%s" % (",".join(sorted(side)), label))
PY
} > "$here/ufboot_supports.tsv"
