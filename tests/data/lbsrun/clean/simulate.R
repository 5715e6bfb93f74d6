# A clean signal that the little bootstraps really subsample: 20 taxa x 12,000 sites under GTR+G (four
# equal gamma categories, shape 2, phangorn simSeq) on a random tree with tips of mean 0.5 and inner
# branches of 0.08-0.15: 11,796 site patterns (more than the ~10,300 above which the adaptive rule
# subsamples), every split well supported. Run here: Rscript simulate.R
library(phangorn)
set.seed(142)
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 2))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- runif(sum(inner), 0.08, 0.15)
tree$tip.label <- sprintf("t%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(2, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 3000, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "sim.phy")
write.tree(tree, "sim.nwk")
cat("site patterns:", attr(phyDat(m, type = "DNA"), "nr"), "\n")
