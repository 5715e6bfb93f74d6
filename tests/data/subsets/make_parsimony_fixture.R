# Makes parsimony_uninformative.tsv and parsimony_alignment.fas once:
#   Rscript make_parsimony_fixture.R
# A seeded alignment of 20 taxa x 300 sites (A, C, G, T with some "-", "N" and "?") and, from phangorn,
# the parsimony score of its uninformative sites, which is the same on every tree.
suppressPackageStartupMessages({ library(ape); library(phangorn) })
set.seed(20261215)
ntax <- 20; nsite <- 300
bases <- c("A", "C", "G", "T")
m <- matrix("A", ntax, nsite)
for (s in 1:nsite) {
  major <- sample(bases, 1)
  p <- c(0, 0.03, 0.1, 0.3)[sample(4, 1)]
  col <- ifelse(runif(ntax) < p, sample(bases, ntax, replace = TRUE), major)
  miss <- runif(ntax) < 0.08
  col[miss] <- sample(c("-", "N", "?"), sum(miss), replace = TRUE)
  m[, s] <- col
}
rownames(m) <- sprintf("t%02d", 1:ntax)
con <- file("parsimony_alignment.fas", "w")
for (i in 1:ntax) writeLines(c(paste0(">", rownames(m)[i]), paste(m[i, ], collapse = "")), con)
close(con)
data <- phyDat(m, type = "DNA")
# Uninformative by letter counts, decided here without phangorn: at most one base seen twice or more.
informative <- apply(m, 2, function(col) {
  counts <- table(col[col %in% bases])
  sum(counts >= 2) >= 2
})
index <- attr(data, "index")
scores <- sapply(1:5, function(k) {
  tree <- rtree(ntax, tip.label = rownames(m))
  fitch(tree, data, site = "site")[index]
})
stopifnot(all(apply(scores[!informative, , drop = FALSE], 1, function(r) length(unique(r)) == 1)))
out <- data.frame(
  key = c("taxa", "sites", "informative_sites", "uninformative_score", "phangorn", "command"),
  value = c(ntax, nsite, sum(informative), sum(scores[!informative, 1]),
            as.character(packageVersion("phangorn")), "Rscript make_parsimony_fixture.R"))
write.table(out, "parsimony_uninformative.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
print(out)
