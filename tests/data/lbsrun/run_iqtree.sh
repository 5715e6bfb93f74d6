#!/usr/bin/env bash
# IQ-TREE 2 (Debian's iqtree) nonparametric bootstrap of sim.phy, GTR+F+G4, one thread per run. One
# replicate's search on long_tips/sim.phy (20 x 20,000, 10,950 patterns) takes about 57 s of processor time,
# 1-3 wall minutes on this shared machine, so 100 replicates on one process do not fit a session: RUNS lists
# seed:replicates pairs run side by side, and their replicate trees are pooled. RUN_DIRS=dir1,dir2,... pools
# runs made earlier by such commands instead (each folder holds sim.phy.log, sim.phy.treefile when finished,
# and sim.phy.boottrees, which grows one tree per finished replicate).
# Writes iqtree_supports.tsv: every split of the first run's ML tree (the taxa on the side without t01, sorted,
# comma-separated) with the percentage of pooled replicate trees that hold it.
# Run: RUNS="1:25 2:25 3:25 4:25" tests/data/lbsrun/run_iqtree.sh   (default: RUNS="1:100")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
splits_dir="$here/../splits"
# DATA=folder takes sim.phy from there and writes its iqtree_supports.tsv there (default: this folder).
here="$(cd "${DATA:-$here}" && pwd)"
dirs=()
if [ -n "${RUN_DIRS:-}" ]; then
  IFS=, read -r -a dirs <<< "$RUN_DIRS"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  for r in ${RUNS:-1:100}; do
    seed=${r%%:*} reps=${r##*:}
    mkdir -p "$work/s$seed"
    cp "$here/sim.phy" "$work/s$seed/"
    (cd "$work/s$seed" && nice -n 19 iqtree2 -s sim.phy -m GTR+F+G4 -b "$reps" -T 1 --seed "$seed" -redo > /dev/null) &
    dirs+=("$work/s$seed")
  done
  wait
fi
{
  echo "# tests/data/lbsrun/run_iqtree.sh pooled the replicate trees of these runs (one folder each):"
  for d in "${dirs[@]}"; do
    echo "# $(grep -m1 '^Command:' "$d/sim.phy.log" | sed 's/^Command: *//')   ($(grep -c . "$d/sim.phy.boottrees") replicate trees)"
  done
  PYTHONPATH="$splits_dir" /usr/bin/python3 - "${dirs[0]}/sim.phy.treefile" "${dirs[@]/%//sim.phy.boottrees}" <<'PY'
import sys

from peer_splits import replicate_splits

own, reps = replicate_splits(sys.argv[1], sys.argv[2:], "t01")
print("# %d pooled replicate trees; ML tree of the first run" % len(reps))
for s in sorted(own):
    print("%s\t%.1f" % (s, 100.0 * sum(s in r for r in reps) / len(reps)))
PY
} > "$here/iqtree_supports.tsv"
