#!/bin/sh
# The in-process aligner beside clustalw on one simulated set per kind (same settings: the defaults).
# clustalw's pairwise time is read from its progress output; a second full run gives its peak memory.
# Needs: scripts/build.sh --target bench_clustalw. Usage: bench/clustalw_bench.sh [N] [LENGTH] [BUILD_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-500}
len=${2:-1000}
build=${3:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "nproc $cores, load $(cut -d' ' -f1-3 /proc/loadavg), $n x $len"
for kind in dna prot; do
  /usr/bin/python3 "$here/../tests/data/clustalw/simulate_sets.py" "$work" $kind $n $len 7
  f="$work/$kind$n.fa"
  if [ $kind = dna ]; then
    type="-TYPE=DNA -PWDNAMATRIX=IUB -DNAMATRIX=IUB -PWGAPOPEN=15 -PWGAPEXT=6.66 -GAPOPEN=15 -GAPEXT=6.66"
  else
    type="-TYPE=PROTEIN -PWMATRIX=GONNET -MATRIX=GONNET -PWGAPOPEN=10 -PWGAPEXT=0.1 -GAPOPEN=10 -GAPEXT=0.2"
  fi
  # clustalw's pairwise stage: from the start to its first line after the pairwise alignments.
  /usr/bin/python3 - "$work" $kind$n.fa "$type" <<'PY'
import subprocess, sys, time
work, name, extra = sys.argv[1], sys.argv[2], sys.argv[3].split()
t0 = time.time()
p = subprocess.Popen(["stdbuf", "-oL", "clustalw", "-INFILE=" + name, "-ALIGN", "-OUTPUT=FASTA",
                      "-OUTFILE=out.fa"] + extra, cwd=work, stdout=subprocess.PIPE, text=True)
pair = None
for line in p.stdout:
    if pair is None and "Guide tree" in line:
        pair = time.time() - t0
p.wait()
print("%s clustalw pairwise %.2f s, whole run %.2f s" % (name[:-3], pair or -1, time.time() - t0))
PY
  /usr/bin/time -f "$kind clustalw full %e s, peak %M KB" sh -c "cd '$work' && clustalw -INFILE=$kind$n.fa -ALIGN -OUTPUT=FASTA -OUTFILE=out.fa $type > /dev/null"
  for w in 1 $cores; do
    /usr/bin/time -f "$kind kest workers $w: total wall %e s, peak %M KB" "$build/bin/bench_clustalw" time "$f" $kind $w |
      sed "s/^/$kind kest workers $w: /"
  done
done
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
