#!/usr/bin/env bash
# Neighbour joining on bench_disttree's seeded random matrices beside quicktree (Debian's quicktree) on the same
# matrix written as PHYLIP text: per size and repetition, quicktree, then our bounded search, then (with
# SCAN=1) our full row scan, each a process of its own under /usr/bin/time (wall seconds, peak KiB).
# quicktree's time includes reading the text; ours makes the matrix in memory.
# Usage: bench/nj_vs_quicktree.sh "1000 3000 5000 10000" [repetitions] [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sizes="${1:-1000 3000 5000}"
reps="${2:-3}"
build="${3:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc); $(uptime)"
for n in $sizes; do
  "$build/bin/bench_disttree" phylip "$n" "$work/m$n.phy"
  for rep in $(seq "$reps"); do
    /usr/bin/time -f "n=$n rep=$rep quicktree %e s %M KiB" quicktree -in m -out t "$work/m$n.phy" > "$work/t$n.nwk"
    /usr/bin/time -f "n=$n rep=$rep bounded %e s %M KiB" "$build/bin/bench_disttree" nj "$n" bounded > /dev/null
    if [[ "${SCAN:-0}" == 1 ]]; then
      /usr/bin/time -f "n=$n rep=$rep scan %e s %M KiB" "$build/bin/bench_disttree" nj "$n" scan > /dev/null
    fi
  done
  rm -f "$work/m$n.phy"
done
echo "$(uptime)"
