#!/usr/bin/env bash
# Builds the readers' libFuzzer targets (clang, AddressSanitizer, UBSan) and runs each on its seeds.
#   scripts/fuzz.sh [SECONDS [READER...]]   SECONDS per reader (default 5); every reader when none is named.
# FUZZ_BUILD_DIR (default build-fuzz) holds the build, the growing corpus and the failing inputs. A failing
# input goes, once fixed, to tests/data/fuzz/READER/, which the normal test run reads.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-5}"
shift || true
"$root/scripts/setup.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  CC=clang CXX=clang++ cmake -S "$root/tests/fuzz/targets" -B "$build" "${gen[@]}"
fi
cmake --build "$build" --parallel "$(nproc)"

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  mapfile -t readers < <(cd "$build" && ls fuzz_* | sed 's/^fuzz_//')
fi

d="$root/tests/data"
# Seed files of a reader: fixtures of its format.
seeds() {
  case "$1" in
    native_sequence | native_distance) find "$d" -name '*.kst' ;;
    nexus | convert_nexus) find "$d" -name '*.nex' -o -name '*.nexus' ;;
    fasta_loader | fasta_parser | convert_fasta) find "$d" -name '*.fasta' -o -name '*.fas' ;;
    convert_aln) find "$d" -name '*.aln' ;;
    convert_phylip) find "$d" -name '*.phy' -o -name '*.phylip' ;;
    convert_gcg | convert_msf) find "$d" -name '*.gcg' ;;
    convert_pir | convert_nbrf | convert_ig) find "$d" -name '*.pir' ;;
    convert_xml) find "$d/foreign" -name '*.expected' ;;
    newick) find "$d" -name '*.nwk' -o -name '*.tre' -o -name '*.tree' -o -name '*.treefile' ;;
    allele_frequencies) echo "$d/reports/allele_freq_example.txt" ;;
    genbank) find "$d" -name '*.gb' ;;
    ini) find "$d" "$root/resources/Private/Ini" -name '*.ini' ;;
    trace) find "$d/trace" -name '*.ab1' -o -name '*.abi' -o -name '*.scf' ;;
  esac
}

failed=()
for r in "${readers[@]}"; do
  corpus="$build/corpus/$r"
  artifacts="$build/artifacts/$r"
  mkdir -p "$corpus" "$artifacts"
  # Small seeds only (large ones slow every mutation down), and the inputs that once broke the reader.
  seeds "$r" | while read -r f; do if [ "$(stat -c %s "$f")" -le 16384 ]; then cp "$f" "$corpus/"; fi; done
  if [ -d "$d/fuzz/$r" ]; then cp "$d/fuzz/$r"/* "$corpus/"; fi
  case "$r" in
    data_session)
      "$build/make_session_seeds" "$corpus" "$d/formats/native/example.kst" "$d/opening/distances.kst" ;;
    tree_list_record)
      # The record follows the four little-endian bytes of its session version (1209 when the name has none).
      for f in "$d"/tree/session/*.bin; do
        v=$(basename "$f" .bin | sed -n 's/.*_v\([0-9]*\).*/\1/p')
        v=${v:-1209}
        { printf "$(printf '\\x%02x\\x%02x\\x00\\x00' $((v & 255)) $((v >> 8)))"; cat "$f"; } >"$corpus/$(basename "$f")"
      done ;;
  esac
  echo "== $r: ${seconds}s"
  rm -f "$artifacts"/timeout-*
  if ! "$build/fuzz_$r" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=0 -artifact_prefix="$artifacts/" "$corpus" >"$build/$r.log" 2>&1; then
    # A busy machine can stall a run past the timeout: an input that reads in time when run again alone is
    # no fault of the reader.
    if grep -q "ERROR: libFuzzer: timeout" "$build/$r.log" && ls "$artifacts"/timeout-* >/dev/null 2>&1 &&
      "$build/fuzz_$r" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 "$artifacts"/timeout-* \
        >"$build/$r.rerun.log" 2>&1; then
      echo "   a timeout that did not come again on its own: $(ls "$artifacts"/timeout-* | tr '\n' ' ')"
    else
      failed+=("$r")
      tail -40 "$build/$r.log"
    fi
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "readers that failed: ${failed[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "every reader ran ${seconds}s without a fault"
