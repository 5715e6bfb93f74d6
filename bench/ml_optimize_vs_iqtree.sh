#!/usr/bin/env bash
# Full fixed-topology fits beside IQ-TREE 2 (Debian's iqtree) given the same tree (-te), on the alignments
# that bench_ml_likelihood --export writes: GTR+G4 and HKY+I+G4 on the DNA sets, LG+G4 on the protein sets.
# Prints per fit and thread count the wall time, peak resident memory and log likelihood of both programs,
# our time over the peer's, and each program's gain over its own 1-thread run of the same fit (when THREADS
# holds 1 before the larger counts).
# Run: bench/ml_optimize_vs_iqtree.sh   (after scripts/build.sh)
# Narrow it with DATA="ml100 cat200", MODELS="GTR+G4", THREADS="1 8", PEER=0 (ours only), OURS=0 (peer only),
# BENCH=path (another build of bench_ml_likelihood), SMALL_PAGES=1 (our fits without the huge-page heap that
# the program starts with).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_likelihood}"
work="$(mktemp -d)"
pages=()
[ "${SMALL_PAGES:-0}" = 1 ] && pages=(--small-pages)
trap 'rm -rf "$work"' EXIT
"$bench" --export="$work"
echo "nproc: $(nproc)"
peer_model() {
  case "$1" in
    GTR+G4) echo GTR+F+G4 ;;
    HKY+I+G4) echo HKY+F+I+G4 ;;
    LG+G4) echo LG+G4 ;;
  esac
}
for data in ${DATA:-ml100 ml1000 cat200 bal500}; do
  for model in ${MODELS:-GTR+G4 HKY+I+G4 LG+G4}; do
    # The protein model goes with the protein alignment of the same tree.
    set_name="$data"
    [ "$model" = LG+G4 ] && set_name="${data}aa"
    peer_one="" ours_one=""
    for nt in ${THREADS:-1}; do
      peer_secs="" ours_secs=""
      if [ "${PEER:-1}" = 1 ]; then
        pre="$work/run_${set_name}_${nt}"
        /usr/bin/time -f "%e %M" -o "$work/time" \
          iqtree2 -s "$work/$set_name.phy" -te "$work/$set_name.nwk" -m "$(peer_model "$model")" -nt "$nt" \
          -seed 1 -redo -quiet -pre "$pre" > /dev/null 2>&1
        read -r secs kb < "$work/time"
        lnl=$(grep -m1 'Log-likelihood of the tree:' "$pre.iqtree" | awk '{print $5}')
        echo "$set_name $model threads $nt: IQ-TREE ${secs} s, ${kb} KiB, lnL $lnl, load $(cut -d' ' -f1-3 /proc/loadavg)"
        peer_secs=$secs
        [ "$nt" = 1 ] && peer_one=$secs
      fi
      if [ "${OURS:-1}" = 1 ]; then
        /usr/bin/time -f "%e %M" -o "$work/time" "$bench" "${pages[@]}" --fit-dir="$work" --fit="$set_name:$model:$nt" > "$work/ours"
        read -r secs kb < "$work/time"
        echo "$set_name $model threads $nt: Kest ${secs} s, ${kb} KiB, $(sed 's/.*: //' "$work/ours"), load $(cut -d' ' -f1-3 /proc/loadavg)"
        ours_secs=$secs
        [ "$nt" = 1 ] && ours_one=$secs
      fi
      parts=()
      [ -n "$peer_secs" ] && [ -n "$ours_secs" ] &&
        parts+=("Kest / IQ-TREE $(awk -v a="$ours_secs" -v b="$peer_secs" 'BEGIN { printf "%.2f", a / b }')")
      if [ "$nt" != 1 ]; then
        [ -n "$ours_one" ] && [ -n "$ours_secs" ] &&
          parts+=("Kest gain over 1 thread $(awk -v a="$ours_one" -v b="$ours_secs" 'BEGIN { printf "%.2f", a / b }')")
        [ -n "$peer_one" ] && [ -n "$peer_secs" ] &&
          parts+=("IQ-TREE gain over 1 thread $(awk -v a="$peer_one" -v b="$peer_secs" 'BEGIN { printf "%.2f", a / b }')")
      fi
      if [ ${#parts[@]} -gt 0 ]; then
        line="$set_name $model threads $nt: ${parts[0]}"
        for part in "${parts[@]:1}"; do line="$line, $part"; done
        echo "$line"
      fi
    done
  done
done
