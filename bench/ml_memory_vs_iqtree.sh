#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time) of whole processes beside IQ-TREE 2 on 8 threads each,
# like with like: on 1,000 x 10,000 and 100 x 2,000 DNA simulated with a fixed seed, the search (NJ/MP start,
# NNI, GTR+G4) without the perturbed rounds beside `-fast` (which has none), and the default search beside
# IQ-TREE's default search; the search with 100 replicates on 100 x 2,000 beside `-b 100 -fast`, `-B 1000`
# (and `-b 100` with FULL_PEER=1: hours on a loaded machine). Each line names its pairing.
# Run: bench/ml_memory_vs_iqtree.sh   (after scripts/build.sh); PARTS="search boot" picks parts (search100
# leaves out the large set), THREADS=8, FAST_ONLY=1 leaves out the default searches' pairs (IQ-TREE's default
# search on the large set takes long), BOOT_LEVEL=3 searches the replicates with SPR level 3; BEFORE=DIR
# (an earlier build, or its src/ with the libkest_engine.so) also runs every Kest command with that build's
# own program and library, in turn with this build's. The benchmark programs start with the program's heap
# settings.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BIN:-$root/build/bin}"
t=${THREADS:-8}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
peak() { # command...: prints the peak resident set in KiB
  /usr/bin/time -f "%M" -o peak.txt "$@" > /dev/null
  cat peak.txt
}
row() { # label ours peer: the ratio is this build's
  echo "$1: Kest $2 KiB, IQ-TREE $3 KiB, ratio $(echo "scale=2; ${2##* } / $3" | bc)"
}
# A program of one build does not run on another's library: their classes' layouts differ.
if [ -n "${BEFORE:-}" ]; then
  if [ -d "$BEFORE/bin" ]; then bbin="$BEFORE/bin" blib="$BEFORE/src"; else bbin="$BEFORE/../bin" blib="$BEFORE"; fi
fi
ours() { # Kest command...: "before KiB / " when BEFORE is set, then this build's peak in KiB
  [ -n "${BEFORE:-}" ] && echo -n "before $(LD_LIBRARY_PATH="$blib" peak "$bbin/$(basename "$1")" "${@:2}") / after "
  peak "$@"
}
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 100 2000 HKY+G4 1 s100.phy s100.nwk
for part in ${PARTS:-search boot}; do
  case $part in
  search | search100)
    sets=s100
    if [ "$part" = search ]; then
      /usr/bin/python3 "$root/bench/simulate_hky_gamma.py" 1000 10000 HKY+G4 2 s1000.phy s1000.nwk
      sets="s100 s1000"
    fi
    for s in $sets; do
      ours=$(ours "$bin/bench_ml_search" --search="$s.phy:GTR+G4:1:$t:$s.k.nwk:norounds")
      peer=$(peak iqtree2 -s "$s.phy" -m GTR+F+G4 -fast -T "$t" --seed 1 -redo -quiet -pre "$s.iq")
      row "search $s without perturbed rounds / -fast" "$ours" "$peer"
      [ "${FAST_ONLY:-0}" = 1 ] && continue
      ours=$(ours "$bin/bench_ml_search" --search="$s.phy:GTR+G4:1:$t:$s.k.nwk")
      peer=$(peak iqtree2 -s "$s.phy" -m GTR+F+G4 -T "$t" --seed 1 -redo -quiet -pre "$s.iqd")
      row "search $s default / default" "$ours" "$peer"
    done
    ;;
  boot)
    ours=$(ours "$bin/bench_ml_boot" --boot="s100.phy:100:$t:0:${BOOT_LEVEL:-1}")
    peers=("-b 100 -fast" "-B 1000")
    [ "${FULL_PEER:-0}" = 1 ] && peers+=("-b 100")
    for opt in "${peers[@]}"; do
      # shellcheck disable=SC2086
      peer=$(peak iqtree2 -s s100.phy -m GTR+F+G4 $opt -T $t --seed 1 -redo -quiet -pre boot)
      row "search + 100 replicates s100 ($opt)" "$ours" "$peer"
    done
    ;;
  esac
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
