# Patristic distances (cophenetic.phylo) and most recent common ancestors (mrca) of 20 random trees from
# R's ape, written for the adapter tests. The MRCA of a pair is written as its clade: its tip labels,
# sorted and joined by "|".
suppressMessages(library(ape))
set.seed(20251215)
out <- commandArgs(trailingOnly = TRUE)[1]
trees <- file.path(out, "ape_trees.nwk")
dists <- file.path(out, "ape_cophenetic.txt")
mrcas <- file.path(out, "ape_mrca.txt")
unlink(c(trees, dists, mrcas))
for (k in 1:20) {
  n <- sample(3:24, 1)
  phy <- rtree(n)
  write.tree(phy, file = trees, append = TRUE, digits = 17)
  d <- cophenetic.phylo(phy)
  m <- mrca(phy)
  parts <- prop.part(phy)
  clade <- function(node) {
    if (node <= n) return(phy$tip.label[node])
    paste(sort(phy$tip.label[parts[[node - n]]]), collapse = "|")
  }
  for (i in 1:(n - 1)) for (j in (i + 1):n) {
    a <- phy$tip.label[i]; b <- phy$tip.label[j]
    cat(sprintf("%d\t%s\t%s\t%.17g\n", k - 1, a, b, d[a, b]), file = dists, append = TRUE)
    cat(sprintf("%d\t%s\t%s\t%s\n", k - 1, a, b, clade(m[a, b])), file = mrcas, append = TRUE)
  }
}
