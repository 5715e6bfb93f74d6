# Peer fixtures of the distance-tree tests, made once with R 4.2 (ape 5.7, phangorn 2.11.1, Debian
# r-cran-ape r-cran-phangorn) and quicktree 2.5 (Debian quicktree):
#     cd tests/data/treebuild && Rscript make_fixture.R
# Matrices hold the taxon count, then the strict lower triangle row by row (%.17g); taxa are t0..t(n-1).
# Trees are Newick with 17 significant digits (quicktree prints its own precision).
suppressMessages({
  library(ape)
  library(phangorn)
})

names_of <- function(n) paste0("t", 0:(n - 1))

write_matrix <- function(m, file) {
  n <- nrow(m)
  con <- file(file, "w")
  writeLines(as.character(n), con)
  for (i in seq_len(n)[-1]) writeLines(paste(sprintf("%.17g", m[i, 1:(i - 1)]), collapse = " "), con)
  close(con)
}

random_matrix <- function(n) {
  m <- matrix(0, n, n, dimnames = list(names_of(n), names_of(n)))
  v <- runif(n * (n - 1) / 2, 0.05, 1)
  m[lower.tri(m)] <- v
  m <- m + t(m)
  m
}

# Tree-like distances: path lengths of a random tree with multiplicative noise.
noisy_additive <- function(n, noise) {
  tr <- rtree(n, rooted = FALSE, tip.label = names_of(n), br = function(k) runif(k, 0.01, 0.3))
  d <- cophenetic(tr)[names_of(n), names_of(n)]
  e <- matrix(runif(n * n, 1 - noise, 1 + noise), n, n)
  e[upper.tri(e)] <- t(e)[upper.tri(e)]
  d <- d * e
  diag(d) <- 0
  d
}

write_phylip <- function(m, file) {
  n <- nrow(m)
  lines <- c(as.character(n), sapply(seq_len(n), function(i)
    paste(rownames(m)[i], paste(sprintf("%.10f", m[i, ]), collapse = " "))))
  writeLines(lines, file)
}

# Least-squares edge lengths in the order of tr$edge (designTree names its columns "parent<->child").
ols_fit <- function(tr, d) {
  X <- designTree(tr)
  y <- as.vector(as.dist(d[tr$tip.label, tr$tip.label]))
  b <- qr.solve(X, y)
  b[match(paste0(tr$edge[, 1], "<->", tr$edge[, 2]), colnames(X))]
}

ols_length <- function(tr, d) sum(ols_fit(tr, d))

# The fit reproduces the distances of a tree exactly: checks the pair and edge orders above.
local({
  tr <- rtree(12, rooted = FALSE, tip.label = names_of(12))
  d <- cophenetic(tr)[names_of(12), names_of(12)]
  if (max(abs(ols_fit(tr, d) - tr$edge.length)) > 1e-9) stop("least-squares fit does not reproduce a tree")
})

# Neighbour joining and UPGMA on tie-free random matrices.
set.seed(20240611)
for (n in c(10, 30, 100, 300)) {
  m <- random_matrix(n)
  write_matrix(m, sprintf("join_%d.mat", n))
  write.tree(nj(m), sprintf("join_%d.nj.ape.nwk", n), digits = 17)
  write.tree(upgma(m), sprintf("join_%d.upgma.phangorn.nwk", n), digits = 17)
  phy <- tempfile(fileext = ".phy")
  write_phylip(m, phy)
  system2("quicktree", c("-in", "m", "-out", "t", phy), stdout = sprintf("join_%d.nj.quicktree.nwk", n))
  system2("quicktree", c("-in", "m", "-out", "t", "-upgma", phy),
          stdout = sprintf("join_%d.upgma.quicktree.nwk", n))
  unlink(phy)
}

# Exact least-squares lengths of random unrooted topologies on random matrices.
for (k in 1:5) {
  n <- c(5, 9, 16, 30, 60)[k]
  m <- random_matrix(n)
  tr <- rtree(n, rooted = FALSE, tip.label = sample(names_of(n)))
  tr$edge.length <- ols_fit(tr, m)
  write_matrix(m, sprintf("ols_%d.mat", k))
  write.tree(tr, sprintf("ols_%d.nwk", k), digits = 17)
}

# The least OLS tree length over every topology of 5 to 8 taxa, on random and on tree-like matrices:
# one line "n minimum" per case, then the matrix line of the case.
con <- file("me_alltrees.txt", "w")
writeLines("# n, least OLS tree length over all topologies (phangorn allTrees, designTree + qr.solve); matrix", con)
for (n in 5:8) {
  topologies <- allTrees(n, rooted = FALSE, tip.label = names_of(n))
  for (k in 1:12) {
    m <- if (k <= 6) random_matrix(n) else noisy_additive(n, 0.15)
    best <- min(sapply(topologies, ols_length, d = m))
    writeLines(sprintf("%d %.17g", n, best), con)
    writeLines(paste(sprintf("%.17g", unlist(lapply(2:n, function(i) m[i, 1:(i - 1)]))), collapse = " "), con)
  }
}
close(con)

# Tree-like matrices of 50 to 200 taxa with the OLS length of the ape fastme.ols tree (with NNI).
con <- file("me_fastme.txt", "w")
writeLines("# n, OLS length of the fastme.ols (nni = TRUE) tree (designTree + qr.solve), matrix file", con)
for (n in c(50, 100, 200)) {
  m <- noisy_additive(n, 0.2)
  f <- sprintf("me_fastme_%d.mat", n)
  write_matrix(m, f)
  tr <- fastme.ols(m, nni = TRUE)
  writeLines(sprintf("%d %.17g %s", n, ols_length(tr, m), f), con)
}
close(con)
