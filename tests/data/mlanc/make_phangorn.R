# Marginal ancestral-state probabilities by phangorn (Debian r-cran-phangorn) on the first 40 sites of
# ../ml/sim12.phy over ../ml/sim12.nwk under HKY (kappa 3.2, frequencies A 0.31, C 0.19, G 0.22, T 0.28) with
# four gamma categories (shape 0.65, category means), branch lengths as given. Run once:
# Rscript make_phangorn.R; writes hkyg.phangorn.tsv (node sides, site, probabilities of A T C G).
suppressPackageStartupMessages(library(phangorn))
aln <- read.phyDat("../ml/sim12.phy", format = "phylip", type = "DNA")
aln <- subset(aln, select = 1:40, site.pattern = FALSE)
tree <- read.tree("../ml/sim12.nwk")
fit <- pml(tree, aln, bf = c(0.31, 0.19, 0.22, 0.28), Q = c(1, 3.2, 1, 1, 3.2, 1), k = 4, shape = 0.65)
anc <- ancestral.pml(fit, type = "marginal", return = "prob")
n <- length(tree$tip.label)
every <- tree$tip.label
tips <- Descendants(tree, 1:(n + tree$Nnode), type = "tips")
kids <- Descendants(tree, (n + 1):(n + tree$Nnode), type = "children")
idx <- attr(aln, "index")
lines <- c(sprintf("# logLik %.6f", fit$logLik))
for (j in seq_len(tree$Nnode)) {
  v <- n + j
  sides <- lapply(kids[[j]], function(k) sort(every[tips[[k]]]))
  rest <- sort(setdiff(every, every[tips[[v]]]))
  if (length(rest) > 0) sides <- c(sides, list(rest))
  key <- paste(sort(sapply(sides, paste, collapse = ",")), collapse = "|")
  p <- anc[[v]][idx, , drop = FALSE]
  for (s in seq_len(nrow(p)))
    lines <- c(lines, sprintf("%s\t%d\t%.12f\t%.12f\t%.12f\t%.12f", key, s, p[s, 1], p[s, 4], p[s, 2], p[s, 3]))
}
writeLines(lines, "hkyg.phangorn.tsv")
