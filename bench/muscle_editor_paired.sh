#!/bin/sh
# The editor's "Align by MUSCLE" (ui_bench_align_editor, BM_EditorMuscle: from the command to the rows merged
# back into the grid) beside Debian's muscle run directly on the same simulated DNA set, one after the other
# in rounds; medians of the rounds. Wall times swing with the machine's load (MUSCLE runs a thread per core),
# so the CPU time (user + system) of MUSCLE and of everything the editor process ran is given too; the editor
# process's own start (the window, the file, no alignment) is measured apart and taken off.
# Needs: scripts/build.sh --target ui_bench_align_editor, muscle.
# Usage: bench/muscle_editor_paired.sh [N] [LENGTH] [ROUNDS] [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-50}
len=${2:-500}
rounds=${3:-3}
build=${4:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $n x $len, $rounds rounds, $(muscle -version 2>&1 | head -1)"
/usr/bin/python3 "$here/../tests/data/clustalw/simulate_sets.py" "$work" dna $n $len 11
f="$work/dna$n.fa"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
editor() {
  KEST_BENCH_FASTA="$f" QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%e %U %S" -o "$work/t" \
    "$build/bin/ui_bench_align_editor" --benchmark_filter="$1" > "$work/bm.txt" 2>&1 || true
}
for r in $(seq "$rounds"); do
  /usr/bin/time -f "%e %U %S" -o "$work/t" muscle -align "$f" -output "$work/m.fa" 2> "$work/m.log"
  awk '{print $1, $2 + $3}' "$work/t" >> "$work/direct.t"
  editor BM_EditorMuscle
  awk '{print $2 + $3}' "$work/t" >> "$work/editor_cpu.t"
  awk '/^BM_EditorMuscle/ {print $2 / 1000}' "$work/bm.txt" >> "$work/editor_wall.t"
  editor NONE
  awk '{print $2 + $3}' "$work/t" >> "$work/start_cpu.t"
done
dw=$(cut -d' ' -f1 "$work/direct.t" | median); dc=$(cut -d' ' -f2 "$work/direct.t" | median)
ew=$(median < "$work/editor_wall.t"); ec=$(median < "$work/editor_cpu.t"); sc=$(median < "$work/start_cpu.t")
echo "muscle directly: wall $dw s, CPU $dc s"
echo "editor, Align by MUSCLE: wall $ew s, CPU $(echo "$ec $sc" | awk '{printf "%.2f", $1 - $2}') s (process $ec s, its start $sc s)"
echo "ratio editor / direct: wall $(echo "$ew $dw" | awk '{printf "%.2f", $1/$2}'), CPU $(echo "$ec $sc $dc" | awk '{printf "%.2f", ($1 - $2)/$3}')"
echo "rounds, wall direct / editor: $(paste -d' ' "$work/direct.t" "$work/editor_wall.t" | awk '{printf "%s/%s ", $1, $3}')"
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
