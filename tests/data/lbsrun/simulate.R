# The alignment of the little-bootstrap peer comparison: 20 taxa x 20,000 sites under GTR+G (four equal
# gamma categories, shape 0.5) on a random tree with short tips (mean 0.05) and very short inner branches
# (uniform on 0.0003-0.0015, some 6-30 changes each over 20,000 sites), so that supports spread over roughly 40-100 %
# (phangorn simSeq, seed 95).
# Run: Rscript simulate.R   (writes sim.phy and sim.nwk)
library(phangorn)
set.seed(95)
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 20))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- runif(sum(inner), 3e-4, 1.5e-3)
tree$tip.label <- sprintf("t%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 5000, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "sim.phy")
write.tree(tree, "sim.nwk")
