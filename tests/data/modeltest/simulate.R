# Alignments of the model-test peer comparison (phangorn simSeq on random trees, fixed seeds).
# Run: Rscript simulate.R   (writes dna30.phy, prot20.phy and their trees)
library(phangorn)
write_phy <- function(aln, file) {
  m <- as.character(aln)
  lines <- c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = "")))))
  writeLines(lines, file)
}
# GTR+I+G: a share of invariable sites, the rest in four gamma categories of equal size.
gtr <- function(n, sites, seed, file, pinv, alpha) {
  set.seed(seed)
  tree <- rtree(n, rooted = FALSE, br = function(k) rexp(k, 8))
  tree$tip.label <- sprintf("s%02d", seq_len(n))
  Q <- c(1.5, 4, 0.8, 1.2, 5, 1)
  bf <- c(0.3, 0.2, 0.22, 0.28)
  inv <- round(sites * pinv)
  rates <- phangorn:::discrete.gamma(alpha, 4) / (1 - pinv)
  parts <- lapply(rates, function(r) simSeq(tree, l = (sites - inv) / 4, Q = Q, bf = bf, rate = r))
  if (inv > 0) parts <- c(parts, list(simSeq(tree, l = inv, Q = Q, bf = bf, rate = 1e-9)))
  aln <- do.call(cbind, parts)
  write_phy(aln, paste0(file, ".phy"))
  write.tree(tree, paste0(file, ".nwk"))
}
wag <- function(n, sites, seed, file, alpha) {
  set.seed(seed)
  tree <- rtree(n, rooted = FALSE, br = function(k) rexp(k, 6))
  tree$tip.label <- sprintf("p%02d", seq_len(n))
  rates <- phangorn:::discrete.gamma(alpha, 4)
  parts <- lapply(rates, function(r) simSeq(tree, l = sites / 4, type = "AA", model = "WAG", rate = r))
  aln <- do.call(cbind, parts)
  write_phy(aln, paste0(file, ".phy"))
  write.tree(tree, paste0(file, ".nwk"))
}
gtr(30, 1500, 30, "dna30", 0.2, 0.6)
wag(20, 400, 20, "prot20", 0.8)
