#!/bin/sh
# Remakes the exact-parsimony fixtures: simulated alignments, dnapenny's trees, phangorn bab's trees.
set -e
cd "$(dirname "$0")"
Rscript simulate.R
for n in bb4 bb6 bb8 bb9 bb10 bb12; do sh run_dnapenny.sh $n; done
Rscript run_bab.R bb4 bb6 bb8 bb9 bb10 bb12
