# A harder alignment for the little-bootstrap peer comparison (LBS_DATA=lbsrun/long_tips/sim): 20 taxa x
# 20,000 sites under GTR+G (four equal gamma categories, shape 0.5) on a random tree with long tips
# (exponential, mean 0.3; the longest 1.28) and short inner branches (uniform on 0.003-0.01, some 60-200
# changes each over 20,000 sites). The long tips give
# 10,950 site patterns, more than the 10,000 below which the little bootstraps take the full data, and pull
# some splits well below 90 % support (phangorn simSeq, seed 3).
# Run: Rscript simulate.R   (writes sim.phy and sim.nwk)
library(phangorn)
set.seed(3)
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 1 / 0.3))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- runif(sum(inner), 3e-3, 1e-2)
tree$tip.label <- sprintf("t%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 5000, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "sim.phy")
write.tree(tree, "sim.nwk")
cat("site patterns:", attr(phyDat(m, type = "DNA"), "nr"), "\n")
