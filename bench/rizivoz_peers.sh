#!/bin/sh
# Divergence-time benchmark: RizIvoz relative, calibrated (ingroup root fixed at 100) and tip-dated runs on
# seeded trees of 200, 1,000, 10,000 and 50,000 taxa and a 10,000-taxon caterpillar, beside ape
# chronos(model = "clock") with the same fixed root and TreeTime's root-to-tip clock keeping the root.
# usage: BUILD_DIR=build sh bench/rizivoz_peers.sh   (CHRONOS="r200 r1k" also gives chronos the 1,000-taxon tree)
set -e
BUILD_DIR=${BUILD_DIR:-build}
HERE=$(cd "$(dirname "$0")" && pwd)
TREES=$(mktemp -d)
trap 'rm -rf "$TREES"' EXIT
/usr/bin/python3 "$HERE/rizivoz_trees.py" "$TREES"
echo "nproc: $(nproc)  load: $(cut -d' ' -f1-3 /proc/loadavg)"
RIZIVOZ_TREES="$TREES" "$BUILD_DIR/bin/bench_rizivoz" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
for t in ${CHRONOS:-r200}; do
  echo "chronos $t: $(Rscript "$HERE/rizivoz_chronos.R" "$TREES/${t}_in.nwk")"
done
for t in r200 r1k r10k r50k cat10k; do
  start=$(date +%s.%N)
  (cd "$TREES" && treetime clock --tree "${t}_in.nwk" --dates "${t}_dates.csv" --keep-root \
      --sequence-length 1000 --outdir "tt_$t" > "tt_$t.log" 2>&1) || echo "treetime $t failed: $(tail -1 "$TREES/tt_$t.log")"
  end=$(date +%s.%N)
  echo "treetime $t: $(echo "$end - $start" | bc) s, $(grep -- '--rate:' "$TREES/tt_$t.log" | tr -s ' \t' ' ')"
done
