#!/bin/sh
# Ancestral states and site-rate posteriors by IQ-TREE 2 (Debian iqtree 2.0.7, binary iqtree2) on the first
# 120 sites of ../ml/sim12.phy and ../ml/sim12amb.phy over ../ml/sim12.nwk, every parameter and branch length
# fixed; blank05 has t05's branch set to 0 and its characters but the last to N. Run once: sh make_fixture.sh;
# the tests read only the .tsv files it writes.
set -e
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
F="+F{0.31,0.19,0.22,0.28}"
/usr/bin/python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def cut(src, dst, blank=None):
    lines = open(src).read().split("\n")
    n = int(lines[0].split()[0])
    rows = [l.split() for l in lines[1:1 + n]]
    with open(dst, "w") as f:
        f.write("%d 120\n" % n)
        for name, seq in rows:
            # The peer refuses a sequence without any known character: the last site keeps its own.
            f.write("%s  %s\n" % (name, "N" * 119 + seq[119] if name == blank else seq[:120]))
cut("../ml/sim12.phy", work + "/anc12.phy")
cut("../ml/sim12amb.phy", work + "/anc12amb.phy")
cut("../ml/sim12.phy", work + "/blank05.phy", blank="t05")
tree = open("../ml/sim12.nwk").read().strip()
open(work + "/sim12.nwk", "w").write(tree + "\n")
open(work + "/zero05.nwk", "w").write(tree.replace("t05:0.109154", "t05:0.0") + "\n")
PY
run() {  # prefix alignment tree model extra-options
  (cd "$work" && iqtree2 -s "$2" -te "$3" -blfix -m "$4" -nt 1 -seed 1 -redo -quiet -pre "$1" $5 > /dev/null 2>&1)
  echo "# iqtree2 -s $2 -te $3 -blfix -m \"$4\" -nt 1 -seed 1 -redo -quiet -pre $1 $5" > "$work/$1.cmd"
}
run hkyg anc12.phy sim12.nwk "HKY{3.2}$F+G4{0.65}" "--ancestral --rate"
run gtrg anc12amb.phy sim12.nwk "GTR{1.3,3.9,0.7,1.1,4.4,1.0}$F+G4{0.65}" "--ancestral --rate"
run hkyig anc12.phy sim12.nwk "HKY{3.2}$F+I{0.18}+G4{0.65}" "--rate"
run blank05 blank05.phy zero05.nwk "HKY{3.2}$F+G4{0.65}" "--ancestral"
/usr/bin/python3 - "$work" <<'PY'
import sys, dendropy
work = sys.argv[1]
def keys(prefix):
    # Each internal node by the taxa on each of its sides, so that any rooting finds it.
    tree = dendropy.Tree.get(path="%s/%s.treefile" % (work, prefix), schema="newick",
                             preserve_underscores=True, suppress_internal_node_taxa=True)
    every = frozenset(l.taxon.label for l in tree.leaf_node_iter())
    out = {}
    for v in tree.internal_nodes():
        sides = [frozenset(l.taxon.label for l in c.leaf_nodes()) for c in v.child_node_iter()]
        rest = every - frozenset().union(*sides)
        if rest:
            sides.append(rest)
        out[v.label] = "|".join(sorted(",".join(sorted(s)) for s in sides))
    return out
def states(prefix, out, side=None):
    k = keys(prefix)
    cmd = open("%s/%s.cmd" % (work, prefix)).read()
    with open(out, "w") as f:
        f.write(cmd)
        f.write("# node sides, site, most probable state, probabilities of A T C G\n")
        for line in open("%s/%s.state" % (work, prefix)):
            if line.startswith("#") or line.startswith("Node\t"):
                continue
            node, site, state, a, c, g, t = line.split()
            if side and side not in k[node].split("|"):
                continue
            f.write("%s\t%s\t%s\t%s\t%s\t%s\t%s\n" % (k[node], site, state, a, t, c, g))
def rates(prefix, out):
    cmd = open("%s/%s.cmd" % (work, prefix)).read()
    with open(out, "w") as f:
        f.write(cmd)
        f.write("# site, posterior mean rate\n")
        for line in open("%s/%s.rate" % (work, prefix)):
            if line.startswith("#") or line.startswith("Site\t"):
                continue
            p = line.split()
            f.write("%s\t%s\n" % (p[0], p[1]))
states("hkyg", "hkyg.state.tsv")
states("gtrg", "gtrg.state.tsv")
states("blank05", "blank05.state.tsv", side="t05")  # the parent of t05 only
rates("hkyg", "hkyg.rate.tsv")
rates("gtrg", "gtrg.rate.tsv")
rates("hkyig", "hkyig.rate.tsv")
PY
