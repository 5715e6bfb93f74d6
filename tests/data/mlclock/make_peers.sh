#!/bin/sh
# Peer log likelihoods for the molecular clock test, by PAML baseml (Debian paml) under HKY85 + discrete
# gamma (4 categories, mean rates, empirical frequencies), with (clock = 1, the rooted tree) and without
# (clock = 0, the unrooted tree) a clock, topology fixed, and IQ-TREE 2 without a clock (see below). Run
# once: sh make_peers.sh; it writes peers.txt.
set -e
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=peers.txt
echo "# data clock lnL (baseml model = 4, ncatG = 4, fix_alpha = 0, fix_kappa = 0, cleandata = 0)" > $out
for data in clock8 drift8; do
  for clock in 0 1; do
    tree=clock8.unrooted.nwk
    [ $clock = 1 ] && tree=clock8.nwk
    d="$work/$data.$clock"
    mkdir -p "$d"
    cp "$data.phy" "$d/aln.phy"
    { echo "1"; echo; cat "$tree"; } > "$d/tree.nwk"
    cat > "$d/baseml.ctl" <<CTL
      seqfile = aln.phy
     treefile = tree.nwk
      outfile = out.txt
        noisy = 0
      verbose = 0
      runmode = 0
        model = 4
        Mgene = 0
    fix_kappa = 0
        kappa = 2
    fix_alpha = 0
        alpha = 0.5
       Malpha = 0
        ncatG = 4
        clock = $clock
        nhomo = 0
        getSE = 0
 RateAncestor = 0
   Small_Diff = 1e-7
    cleandata = 0
       method = 0
CTL
    (cd "$d" && baseml baseml.ctl > /dev/null 2>&1)
    lnl=$(grep "lnL(ntime" "$d/out.txt" | sed 's/.*): *\([-0-9.]*\).*/\1/')
    echo "$data $clock $lnl" >> $out
  done
done
# IQ-TREE 2 (Debian iqtree 2.0.7) on the same tree, lengths and parameters fitted, topology fixed.
for data in clock8 drift8; do
  d="$work/iq.$data"
  mkdir -p "$d"
  cp "$data.phy" clock8.unrooted.nwk "$d/"
  (cd "$d" && iqtree2 -s "$data.phy" -te clock8.unrooted.nwk -m HKY+G4 -nt 1 -seed 1 -redo -quiet -pre fit > /dev/null 2>&1)
  lnl=$(grep "^Log-likelihood of the tree" "$d/fit.iqtree" | sed 's/.*: *\([-0-9.]*\).*/\1/')
  echo "$data iqtree $lnl" >> $out
done
cat $out
