# Makes distances.kst (a native lower-left distance matrix of 7 taxa, simulated with a fixed seed) and
# overall_mean.txt (R's mean of its pairwise distances).
# Run: Rscript tests/data/maincommands/make_distances.R  (from the repository root)
set.seed(20261216)
n <- 7
d <- matrix(0, n, n)
for (i in 2:n) for (j in 1:(i - 1)) d[i, j] <- round(runif(1, 0.01, 1.2), 6)
out <- "tests/data/maincommands/"
con <- file(paste0(out, "distances.kst"), "w")
writeLines(c("#kest", "!Title Seven simulated distances;",
             sprintf("!Format DataType=Distance DataFormat=LowerLeft NTaxa=%d;", n)), con)
for (k in 1:n) writeLines(sprintf("#taxon%d", k), con)
for (i in 2:n) writeLines(paste(sprintf("%.6f", d[i, 1:(i - 1)]), collapse = " "), con)
close(con)
writeLines(sprintf("%.17g", mean(d[lower.tri(d)])), paste0(out, "overall_mean.txt"))
