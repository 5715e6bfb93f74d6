#!/usr/bin/env Rscript
# Reference values for the special functions, the small tests and the type-6 sample quantile.
# Needs Debian's r-base-core. Run from this folder: Rscript make_fixture.R > r_values.txt
# Line kinds:
#   gammaq a x Q(a,x)              pgamma(x, a, lower.tail = FALSE)
#   betai a b x I_x(a,b)           pbeta(x, a, b)
#   t120 t p                       2 * pt(-|t|, 120)
#   fisher x1 n1 x2 n2 p           fisher.test on [[x1, n1-x1], [x2, n2-x2]], one tail by the sign of ad - bc
#   quantile q n v1 .. vn value    quantile(v, q, type = 6)
g <- function(x) sprintf("%.17g", x)
cat("# made by: Rscript make_fixture.R >", "r_values.txt with", R.version.string, "\n")
for (a in c(0.5, 1, 2, 3.5, 10, 47.5)) {
  for (x in c(1e-5, 0.1, 1, 3, 9.9, 12, 30, 70)) {
    cat("gammaq", g(a), g(x), g(pgamma(x, a, lower.tail = FALSE)), "\n")
  }
}
for (ab in list(c(0.5, 0.5), c(1, 1), c(2, 5), c(5, 2), c(60, 0.5), c(10, 30), c(0.7, 3.2), c(150, 200))) {
  for (x in c(0, 0.01, 0.2, 0.45, 0.5, 0.8, 0.99, 1)) {
    cat("betai", g(ab[1]), g(ab[2]), g(x), g(pbeta(x, ab[1], ab[2])), "\n")
  }
}
for (t in c(0, 0.1, -0.5, 1, 1.98, -2.5, 3.3, 6)) {
  cat("t120", g(t), g(2 * pt(-abs(t), 120)), "\n")
}
fisher_cases <- list(c(3, 10, 8, 12), c(8, 10, 2, 10), c(0, 5, 4, 6), c(5, 5, 0, 7), c(12, 40, 25, 38),
                     c(1, 1, 1, 1), c(30, 80, 22, 90), c(4, 9, 4, 9), c(17, 60, 5, 45), c(2, 150, 9, 140))
for (f in fisher_cases) {
  a <- f[1]; b <- f[2] - f[1]; c <- f[3]; d <- f[4] - f[3]
  alt <- if (a * d - b * c < 0) "less" else "greater"
  p <- fisher.test(matrix(c(a, b, c, d), 2, byrow = TRUE), alternative = alt)$p.value
  cat("fisher", f, g(p), "\n")
}
set.seed(20240611)
for (n in c(1, 2, 3, 5, 10, 38, 39, 100)) {
  v <- round(rnorm(n, 10, 3), 4)
  for (q in c(0.025, 0.1, 0.5, 0.9, 0.975)) {
    cat("quantile", g(q), n, sapply(v, g), g(quantile(v, q, type = 6, names = FALSE)), "\n")
  }
}
