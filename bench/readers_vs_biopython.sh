#!/usr/bin/env bash
# Times every alignment reader (bench_readers) and, on the same files in the same run, Biopython's AlignIO
# (python3-biopython) and cat. Files go to a private temporary folder, removed at exit.
#   bench/readers_vs_biopython.sh TAXA SITES [NEXUS_TIMEOUT_SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
taxa=${1:-2000}
sites=${2:-10000}
nexus_timeout=${3:-1200}
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo "nproc $(nproc); $(uptime)"
"$root/build/bin/bench_readers" --taxa="$taxa" --sites="$sites" --reps=3 --dir="$dir" 2>/dev/null
bio() {
  /usr/bin/python3 - "$@" <<'PY'
import os, sys, time
from Bio import AlignIO
path, fmt, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
best = None
for _ in range(reps):
    t = time.perf_counter()
    aln = AlignIO.read(path, fmt)
    best = min(best or 1e300, time.perf_counter() - t)
print("%-45s %10.0f ms %9.1f MB/s  (%s, %d x %d)" % ("Biopython AlignIO " + fmt, best * 1000,
      os.path.getsize(path) / 1e6 / best, os.path.basename(path), len(aln), aln.get_alignment_length()))
PY
}
bio "$dir/big.fasta" fasta 3
bio "$dir/big.phy" phylip-relaxed 3
timeout "$nexus_timeout" bash -c "$(declare -f bio); bio '$dir/big.nex' nexus 1" ||
  echo "Biopython AlignIO nexus: not finished within ${nexus_timeout} s"
echo "$(uptime)"
