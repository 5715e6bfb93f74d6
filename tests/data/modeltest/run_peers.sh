#!/usr/bin/env bash
# Peer figures of the model tests on the simulated alignments (simulate.R) with their true trees as user
# trees: IQ-TREE 2 ModelFinder (Debian's iqtree) over the same candidates, 4 gamma categories, and PAML
# baseml (Debian's paml) for T92, which ModelFinder does not offer here. Writes modelfinder_dna.tsv,
# modelfinder_prot.tsv and baseml_t92.tsv: model, lnL, k, AICc, BIC (baseml: lnL, k).
# Run: tests/data/modeltest/run_peers.sh
# "run_peers.sh workflow" makes modelfinder_dna_nj.tsv only: the same DNA candidates on dna30_nj.nwk, the
# neighbor-joining tree that our model selection builds itself when no tree is given (written by the
# workflow test, tests/external/ui/DurIdizaFormTest.cpp); fit_lnL there uses 5 gamma categories.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/dna30.phy "$here"/dna30.nwk "$here"/dna30_nj.nwk "$here"/prot20.phy "$here"/prot20.nwk "$work/"
cd "$work"
mf() {
  local name="$1" out="$2"
  shift 2
  local cmd="iqtree2 -s $name.phy -te $name.nwk -m TESTONLY $* -T 1 -seed 1 -redo -quiet -pre $name"
  $cmd > /dev/null
  {
    echo "# $cmd"
    printf 'model\tlnL\tk\tAICc\tBIC\n'
    # The table of every fitted model in the ModelFinder log: No. Model -LnL df AIC AICc BIC.
    awk '/^ No. Model +-LnL +df +AIC +AICc +BIC/ {on = 1; next} on && NF == 7 && $1 ~ /^[0-9]+$/ {printf "%s\t-%s\t%s\t%s\t%s\n", $2, $3, $4, $6, $7} on && NF == 0 {on = 0}' "$name.log"
  } > "$here/$out"
}
# ModelFinder's own values stop short of the optimum (up to a few log units for proteins): every model is
# also fitted alone on the same tree, and its converged log likelihood is the last column, fit_lnL.
fits() {
  local name="$1" out="$2" tmp
  tmp="$(mktemp)"
  {
    echo "# fit_lnL: iqtree2 -s $name.phy -te $name.nwk -m <model> -T 1 -seed 1 -redo -quiet -pre fit${GAMMA_CATS:+ (+G$GAMMA_CATS in place of +G4)}"
    while IFS= read -r line; do
      case "$line" in
        '#'*) echo "$line" ;;
        model*) printf '%s\tfit_lnL\n' "$line" ;;
        *)
          model="${line%%$'\t'*}"
          fitted="${model/+G4/+G${GAMMA_CATS:-4}}"
          iqtree2 -s "$name.phy" -te "$name.nwk" -m "$fitted" -T 1 -seed 1 -redo -quiet -pre fit > /dev/null
          printf '%s\t%s\n' "$line" "$(grep -m1 'Log-likelihood of the tree:' fit.iqtree | awk '{print $5}')" ;;
      esac
    done < "$here/$out"
  } > "$tmp"
  mv "$tmp" "$here/$out"
}
if [ "${1:-}" = workflow ]; then
  cp dna30.phy dna30_nj.phy
  mf dna30_nj modelfinder_dna_nj.tsv -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G
  # Our model selection has no gamma-categories option and uses 5.
  GAMMA_CATS=5 fits dna30_nj modelfinder_dna_nj.tsv
  exit 0
fi
mf dna30 modelfinder_dna.tsv -mset JC,K2P,HKY,TN,GTR -mrate E,I,G,I+G
fits dna30 modelfinder_dna.tsv
mf prot20 modelfinder_prot.tsv -mset Dayhoff,JTT,WAG,LG,mtREV,cpREV,rtREV,Poisson -mfreq FU,F -mrate E,I,G,I+G
fits prot20 modelfinder_prot.tsv

# baseml: T92 (model = 5) on the same tree, branch lengths and kappa estimated; +G with 4 mean-rate
# categories. The tree file carries its topology only.
sed -e 's/:[0-9.e-]*//g' dna30.nwk > t92.nwk
# baseml wants two blanks between a name and its sequence.
awk 'NR == 1 {print; next} {print $1 "  " $2}' dna30.phy > t92.phy
ctl() {
  cat > "$1.ctl" <<CTL
      seqfile = t92.phy
     treefile = t92.nwk
      outfile = $1.out
        noisy = 0
      verbose = 0
      runmode = 0
        model = 5
        Mgene = 0
    fix_kappa = 0
        kappa = 2
    fix_alpha = $2
        alpha = $3
        ncatG = 4
        clock = 0
        getSE = 0
 RateAncestor = 0
   Small_Diff = 1e-7
    cleandata = 0
       method = 0
CTL
}
{
  printf 'model\tlnL\tk\tcommand\n'
  for m in "T92 1 0" "T92+G 0 0.5"; do
    set -- $m
    ctl "$1" "$2" "$3"
    baseml "$1.ctl" > /dev/null
    lnl=$(grep -m1 '^lnL' "$1.out" | sed -e 's/.*np: *\([0-9]*\)): *\([-0-9.]*\).*/\2\t\1/')
    printf '%s\t%s\tbaseml %s.ctl (model = 5, fix_alpha = %s, ncatG = 4)\n' "$1" "$lnl" "$1" "$2"
  done
} > "$here/baseml_t92.tsv"
