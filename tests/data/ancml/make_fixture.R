# Seeded 6-taxon alignment of 161 sites simulated under JC69 on a fixed rooted tree, and phangorn's
# marginal ancestral-state probabilities on that tree and model (branch lengths kept as given).
# Run: Rscript make_fixture.R  (Debian r-cran-phangorn); then ./run_baseml.sh for the PAML side.
suppressPackageStartupMessages(library(phangorn))
set.seed(70)
tree <- read.tree(text = "((((t1:0.1,t2:0.15):0.05,t3:0.2):0.08,(t4:0.12,t5:0.1):0.06):0.04,t6:0.3);")
tree <- unroot(tree)
write.tree(tree, "ml6.tre")
aln <- simSeq(tree, l = 161, type = "DNA")
write.phyDat(aln, "ml6.phy", format = "phylip")
fit <- pml(tree, aln, model = "JC")
anc <- ancestral.pml(fit, type = "marginal", return = "prob")
n <- length(tree$tip.label)
desc <- Descendants(tree, 1:(n + tree$Nnode), type = "tips")
idx <- attr(aln, "index")
lines <- c()
for (v in (n + 1):(n + tree$Nnode)) {
  key <- paste(sort(tree$tip.label[desc[[v]]]), collapse = ",")
  p <- anc[[v]][idx, , drop = FALSE]
  for (s in seq_len(nrow(p)))
    lines <- c(lines, sprintf("%s %d %.12f %.12f %.12f %.12f", key, s, p[s, 1], p[s, 2], p[s, 3], p[s, 4]))
}
writeLines(lines, "ml6.phangorn.prob.txt")
cat(sprintf("logLik %.6f\n", fit$logLik))
