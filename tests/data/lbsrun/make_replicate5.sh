#!/usr/bin/env bash
# IQ-TREE 2's fast search (Debian's iqtree) of the sixth bootstrap replicate of sim.phy that this program
# draws with seed 1 (bench_ml_boot's BOOT_DUMP writes every replicate's sites as drawn): its tree,
# replicate5_iqtree.nwk. Run after scripts/build.sh: tests/data/lbsrun/make_replicate5.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bench="${BENCH:-$here/../../../build/bin/bench_ml_boot}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
BOOT_DUMP="$work" "$bench" --boot="$here/sim.phy:6:4" > /dev/null
(cd "$work" && iqtree2 -s rep5.phy -m GTR+F+G4 -fast -T 1 --seed 1 -redo -quiet -pre iq > /dev/null)
cp "$work/iq.treefile" "$here/replicate5_iqtree.nwk"
