#!/usr/bin/env bash
# Kimura 2-parameter distances with analytical variances on bench_distance's 1,000 x 10,000 alignment (fixed
# seed), in one run: the Analysis menu's command to the shown window, the engine alone (1 thread and every
# core), and ape's dist.dna (K80, variance = TRUE). Needs r-base-core and r-cran-ape from Debian.
# Usage: bench/dist_command_vs_ape.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc); $(uptime | sed 's/.*load/load/')"
"$build/bin/bench_distance" --write-fasta="$work"
QT_QPA_PLATFORM=offscreen KEST_BENCH_FASTA="$work/aln_1000x10000.fasta" "$build/bin/ui_bench_dist_command"
"$build/bin/bench_distance" --benchmark_filter='BM_Kimura2Para/taxa:1000/sites:10000/threads:[0-9]+/gamma_var:2'
Rscript -e "suppressMessages(library(ape)); x <- read.dna('$work/aln_1000x10000.fasta', format = 'fasta');
  t <- system.time(d <- dist.dna(x, model = 'K80', variance = TRUE, pairwise.deletion = TRUE))[['elapsed']];
  cat(sprintf('ape dist.dna K80 + variance %.2f s\n', t))"
echo "$(uptime | sed 's/.*load/load/')"
