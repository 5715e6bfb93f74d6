#!/bin/sh
# The alignment editor's ClustalW and MUSCLE commands beside Debian's clustalw 2.1 and muscle 5.1 run directly
# on the same simulated DNA set, with the same (default) settings, in the same run. Needs: scripts/build.sh --target ui_bench_align_editor.
# Usage: bench/align_editor_vs_clustalw.sh [N] [LENGTH] [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-50}
len=${2:-2000}
build=${3:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $n x $len"
/usr/bin/python3 "$here/../tests/data/clustalw/simulate_sets.py" "$work" dna $n $len 11
f="$work/dna$n.fa"
/usr/bin/time -f "clustalw: wall %e s, peak %M KB" sh -c "cd '$work' && clustalw -INFILE=dna$n.fa -ALIGN -OUTPUT=FASTA \
  -OUTFILE=out.fa -TYPE=DNA -PWDNAMATRIX=IUB -DNAMATRIX=IUB -PWGAPOPEN=15 -PWGAPEXT=6.66 -GAPOPEN=15 \
  -GAPEXT=6.66 > /dev/null"
/usr/bin/time -f "muscle: wall %e s, peak %M KB" muscle -align "$f" -output "$work/muscle.fa" 2> "$work/muscle.log" \
  || { cat "$work/muscle.log"; exit 1; }
tail -n 1 "$work/muscle.log"
KEST_BENCH_FASTA="$f" QT_QPA_PLATFORM=offscreen /usr/bin/time -f "editor: wall %e s, peak %M KB" \
  "$build/bin/ui_bench_align_editor" 2>&1 | grep -E "BM_|editor:|muscle:"
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
