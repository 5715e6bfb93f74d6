#!/usr/bin/env bash
# Neighbour joining on bench_disttree's seeded random matrices beside quicktree (Debian's quicktree, run as its
# users run it: `quicktree -in m -out t FILE`) on the same matrix: per size and repetition, quicktree reading
# the PHYLIP text, then ours reading the same values from the program's own distance file as the program
# does (reader, distance data set, then the bounded search), then (with SCAN=1) our full row scan, each a
# process of its own under /usr/bin/time (wall seconds, peak KiB); ours also prints its reading's seconds.
# `cat` of both files is timed beside them, the floor of any reading, and beside `cat` the program's reading
# of the native file alone (header, matrix, distance data set: `bench_disttree read`). With QUICKTREE=0 the
# peer's runs are left out (at 10,000 taxa it takes about 12 minutes). No setting of the peer is changed.
# Usage: [CORES=7-14] [QUICKTREE=0] bench/nj_vs_quicktree.sh "1000 3000 5000 10000" [repetitions] [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sizes="${1:-1000 3000 5000}"
reps="${2:-3}"
build="${3:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run=()
[[ -n "${CORES:-}" ]] && run=(taskset -c "$CORES")
echo "nproc $(nproc); cores ${CORES:-all}; $(uptime)"
for n in $sizes; do
  "$build/bin/bench_disttree" phylip "$n" "$work/m$n.phy"
  "$build/bin/bench_disttree" native "$n" "$work/m$n.kst"
  echo "n=$n PHYLIP $(stat -c %s "$work/m$n.phy") bytes, native $(stat -c %s "$work/m$n.kst") bytes"
  for rep in $(seq "$reps"); do
    /usr/bin/time -f "n=$n rep=$rep cat native %e s" "${run[@]}" cat "$work/m$n.kst" > /dev/null
    /usr/bin/time -f "n=$n rep=$rep read alone %e s %M KiB" "${run[@]}" "$build/bin/bench_disttree" read "$n" \
      "$work/m$n.kst" 2>&1 | sed "s/^read .*:/n=$n rep=$rep read alone:/"
    if [[ "${QUICKTREE:-1}" != 0 ]]; then
      /usr/bin/time -f "n=$n rep=$rep quicktree %e s %M KiB" "${run[@]}" quicktree -in m -out t "$work/m$n.phy" \
        > "$work/t$n.nwk"
    fi
    /usr/bin/time -f "n=$n rep=$rep bounded %e s %M KiB" "${run[@]}" "$build/bin/bench_disttree" nj "$n" bounded "$work/m$n.kst" \
      2>&1 > /dev/null | sed "s/^read .*:/n=$n rep=$rep bounded read/"
    if [[ "${SCAN:-0}" == 1 ]]; then
      /usr/bin/time -f "n=$n rep=$rep scan %e s %M KiB" "${run[@]}" "$build/bin/bench_disttree" nj "$n" scan "$work/m$n.kst" \
        2>&1 > /dev/null | sed "s/^read .*:/n=$n rep=$rep scan read/"
    fi
  done
  rm -f "$work/m$n.phy" "$work/m$n.kst"
done
echo "$(uptime)"
