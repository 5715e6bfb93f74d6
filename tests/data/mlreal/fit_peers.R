# GTR+G4 fitted on one fixed tree by phangorn's optim.pml (branch lengths, rates and alpha; frequencies held
# at the values of FREQS, or optimised): prints one tab-separated row for fit_peers.sh.
#   FREQS "all": bases counted over every site (phangorn's baseFreq);
#   "covered": bases counted over the sites whose number of sequences with a base reaches the cut-off that
#     keeps the most characters while keeping at least half the sites (ties to the larger cut-off);
#   "ml": the frequencies optimised too.
# Run: Rscript fit_peers.R ALN.phy TREE.nwk FREQS
suppressMessages(library(phangorn))
a <- commandArgs(TRUE)
x <- read.dna(a[1], format = "sequential", as.character = TRUE)
d <- phyDat(x, type = "DNA")
tr <- unroot(read.tree(a[2]))
tr$tip.label <- gsub("'", "", tr$tip.label)  # a name with "_" is quoted in our trees
counts <- function(cols) sapply(c("a", "c", "g", "t"), function(b) sum(x[, cols] == b))
bf <- switch(a[3],
  covered = {
    cov <- colSums(x == "a" | x == "c" | x == "g" | x == "t")
    at_least <- sapply(seq_len(nrow(x)), function(k) sum(cov >= k))
    cut <- 0
    best <- 0
    for (k in seq_len(nrow(x))) {
      if (2 * at_least[k] < ncol(x)) break
      if (k * at_least[k] >= best) {
        best <- k * at_least[k]
        cut <- k
      }
    }
    n <- counts(cov >= cut)
    n / sum(n)
  },
  baseFreq(d))
fit <- pml(tr, d, bf = bf, k = 4, shape = 0.5)
fit <- optim.pml(fit, optBf = a[3] == "ml", optQ = TRUE, optGamma = TRUE, optEdge = TRUE,
                 rearrangement = "none", control = pml.control(epsilon = 1e-10, maxit = 100, trace = 0))
q <- fit$Q / fit$Q[6]  # A-C A-G A-T C-G C-T G-T
cat(sprintf("%.4f", fit$logLik), sprintf("%.4f", q), sprintf("%.5f", fit$bf), sprintf("%.5f", fit$shape),
    sprintf("%.5f", sum(fit$tree$edge.length)), sep = "\t")
cat("\n")
