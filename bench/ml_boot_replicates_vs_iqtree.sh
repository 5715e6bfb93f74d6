#!/usr/bin/env bash
# How close our bootstrap's replicate trees come to the peer's trees of the same replicates. Runs
# `bench_ml_boot --boot=ALN:N:THREADS:0:1:TN93` (the dialog's defaults: Tamura-Nei, uniform rates, "Default -
# NJ/MP", NNI; seed 1) with BOOT_DUMP, then on each replicate alignment iqtree2 `-m TN+F` (its default search)
# and `-m TN+F -fast`, and rescores our replicate tree with `iqtree2 -m TN+F -te`. Prints, per replicate and
# summed, each tree's log likelihood below IQ-TREE's default search (IQ-TREE's own fit of every tree) and its
# Robinson-Foulds distance to that tree, with our whole process's processor and wall time.
#   ALN (tests/data/mlreal/laurasiatherian.phy: phangorn's Laurasiatherian, r-cran-phangorn), N=16, THREADS=7,
#   CORES=8-14 (ours and the peers), REF=DIR keeps the peer's runs there to reuse across runs (default: fresh).
# Run: bench/ml_boot_replicates_vs_iqtree.sh   (after scripts/build.sh; about 5 minutes on 7 cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_boot}"
aln="${ALN:-$root/tests/data/mlreal/laurasiatherian.phy}"
n=${N:-16}
cores=${CORES:-8-14}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ref="${REF:-$work/ref}"
mkdir -p "$work/ours" "$ref"
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg), cores $cores"
BOOT_DUMP="$work/ours" /usr/bin/time -f "%U %S %e" -o "$work/time" taskset -c "$cores" \
  "$bench" --boot="$aln:$n:${THREADS:-7}:0:1:TN93" > "$work/ours.log" 2> "$work/ours.err"
read -r user sys wall < "$work/time"
echo "ours: processor $(echo "$user + $sys" | bc) s, wall $wall s"
jobs=()
for ((k = 0; k < n; ++k)); do
  cp -n "$work/ours/rep$k.phy" "$ref/rep$k.phy"
  cmp -s "$work/ours/rep$k.phy" "$ref/rep$k.phy" || { echo "REF holds other replicates" >&2; exit 1; }
  [ -s "$ref/iq$k.iqtree" ] || jobs+=("-s $ref/rep$k.phy -pre $ref/iq$k")
  [ -s "$ref/fast$k.iqtree" ] || jobs+=("-s $ref/rep$k.phy -pre $ref/fast$k -fast")
  jobs+=("-s $ref/rep$k.phy -pre $work/te$k -te $work/ours/rep$k.nwk")
done
printf '%s\n' "${jobs[@]}" | taskset -c "$cores" xargs -P 7 -I{} sh -c \
  'iqtree2 -m TN+F -T 1 --seed 1 -redo -quiet {} > /dev/null 2>&1'
PYTHONPATH="$root/tests/data/splits" /usr/bin/python3 - "$ref" "$work" "$n" <<'PY'
import re, statistics, sys
import dendropy
ref, work, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
def lnl(path):
    return float(re.search(r"Log-likelihood of the tree: (-?[0-9.]+)", open(path).read()).group(1))
def rf(a, b):
    ns = dendropy.TaxonNamespace()
    ta = dendropy.Tree.get(path=a, schema="newick", preserve_underscores=True, taxon_namespace=ns)
    tb = dendropy.Tree.get(path=b, schema="newick", preserve_underscores=True, taxon_namespace=ns)
    return dendropy.calculate.treecompare.symmetric_difference(ta, tb)
rows = []
print("rep  IQ-TREE lnL   ours below  RF   -fast below  RF")
for k in range(n):
    iq = lnl("%s/iq%d.iqtree" % (ref, k))
    ours, fast = iq - lnl("%s/te%d.iqtree" % (work, k)), iq - lnl("%s/fast%d.iqtree" % (ref, k))
    r1 = rf("%s/ours/rep%d.nwk" % (work, k), "%s/iq%d.treefile" % (ref, k))
    r2 = rf("%s/fast%d.treefile" % (ref, k), "%s/iq%d.treefile" % (ref, k))
    rows.append((ours, r1, fast, r2))
    print("%3d  %11.3f  %10.2f  %3d  %11.2f  %3d" % (k, iq, ours, r1, fast, r2))
for name, i in (("ours", 0), ("-fast", 2)):
    gaps = [r[i] for r in rows]
    print("%s below IQ-TREE: median %.2f, sum %.1f, max %.1f; RF median %.1f, RF 0 in %d of %d" %
          (name, statistics.median(gaps), sum(gaps), max(gaps), statistics.median(r[i + 1] for r in rows),
           sum(r[i + 1] == 0 for r in rows), n))
PY
cat "$work/ours.err" >&2
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
