#!/usr/bin/env bash
# The standard bootstrap of tests/data/mlreal/laurasiatherian.phy (phangorn's Laurasiatherian, r-cran-phangorn;
# 47 x 3,179) by two peers under the likelihood dialog's default model (Tamura-Nei, uniform rates, empirical
# base frequencies):
#   IQ-TREE 2 (Debian's iqtree): `iqtree2 -s laurasiatherian.phy -m TN+F -b R --seed S -T 1`, RUNS lists seed:R
#     pairs run side by side and their replicate trees are pooled (default "1:25 2:25 3:25 4:25": 100); the
#     peer iqtree_fast adds `-fast` (laurasiatherian_iqtree_fast.tsv);
#   phangorn (r-cran-phangorn): NJ of dist.ml, optim.pml(model = "TrN", optNni = TRUE), then
#     bootstrap.pml(bs = 100, optNni = TRUE) on PH_CORES cores (default 3).
# Writes laurasiatherian_iqtree.tsv and laurasiatherian_phangorn.tsv: every split seen in the peer's replicate
# trees (the taxa on the side without Platypus, sorted, comma-separated), the percentage of replicate trees that
# hold it and 1 where the peer's own ML tree holds it (else 0). PEERS picks the peers (default "iqtree
# iqtree_fast phangorn").
# Run: tests/data/mlboot/run_laurasiatherian.sh   (about 20 wall minutes on 7 free cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
aln="$here/../mlreal/laurasiatherian.phy"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Args: ML tree file, output file, replicate tree files.
supports() {
  PYTHONPATH="$here/../splits" /usr/bin/python3 - "$@" <<'PY'
import sys

from peer_splits import replicate_splits

own, reps = replicate_splits(sys.argv[1], sys.argv[3:], "Platypus")
seen = sorted(set().union(*reps) | own)
with open(sys.argv[2], "a") as out:
    out.write("# %d replicate trees\n" % len(reps))
    for s in seen:
        out.write("%s\t%.1f\t%d\n" % (s, 100.0 * sum(s in r for r in reps) / len(reps), s in own))
PY
}

for peer in ${PEERS:-iqtree iqtree_fast phangorn}; do
  if [ "$peer" = iqtree ] || [ "$peer" = iqtree_fast ]; then
    fast=()
    [ "$peer" = iqtree_fast ] && fast=(-fast)
    dirs=()
    for r in ${RUNS:-1:25 2:25 3:25 4:25}; do
      seed=${r%%:*} reps=${r##*:}
      d="$work/$peer$seed"
      mkdir -p "$d"
      cp "$aln" "$d/"
      (cd "$d" && nice -n 19 iqtree2 -s laurasiatherian.phy -m TN+F -b "$reps" "${fast[@]}" -T 1 --seed "$seed" \
        -redo > /dev/null) &
      dirs+=("$d")
    done
    wait
    out="$here/laurasiatherian_$peer.tsv"
    {
      echo "# tests/data/mlboot/run_laurasiatherian.sh pooled the replicate trees of these runs:"
      for d in "${dirs[@]}"; do
        echo "# $(grep -m1 '^Command:' "$d/laurasiatherian.phy.log" | sed 's/^Command: *//')"
      done
      echo "# ML tree of the first run; $(iqtree2 --version | head -1)"
    } > "$out"
    supports "${dirs[0]}/laurasiatherian.phy.treefile" "$out" "${dirs[@]/%//laurasiatherian.phy.boottrees}"
  else
    out="$here/laurasiatherian_phangorn.tsv"
    (cd "$work" && nice -n 19 Rscript -e '
      suppressMessages(library(phangorn)); set.seed(1)
      d <- phyDat(read.dna(commandArgs(TRUE)[1], format = "sequential"), type = "DNA")
      ctl <- pml.control(trace = 0)
      fit <- pml(NJ(dist.ml(d)), d, bf = baseFreq(d))
      fit <- optim.pml(fit, model = "TrN", optNni = TRUE, optBf = FALSE, control = ctl)
      cat("# phangorn", format(packageVersion("phangorn")), "lnL of its ML tree", fit$logLik, "\n")
      bs <- bootstrap.pml(fit, bs = 100, optNni = TRUE, model = "TrN", optBf = FALSE, control = ctl,
                          multicore = TRUE, mc.cores = as.integer(commandArgs(TRUE)[2]))
      write.tree(fit$tree, "ml.nwk"); write.tree(bs, "boot.nwk")' "$aln" "${PH_CORES:-3}" > head.txt)
    {
      echo "# tests/data/mlboot/run_laurasiatherian.sh: NJ of dist.ml, optim.pml(model = \"TrN\", optNni = TRUE," \
        "optBf = FALSE, bf = baseFreq), bootstrap.pml(bs = 100, optNni = TRUE), set.seed(1)"
      cat "$work/head.txt"
    } > "$out"
    supports "$work/ml.nwk" "$out" "$work/boot.nwk"
  fi
done
