#!/usr/bin/env bash
# The bootstrap's resident set by phase: 100 replicates on 100 x 2,000 DNA (as ml_memory_vs_iqtree.sh makes
# it), 8 threads, the resident set sampled every 0.1 s and split at the end of the data's own search (the time
# bench_ml_boot prints). Each line: the setting, the peak of the data's search, the resident set when the
# replicates start, the replicates' peak, the whole run's peak (/usr/bin/time), the seconds, the supports'
# digest (the same in every run).
# Run: bench/ml_boot_memory_phases.sh   (after scripts/build.sh); CORES=0-7, LOOPS="1", KEYS picks heap
# settings (program: as the program restarts itself, huge pages; pad: the same with the 64 MB heap pad it
# once added; system: the system heap),
# REPS=100, LEVEL=1 (3: SPR), ATONCE=0 (replicates at a time; 0 as the thread decides), BEFORE=DIR (an
# earlier build, or its src/ with the libkest_engine.so) also runs each setting with that build's own program
# and library, in turn.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BIN:-$root/build/bin}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 100 2000 HKY+G4 1 s100.phy s100.nwk
# shellcheck source=bench/heap_settings.sh
. "$root/bench/heap_settings.sh"
# A program of one build does not run on another's library: their classes' layouts differ.
if [ -n "${BEFORE:-}" ]; then
  if [ -d "$BEFORE/bin" ]; then bbin="$BEFORE/bin" blib="$BEFORE/src"; else bbin="$BEFORE/../bin" blib="$BEFORE"; fi
fi
run() { # label program-dir library-dir-or-empty tunables
  GLIBC_TUNABLES="$4" LD_LIBRARY_PATH="$3" /usr/bin/time -f "%M %e" -o t.txt taskset -c "${CORES:-0-7}" \
    "$2/bench_ml_boot" --boot=s100.phy:"${REPS:-100}":8:"${ATONCE:-0}":"${LEVEL:-1}" > out.txt &
  local pid=$! t0
  t0=$(date +%s%N)
  : > rss.txt
  # The bench program is the time command's child.
  while kill -0 $pid 2> /dev/null; do
    local child
    child=$(pgrep -P $pid | head -1 || true)
    [ -n "$child" ] && echo "$((($(date +%s%N) - t0) / 1000000)) $(awk '/VmRSS/ {print $2}' \
      /proc/"$child"/status 2> /dev/null)" >> rss.txt
    sleep 0.1
  done
  wait $pid
  local search
  search=$(sed -n 's/.*the data.s search \([0-9.]*\) s.*/\1/p' out.txt)
  awk -v s="$search" -v label="$1" -v whole="$(cat t.txt)" \
    -v digest="$(sed 's/.*supports//' out.txt | md5sum | cut -c1-8)" '
    NF == 2 { if ($1 / 1000 <= s) { if ($2 > a) a = $2 } else { if (!started) { started = 1; at = $2 }
      if ($2 > b) b = $2 } }
    END { printf "%s: search %d KiB, replicates start %d KiB, replicates %d KiB, whole %s s, data search %s s, %s\n",
      label, a, at, b, whole, s, digest }' rss.txt
}
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for loop in ${LOOPS:-1}; do
  for k in ${KEYS:-program pad system}; do
    [ -n "${BEFORE:-}" ] && run "$loop $k before" "$bbin" "$blib" "${setting[$k]}"
    run "$loop $k" "$bin" "" "${setting[$k]}"
  done
  echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
done
