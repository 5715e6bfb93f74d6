#!/usr/bin/env bash
# Each reader of bench_linear_readers at a base size, 10 and 100 times it, each in a fresh process, with a
# peer on the same file where one reads the format: Python's configparser (the settings file) and
# DendroPy (python3-dendropy; the Newick trees).
#   bench/linear_readers.sh [KIND...]   (kinds: allele ini caterpillar parens; default all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${BENCH_BIN:-$root/build/bin/bench_linear_readers}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
declare -A base=([allele]=1000 [ini]=2000 [caterpillar]=5000 [parens]=10000)
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(allele ini caterpillar parens)
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in "${kinds[@]}"; do
  for factor in 1 10 100; do
    size=$((base[$kind] * factor))
    "$bin" --kind="$kind" --size="$size" --dir="$dir" --keep
    case "$kind" in
      ini)
        /usr/bin/python3 - "$dir/ini.ini" <<'PY'
import configparser, resource, sys, time
t = time.perf_counter()
ini = configparser.RawConfigParser(strict=False)
ini.optionxform = str
ini.read(sys.argv[1])
found = sum(ini.getint(s, "Count") == int(s[7:]) for s in ini.sections())
for s in ini.sections():
    ini.set(s, "Seen", "1")
with open(sys.argv[1], "w") as f:
    ini.write(f)
print("  peer configparser: read=%.3f s peak=%.0f MB (%d sections)" % (time.perf_counter() - t,
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024, found))
PY
        ;;
      caterpillar | parens)
        /usr/bin/python3 - "$dir/$kind.txt" 2>"$dir/err" <<'PY' || echo "  peer dendropy: failed: $(tail -1 "$dir/err")"
import resource, sys, time
import dendropy
t = time.perf_counter()
tree = dendropy.Tree.get(path=sys.argv[1], schema="newick", suppress_internal_node_taxa=True)
print("  peer dendropy: read=%.3f s peak=%.0f MB (%d taxa)" % (time.perf_counter() - t,
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024, len(tree.taxon_namespace)))
PY
        ;;
    esac
  done
done
