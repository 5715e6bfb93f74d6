#!/usr/bin/env bash
# Peak resident set and wall time of the default search (GTR+G4, 8 threads) on 100 x 2,000 DNA under heap
# settings in turn: the program's own (huge pages), the same with the 64 MB heap pad it once added, the
# system's heap, smaller pads, fewer thread heaps. Each line names its setting, the peak in KiB, the seconds, and a digest of the tree (the same
# in every run).
# Run: bench/ml_heap_settings.sh   (after scripts/build.sh); CORES=0-7, LOOPS="1 2", KEYS picks settings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BIN:-$root/build/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 100 2000 HKY+G4 1 s100.phy s100.nwk
# shellcheck source=bench/heap_settings.sh
. "$root/bench/heap_settings.sh"
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for loop in ${LOOPS:-1 2}; do
  for k in ${KEYS:-program pad system pad32 pad8 arenas4}; do
    # The program adds nothing to tunables that already name the huge-page setting.
    GLIBC_TUNABLES="${setting[$k]}" /usr/bin/time -f "%M %e" -o t.txt taskset -c "${CORES:-0-7}" \
      "$bin/bench_ml_search" --search=s100.phy:GTR+G4:1:8:"$k.nwk" > /dev/null
    echo "$loop $k: $(cat t.txt) $(md5sum < "$k.nwk" | cut -c1-8) load $(cut -d' ' -f1 /proc/loadavg)"
  done
done
