#!/usr/bin/env bash
# Pairwise maximum-likelihood distances under WAG on 60 taxa x 1,000 amino acids: this engine
# (bench_ml_pairdist, 1 to 8 threads) beside R phangorn's dist.ml (Debian package r-cran-phangorn) on the same
# alignment and frequencies; phangorn's figure is the fastest of 5 calls after reading the alignment.
# Run: bench/ml_pairdist_vs_phangorn.sh   (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bin/bench_ml_pairdist"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bin" --export="$work"
echo "nproc: $(nproc)"
Rscript -e "
suppressMessages(library(phangorn))
x <- read.phyDat('$work/prot60.phy', format = 'phylip', type = 'AA')
t <- sapply(1:5, function(i) system.time(dist.ml(x, model = 'WAG'))[['elapsed']])
cat(sprintf('phangorn dist.ml WAG: %.1f ms (fastest of 5)\n', min(t) * 1000))
"
"$bin" --benchmark_min_time=1
