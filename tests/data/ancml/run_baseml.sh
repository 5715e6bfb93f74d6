#!/bin/sh
# Marginal reconstruction by PAML baseml (Debian paml) on ml6.phy and ml6.tre under JC69 with the branch
# lengths as given; keeps its rst and the marginal sequences of its nodes as ml6.baseml.txt (clade, sequence).
set -e
cd "$(dirname "$0")"
work=$(mktemp -d)
awk 'NR == 1 { print; next } { print $1 "  " $2 }' ml6.phy > "$work/seq.phy"
{ echo "6 1"; cat ml6.tre; } > "$work/tree.tre"
cat > "$work/baseml.ctl" <<CTL
      seqfile = seq.phy
     treefile = tree.tre
      outfile = out.txt
        noisy = 0
      verbose = 0
        model = 0
        Mgene = 0
    fix_kappa = 1
        kappa = 1
    fix_alpha = 1
        alpha = 0
        Malpha = 0
        ncatG = 4
        clock = 0
  fix_blength = 2
       nhomo = 0
      getSE = 0
 RateAncestor = 1
   Small_Diff = 1e-7
    cleandata = 0
       method = 0
CTL
(cd "$work" && baseml baseml.ctl > /dev/null)
cp "$work/rst" ml6.baseml.rst
rm -rf "$work"
# Clade of each reconstructed node (its tips, sorted) and its marginal sequence.
/usr/bin/python3 - <<'PY' > ml6.baseml.txt
import re
rst = open("ml6.baseml.rst").read().splitlines()
tree = rst[rst.index("tree with node labels for Rod Page's TreeView") + 1]
stack, clades = [[]], {}
for tok in re.findall(r"\(|\)\s*\d+|\d+_\w+", tree):
    if tok == "(":
        stack.append([])
    elif tok.startswith(")"):
        tips = stack.pop()
        clades[int(tok[1:])] = sorted(tips)
        stack[-1].extend(tips)
    else:
        stack[-1].append(tok.split("_", 1)[1])
start = rst.index("List of extant and reconstructed sequences")  # the marginal block comes first
seen = set()
for line in rst[start + 1:]:
    m = re.match(r"node #(\d+)\s+(.*)", line)
    if m:
        if m.group(1) in seen:
            break
        seen.add(m.group(1))
        print(",".join(clades[int(m.group(1))]), m.group(2).replace(" ", ""))
PY
