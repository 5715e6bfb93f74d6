# Rooting on an outgroup as R's ape does it (Debian package r-cran-ape), on random trees with a fixed seed.
# Run: Rscript tests/data/tree/rooting/make_fixture.R > tests/data/tree/rooting/ape_root.txt
# Each line: the unrooted tree, the outgroup taxa (comma-separated, a clade of at most half the taxa),
# and ape's root(..., resolve.root = TRUE) of it, tab-separated.
suppressMessages(library(ape))
set.seed(20240917)
cat(sprintf("# ape %s\n", packageVersion("ape")))
for (i in 1:25) {
  n <- sample(5:14, 1)
  tree <- rtree(n)
  tree$edge.length <- round(tree$edge.length, 4)
  inner <- (n + 2):(2 * n - 1)
  sizes <- sapply(inner, function(v) length(extract.clade(tree, v)$tip.label))
  candidates <- c(seq_len(n), inner[sizes <= n %/% 2])
  pick <- candidates[sample.int(length(candidates), 1)]
  outgroup <- if (pick <= n) tree$tip.label[pick] else extract.clade(tree, pick)$tip.label
  unrooted <- unroot(tree)
  rooted <- root(unrooted, outgroup = outgroup, resolve.root = TRUE)
  cat(write.tree(unrooted), paste(outgroup, collapse = ","), write.tree(rooted), sep = "\t")
  cat("\n")
}
