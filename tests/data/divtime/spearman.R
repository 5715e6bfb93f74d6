# Seeded lists of rate pairs, with ties (values rounded to two decimals) and of different lengths, and the
# Spearman correlation R gives for each.
# Run once: Rscript spearman.R > spearman.txt
# Output per list: "list <rho>" then one "x y" line per pair.
set.seed(7643)
for (n in c(4, 7, 30, 200)) {
  x <- round(rlnorm(n), 2)
  y <- round(x * rlnorm(n, sdlog = 0.5), 2)
  if (n == 7) y <- rep(c(1.5, 2.5), length.out = n)
  cat("list", sprintf("%.17g", cor(x, y, method = "spearman")), "\n")
  for (i in seq_len(n)) cat(sprintf("%.17g %.17g", x[i], y[i]), "\n")
}
