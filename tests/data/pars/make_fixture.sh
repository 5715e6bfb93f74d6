#!/bin/sh
# Makes every parsimony fixture here once (needs R with phangorn and PHYLIP); the tests read the results.
set -e
cd "$(dirname "$0")"
/usr/bin/Rscript simulate.R
./run_dnapars.sh small
./run_dnapars.sh s20 11 10
./run_dnapars.sh s40 11 10
./run_dnapars.sh s60 11 10
/usr/bin/Rscript evaluate.R
