# The alignment of the bootstrap peer comparison: 20 taxa x 1,000 sites under GTR+G (four equal gamma
# categories, shape 0.5) on a random tree with short branches, so that supports vary (phangorn simSeq).
# Run: Rscript simulate.R   (writes boot20.phy and boot20.nwk)
library(phangorn)
set.seed(21)
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 25))
tree$tip.label <- sprintf("b%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 250, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "boot20.phy")
write.tree(tree, "boot20.nwk")
