#!/usr/bin/env bash
# Configures (once) and builds. BUILD_DIR, BUILD_TYPE and JOBS (default: every core) may be set; extra
# arguments go to cmake --build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
type="${BUILD_TYPE:-RelWithDebInfo}"
# ccache hits across clones in other folders: hash paths relative to the checkout; pch_defines lets it cache
# the units that use the precompiled headers.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros,pch_defines}"
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" ${CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" "$@"
