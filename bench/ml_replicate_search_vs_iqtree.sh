#!/usr/bin/env bash
# Where the likelihood bootstrap's supports part from IQ-TREE's: the tree search on bootstrap replicates.
# Draws N replicate alignments of tests/data/mlboot/boot20 (20 x 1,000; Python's random, seed 7), searches each
# with ours (GTR+G4, fast SPR, 1 thread) and with iqtree2 (GTR+F+G4, 1 thread), and prints how often the two
# trees differ, the log-likelihood gaps (ours - IQ-TREE's) and the frequencies of the splits that part.
# Run: bench/ml_replicate_search_vs_iqtree.sh   (after scripts/build.sh); N=30, LEVEL=3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${BENCH:-$root/build/bin/bench_ml_search}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
n=${N:-30}
echo "nproc: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$root/tests/data/mlboot/boot20.phy" "$work" "$n" <<'PY'
import random, sys
lines = [l for l in open(sys.argv[1]).read().split("\n") if l.strip()]
n, m = map(int, lines[0].split())
rows = [l.split() for l in lines[1:]]
rng = random.Random(7)
for r in range(int(sys.argv[3])):
    cols = [rng.randrange(m) for _ in range(m)]
    with open("%s/r%03d.phy" % (sys.argv[2], r), "w") as f:
        f.write("%d %d\n" % (n, m))
        for a, s in rows:
            f.write("%s %s\n" % (a, "".join(s[c] for c in cols)))
PY
for f in "$work"/r*.phy; do
  b=${f%.phy}
  "$bench" --search="$f:GTR+G4:${LEVEL:-3}:1:$b.ours.nwk" > "$b.ours.log"
  iqtree2 -s "$f" -m GTR+F+G4 -T 1 --seed 1 -redo -quiet -pre "$b.iq" > /dev/null 2>&1
done
PYTHONPATH="$root/tests/data/splits" /usr/bin/python3 - "$work" <<'PY'
import glob, re, sys
import dendropy
taxa = ["b%02d" % i for i in range(1, 21)]
from peer_splits import tree_splits
def splits(path):
    return tree_splits(dendropy.Tree.get(path=path, schema="newick", preserve_underscores=True), taxa, "b01")
watch = ["b05,b06,b07,b08,b09,b10,b11,b12,b13,b14", "b15,b16,b17,b18,b19,b20", "b10,b11,b12,b13"]
ours = dict.fromkeys(watch, 0); peer = dict.fromkeys(watch, 0)
gaps = []; differ = 0
files = sorted(glob.glob(sys.argv[1] + "/r*.ours.nwk"))
for f in files:
    b = f[:-len(".ours.nwk")]
    so, si = splits(f), splits(b + ".iq.treefile")
    differ += so != si
    for w in watch:
        ours[w] += w in so; peer[w] += w in si
    lo = float(re.search(r"lnL (-?[0-9.]+)", open(b + ".ours.log").read()).group(1))
    li = float(re.search(r"Log-likelihood of the tree: (-?[0-9.]+)", open(b + ".iq.iqtree").read()).group(1))
    gaps.append(lo - li)
print("replicates %d, topologies differ %d, ours more than 0.5 below IQ-TREE %d" %
      (len(files), differ, sum(g < -0.5 for g in gaps)))
print("lnL gaps (ours - IQ-TREE):", " ".join("%.2f" % g for g in sorted(gaps)))
for w in watch:
    print("split %s: ours %d, IQ-TREE %d" % (w, ours[w], peer[w]))
PY
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
