# Simulated alignments of the tree-search peer comparison (phangorn simSeq on random trees, fixed seeds).
# Run: Rscript simulate.R   (writes sim50.phy, sim200.phy, prot40.phy and their true trees)
library(phangorn)
write_phy <- function(aln, file) {
  m <- as.character(aln)
  lines <- c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = "")))))
  writeLines(lines, file)
}
gtr <- function(n, sites, seed, file) {
  set.seed(seed)
  tree <- rtree(n, rooted = FALSE, br = function(k) rexp(k, 10))
  tree$tip.label <- sprintf("s%03d", seq_len(n))
  rates <- phangorn:::discrete.gamma(0.5, 4)
  parts <- lapply(rates, function(r) simSeq(tree, l = sites / 4, Q = c(1, 2, 1, 1, 3, 1),
                                            bf = c(0.3, 0.2, 0.2, 0.3), rate = r))
  aln <- do.call(cbind, parts)
  write_phy(aln, paste0(file, ".phy"))
  write.tree(tree, paste0(file, ".true.nwk"))
}
lg <- function(n, sites, seed, file) {
  set.seed(seed)
  tree <- rtree(n, rooted = FALSE, br = function(k) rexp(k, 8))
  tree$tip.label <- sprintf("p%03d", seq_len(n))
  rates <- phangorn:::discrete.gamma(0.5, 4)
  parts <- lapply(rates, function(r) simSeq(tree, l = sites / 4, type = "AA", model = "LG", rate = r))
  aln <- do.call(cbind, parts)
  write_phy(aln, paste0(file, ".phy"))
  write.tree(tree, paste0(file, ".true.nwk"))
}
gtr(50, 2000, 50, "sim50")
gtr(200, 2000, 200, "sim200")
lg(40, 500, 40, "prot40")
