#!/usr/bin/env bash
# Branch-and-bound parsimony on the simulated 12-, 14- and 16-taxon alignments of tests/data/exactpars:
# this engine (bench_exactpars, one thread) beside PHYLIP dnapenny (Debian package phylip) and R phangorn's
# bab (r-cran-phangorn) on the same files; the peers' wall times include reading the file.
# Run: bench/exactpars_vs_dnapenny.sh   (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="$root/tests/data/exactpars"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc: $(nproc)"
for n in 12 14 16; do
  cp "$data/bb$n.phy" "$work/"
  (cd "$work" && sh "$data/run_dnapenny.sh" "bb$n" && echo "bb$n dnapenny: $(grep -E 'steps|trees|seconds' bb$n.dnapenny.txt | tr '\n' ' ')")
done
(cd "$work" && Rscript "$data/run_bab.R" bb12 bb14 bb16 && for n in 12 14 16; do
  echo "bb$n bab: $(grep -E 'steps|trees|seconds' bb$n.bab.txt | tr '\n' ' ')"; done)
KEST_EXACTPARS_DATA="$data" "$root/build/bin/bench_exactpars" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
