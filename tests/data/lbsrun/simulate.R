# The alignments of the little-bootstrap peer comparison: 20 taxa x 20,000 sites under GTR+G (four equal
# gamma categories, shape 0.5) on a random tree with exponential tips and uniform inner branches
# (phangorn simSeq). Run in the folder that receives sim.phy and sim.nwk:
#   Rscript simulate.R                        the kept comparison: seed 95, tips of mean 0.05, inner branches
#                                             0.0003-0.0015 (some 6-30 changes each), supports over 40-100 %
#   Rscript ../simulate.R 3 0.3 3e-3 1e-2     long_tips/: long tips (the longest 1.28), inner branches
#                                             0.003-0.01 (60-200 changes each); 10,950 site patterns, more
#                                             than the 10,000 below which the little bootstraps take the full
#                                             data, and some splits well below 90 % support
# Arguments: SEED TIP_MEAN INNER_MIN INNER_MAX.
library(phangorn)
args <- commandArgs(trailingOnly = TRUE)
arg <- function(i, default) if (length(args) >= i) as.numeric(args[i]) else default
set.seed(arg(1, 95))
tree <- rtree(20, rooted = FALSE, br = function(k) rexp(k, 1 / arg(2, 0.05)))
inner <- tree$edge[, 2] > Ntip(tree)
tree$edge.length[inner] <- runif(sum(inner), arg(3, 3e-4), arg(4, 1.5e-3))
tree$tip.label <- sprintf("t%02d", seq_len(20))
rates <- phangorn:::discrete.gamma(0.5, 4)
parts <- lapply(rates, function(r) simSeq(tree, l = 5000, Q = c(1.5, 4, 0.8, 1.2, 5, 1), bf = c(0.3, 0.2, 0.22, 0.28), rate = r))
m <- as.character(do.call(cbind, parts))
writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, function(r) toupper(paste(r, collapse = ""))))), "sim.phy")
write.tree(tree, "sim.nwk")
cat("site patterns:", attr(phyDat(m, type = "DNA"), "nr"), "\n")
