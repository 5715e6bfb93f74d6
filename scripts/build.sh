#!/usr/bin/env bash
# Configures (once) and builds. BUILD_DIR and BUILD_TYPE may be set; extra arguments go to cmake --build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type="${BUILD_TYPE:-RelWithDebInfo}"
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" ${CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
