# Thirty DNA sequences of 600 sites simulated under a Tamura-Nei-like model (unequal purine and pyrimidine
# transition rates, unequal base frequencies) on a random tree with a fixed seed, for the composite
# likelihood estimator. Run once: Rscript tests/data/protdist/make_mcl_fixture.R (from the repository root).
suppressMessages(library(phangorn))
set.seed(7111)
tree <- rtree(30, br = function(n) runif(n, 0.01, 0.12))
# Rates in phangorn's order AC, AG, AT, CG, CT, GT: purine transitions 4, pyrimidine transitions 8.
sim <- simSeq(tree, l = 600, type = "DNA", Q = c(1, 4, 1, 1, 8, 1), bf = c(0.32, 0.18, 0.22, 0.28))
write.phyDat(sim, "tests/data/protdist/mcl30.fasta", format = "fasta")
