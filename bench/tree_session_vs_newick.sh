#!/usr/bin/env bash
# Saves and reopens a tree session of 10,000 taxa with 1,000 bootstrap trees, and writes and reads the same
# trees as Newick text, each phase in its own process under GNU time for its peak memory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BUILD_DIR:-$root/build}/bin/bench_tree_session"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo "nproc $(nproc); load $(cut -d' ' -f1-3 /proc/loadavg)"
for phase in newick-write session-write newick-read session-read; do
  /usr/bin/time -f "  peak %M KB" "$bin" "$phase" "$dir" 2>&1
done
ls -l "$dir" | awk 'NR > 1 {print "  " $9 ": " $5 " bytes"}'
echo "load after $(cut -d' ' -f1-3 /proc/loadavg)"
