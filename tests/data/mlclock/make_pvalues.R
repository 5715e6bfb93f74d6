# Upper chi-square tail of the clock test's statistic 2 S on df degrees of freedom, by R:
#   Rscript make_pvalues.R   (writes pvalues.txt: S df P)
S <- c(0, 0.25, 2.468089, 5, 12.3, 40.07, 150)
df <- c(1, 6, 13, 40)
g <- expand.grid(S = S, df = df)
g$P <- pchisq(2 * g$S, g$df, lower.tail = FALSE)
writeLines(c("# S df pchisq(2 * S, df, lower.tail = FALSE)", sprintf("%.17g %d %.17g", g$S, g$df, g$P)),
           "pvalues.txt")
