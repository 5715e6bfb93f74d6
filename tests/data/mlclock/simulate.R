# Alignments for the molecular clock test, made once with Debian's R (ape, phangorn):
#   Rscript simulate.R
# clock8: HKY (kappa 4) + discrete gamma (4 categories, shape 0.5) on a seeded 8-taxon coalescent tree
# (strict clock); drift8: the same topology with branch lengths stretched at random (no clock).
suppressMessages({library(ape); library(phangorn)})
set.seed(77)
tree <- rcoal(8, tip.label = sprintf("t%02d", 1:8))
tree$edge.length <- tree$edge.length / max(node.depth.edgelength(tree)) * 0.35
bf <- c(0.30, 0.20, 0.22, 0.28)
Q <- c(1, 4, 1, 1, 4, 1)
rates <- discrete.gamma(0.5, 4)
simulate <- function(tr, sites) {
  parts <- lapply(rates, function(r) as.character(simSeq(tr, l = sites / 4, Q = Q, bf = bf, rate = r)))
  aln <- do.call(cbind, parts)
  aln[, sample(ncol(aln))]
}
write_phy <- function(aln, file) {
  lines <- c(sprintf("%d %d", nrow(aln), ncol(aln)),
             sprintf("%s  %s", rownames(aln), toupper(apply(aln, 1, paste, collapse = ""))))
  writeLines(lines, file)
}
drift <- tree
drift$edge.length <- drift$edge.length * exp(rnorm(length(drift$edge.length), 0, 0.8))
write_phy(simulate(tree, 2000), "clock8.phy")
write_phy(simulate(drift, 2000), "drift8.phy")
write.tree(tree, "clock8.nwk", digits = 8)
write.tree(unroot(tree), "clock8.unrooted.nwk", digits = 8)
