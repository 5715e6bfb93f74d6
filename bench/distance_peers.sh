#!/usr/bin/env bash
# Times the peers on the alignments of bench_distance: ape's dist.dna (K80 with gamma 0.5 and variances, and
# plain K80) and FastTree's distance matrix. Needs r-base-core, r-cran-ape and fasttree from Debian.
# Usage: bench/distance_peers.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bin/bench_distance" --write-fasta="$work"
for aln in aln_1000x10000 aln_5000x1000; do
  Rscript -e "suppressMessages(library(ape)); x <- read.dna('$work/$aln.fasta', format = 'fasta');
    t1 <- system.time(d <- dist.dna(x, model = 'K80', gamma = 0.5, variance = TRUE, pairwise.deletion = TRUE))[['elapsed']];
    t2 <- system.time(d <- dist.dna(x, model = 'K80', pairwise.deletion = TRUE))[['elapsed']];
    cat(sprintf('%s ape K80+gamma+variance %.2f s; ape K80 %.2f s\n', '$aln', t1, t2))"
  start=$(date +%s.%N)
  fasttree -nt -makematrix "$work/$aln.fasta" > "$work/$aln.matrix" 2> /dev/null
  end=$(date +%s.%N)
  echo "$aln fasttree -makematrix $(echo "$end - $start" | bc) s"
done
# FastTree's fastest distance tree on the 1,000-taxon alignment, beside bench_distance's BM_JukesCantorNJ.
start=$(date +%s.%N)
fasttree -nt -noml -nome "$work/aln_1000x10000.fasta" > "$work/aln_1000x10000.nwk" 2> /dev/null
end=$(date +%s.%N)
echo "aln_1000x10000 fasttree -noml -nome $(echo "$end - $start" | bc) s"
