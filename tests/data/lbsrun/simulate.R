# The alignment of the little-bootstrap peer comparison: 20 taxa x 20,000 sites under GTR+G (four equal
# gamma categories, shape 0.5) on a random tree whose inner branches are very short, so that supports spread
# (phangorn simSeq, seed 95).
# Run: Rscript simulate.R   (writes sim.phy and sim.nwk)
library(phangorn)
set.seed(95)
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 1))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- rexp(sum(inner), 1500)
tree$tip.label <- sprintf("t%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 5000, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "sim.phy")
write.tree(tree, "sim.nwk")
