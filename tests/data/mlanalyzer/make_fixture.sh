#!/usr/bin/env bash
# Fixed-topology fits of IQ-TREE 2 (Debian's iqtree) and R phangorn (r-cran-phangorn) on the alignments of
# tests/data/ml (sim12, DNA) and tests/data/mlmodels (prot10, protein): branch lengths and model parameters
# estimated, frequencies counted from the data for the DNA models (phangorn: baseFreq), 4 gamma categories. Writes fits.tsv.
# Run: tests/data/mlanalyzer/make_fixture.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data/ml/sim12.phy" "$data/ml/sim12.nwk" "$data/mlmodels/prot10.phy" "$data/mlmodels/prot10.nwk" "$work/"
out="$here/fits.tsv"
printf 'peer\tmodel\tlnL\talpha\tpinv\tk\tAICc\tBIC\tcommand\n' > "$out"
iq() {
  local name="$1" aln="$2" tree="$3" model="$4"
  local cmd="iqtree2 -s $aln -te $tree -m $model -nt 1 -seed 1 -redo -quiet -pre $name"
  (cd "$work" && $cmd > /dev/null)
  local f="$work/$name.iqtree"
  local lnl alpha pinv k aicc bic
  lnl=$(grep -m1 'Log-likelihood of the tree:' "$f" | awk '{print $5}')
  alpha=$(grep -m1 'Gamma shape alpha:' "$f" | awk '{print $4}' || true)
  pinv=$(grep -m1 'Proportion of invariable sites:' "$f" | awk '{print $5}' || true)
  k=$(grep -m1 'Number of free parameters' "$f" | awk '{print $NF}')
  aicc=$(grep -m1 'Corrected Akaike information criterion' "$f" | awk '{print $NF}')
  bic=$(grep -m1 'Bayesian information criterion' "$f" | awk '{print $NF}')
  printf 'iqtree2\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$lnl" "${alpha:-NA}" "${pinv:-NA}" "$k" "$aicc" "$bic" "$cmd" >> "$out"
}
iq HKY+I+G sim12.phy sim12.nwk HKY+F+I+G4
iq GTR+G sim12.phy sim12.nwk GTR+F+G4
iq LG+G prot10.phy prot10.nwk LG+G4
cd "$work"
Rscript -e '
suppressMessages(library(phangorn))
fit <- function(name, aln, tree, type, model, inv, optInv, subs) {
  d <- read.phyDat(aln, format = "phylip", type = type)
  t <- read.tree(tree)
  bf <- if (type == "DNA") baseFreq(d) else NULL
  f <- pml(t, d, k = 4, inv = inv, bf = bf, model = if (type == "AA") model else NULL)
  # optim.pml`s model argument would also estimate the frequencies: the DNA models are given by their rate
  # classes instead (order AC, AG, AT, CG, CT, GT), the frequencies stay the counted ones.
  f <- if (type == "DNA")
    optim.pml(f, optNni = FALSE, optBf = FALSE, optQ = TRUE, subs = subs, optInv = optInv, optGamma = TRUE,
              control = pml.control(trace = 0, epsilon = 1e-10))
  else
    optim.pml(f, optNni = FALSE, optInv = optInv, optGamma = TRUE, control = pml.control(trace = 0, epsilon = 1e-10))
  cat(sprintf("phangorn\t%s\t%.6f\t%.6f\t%.6f\tNA\tNA\tNA\toptim.pml(pml(%s, %s, k = 4), %s)\n",
              name, f$logLik, f$shape, f$inv, tree, aln, model))
}
fit("HKY+I+G", "sim12.phy", "sim12.nwk", "DNA", "HKY", 0.2, TRUE, c(0, 1, 0, 0, 1, 0))
fit("GTR+G", "sim12.phy", "sim12.nwk", "DNA", "GTR", 0, FALSE, c(0, 1, 2, 3, 4, 5))
fit("LG+G", "prot10.phy", "prot10.nwk", "AA", "LG", 0, FALSE, NULL)
' >> "$out"
