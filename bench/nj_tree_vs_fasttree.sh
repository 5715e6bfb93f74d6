#!/usr/bin/env bash
# A Kimura 2-parameter neighbour-joining tree on bench_distance's 1,000 x 10,000 alignment (fixed seed), in one
# run: the tree launcher from the options to the finished tree, and FastTree's distance tree without its
# likelihood and minimum-evolution steps (FastTree -nt -noml -nome, Debian package fasttree).
# Usage: bench/nj_tree_vs_fasttree.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc); $(uptime | sed 's/.*load/load/')"
"$build/bin/bench_distance" --write-fasta="$work"
QT_QPA_PLATFORM=offscreen KEST_BENCH_FASTA="$work/aln_1000x10000.fasta" "$build/bin/ui_bench_nj_tree"
start=$(date +%s.%N)
FastTree -nt -noml -nome "$work/aln_1000x10000.fasta" > "$work/fasttree.nwk" 2> "$work/fasttree.log"
end=$(date +%s.%N)
echo "FastTree -nt -noml -nome $(echo "$end - $start" | bc) s"
echo "$(uptime | sed 's/.*load/load/')"
