#!/usr/bin/env bash
# Runs every test program of build/bin whole, in GoogleTest's shuffled order, once per seed (default 1 2 3),
# so that a test that leans on what an earlier one left behind fails. Prints each failing program, seed and
# test, and exits 1 on any. SEEDS, JOBS (programs at a time, default 4), BUILD_DIR and FILTER (a regular
# expression on the program names) may be set; each run's output is kept in $BUILD_DIR/shuffle-logs.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seeds="${SEEDS:-1 2 3}"
jobs="${JOBS:-4}"
logs="$build/shuffle-logs"
mkdir -p "$logs"
rm -f "$logs"/*.log

programs=()
for p in "$build"/bin/test_*; do
  [ -x "$p" ] || continue
  name="$(basename "$p")"
  [[ -n "${FILTER:-}" && ! "$name" =~ $FILTER ]] && continue
  programs+=("$name")
done
[ "${#programs[@]}" -gt 0 ] || { echo "no test programs in $build/bin" >&2; exit 1; }

run_one() {
  local build="$1" root="$2" logs="$3" name="$4" seed="$5"
  local platform=offscreen folder="${name#test_}"
  folder="${folder%_ui}"
  # The window audit's two screens, as its ctest entries have them.
  [ -f "$root/tests/$folder/ui/screens.json" ] && platform="offscreen:configfile=$root/tests/$folder/ui/screens.json"
  local log="$logs/$name-seed$seed.log"
  (cd "$build/tests" 2>/dev/null || cd "$build"
   QT_QPA_PLATFORM="$platform" timeout 1800 "$build/bin/$name" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1)
  local rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAILED $name seed $seed (exit $rc, log $log)"
    grep -E '^\[  FAILED  \] [A-Za-z0-9_/.]+' "$log" | grep -v ' listed below' | sort -u | sed 's/^/    /'
  fi
  return "$rc"
}
export -f run_one

status=0
for seed in $seeds; do
  printf '%s\n' "${programs[@]}" |
    xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ "$build" "$root" "$logs" {} "$seed" || status=1
done
if [ "$status" -eq 0 ]; then
  echo "${#programs[@]} programs passed with the seeds $seeds"
fi
exit "$status"
