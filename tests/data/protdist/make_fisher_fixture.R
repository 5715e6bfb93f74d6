# One-tailed Fisher exact probabilities of tables (x1 of n1 against x2 of n2), from R's fisher.test: the tail
# towards the extreme in the direction of the table's deviation (lower tail of x1 when x1 (n2 - x2) <
# (n1 - x1) x2, else upper). Run once: Rscript tests/data/protdist/make_fisher_fixture.R
cases <- rbind(c(3, 20, 12, 60), c(10, 40, 2, 80), c(0, 15, 9, 70), c(25, 90, 25, 300), c(7, 7, 30, 100),
               c(43, 231, 34, 669), c(5, 50, 5, 50), c(1, 120, 40, 600), c(60, 211, 110, 689))
lines <- "# x1 n1 x2 n2 p"
for (k in seq_len(nrow(cases))) {
  x1 <- cases[k, 1]; n1 <- cases[k, 2]; x2 <- cases[k, 3]; n2 <- cases[k, 4]
  m <- matrix(c(x1, x2, n1 - x1, n2 - x2), nrow = 2)
  alt <- if (x1 * (n2 - x2) - (n1 - x1) * x2 < 0) "less" else "greater"
  lines <- c(lines, sprintf("%d %d %d %d %.15g", x1, n1, x2, n2, fisher.test(m, alternative = alt)$p.value))
}
writeLines(lines, "tests/data/protdist/fisher_one_tailed.txt")
