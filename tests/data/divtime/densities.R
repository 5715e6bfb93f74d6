# Quantiles and densities of the four calibration distributions over a parameter grid, as the density
# tests compare them. Run: Rscript densities.R > densities.csv   (R from Debian's r-base-core)
# Columns: kind, p1, p2, p3, what (q = quantile at arg, d = density at arg), arg, value.
# normal: p1 mean, p2 sd; lognormal: p1 offset, p2 meanlog, p3 sdlog (quantiles include the offset, densities
# are at arg itself); exponential: p1 offset, p2 rate (same convention).
out <- function(kind, p1, p2, p3, what, arg, value) {
  cat(sprintf("%s,%.17g,%.17g,%.17g,%s,%.17g,%.17g\n", kind, p1, p2, p3, what, arg, value))
}
cat("kind,p1,p2,p3,what,arg,value\n")
for (par in list(c(100, 10), c(7, 0.5), c(50, 20), c(0.3, 0.05))) {
  for (p in c(0.025, 0.975)) out("normal", par[1], par[2], 0, "q", p, qnorm(p, par[1], par[2]))
  for (x in par[1] + par[2] * c(-3, -1.5, 0, 0.7, 2.2)) out("normal", par[1], par[2], 0, "d", x, dnorm(x, par[1], par[2]))
}
for (par in list(c(24, 1, 0.4), c(0, 0, 1), c(10, -1, 0.5), c(5, 2, 0.25))) {
  for (p in c(0.025, 0.975)) out("lognormal", par[1], par[2], par[3], "q", p, par[1] + qlnorm(p, par[2], par[3]))
  for (x in c(0.05, 0.5, 1, 2.5, 7, 20)) out("lognormal", par[1], par[2], par[3], "d", x, dlnorm(x, par[2], par[3]))
}
for (par in list(c(10, 0.5), c(0, 2), c(3, 0.01), c(1.5, 1))) {
  for (p in c(0.025, 0.975)) out("exponential", par[1], par[2], 0, "q", p, par[1] + qexp(p, par[2]))
  for (x in c(0, 0.1, 1, 4.5, 30)) out("exponential", par[1], par[2], 0, "d", x, dexp(x, par[2]))
}
