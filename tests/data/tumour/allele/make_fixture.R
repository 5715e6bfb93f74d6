# Expected statistics of geno3.dat, written by the formulas of the allele-frequency reports and, for the
# Hardy-Weinberg test, checked against genetics::HWE.chisq.
# Run: cd tests/data/tumour/allele && Rscript make_fixture.R > expected.txt
suppressMessages(library(genetics))
N <- 40
alleles <- list(Adh = c("F", "S"), Est = c("a", "b", "c"))
# Genotype counts in the file's order: (0,0) (1,0) (1,1) (2,0) (2,1) (2,2).
counts <- list(
  Adh = list(Pop_A = c(12, 16, 12), Pop_B = c(20, 15, 5), Pop_C = c(6, 14, 20)),
  Est = list(Pop_A = c(8, 6, 4, 10, 8, 4), Pop_B = c(2, 8, 10, 6, 8, 6), Pop_C = c(10, 10, 2, 8, 6, 4)))
pairs <- function(k) { r <- NULL; for (j in 1:k) for (l in 1:j) r <- rbind(r, c(j, l)); r }
out <- function(name, v) cat(sprintf("%s=%.12f\n", name, v))
pops <- c("Pop_A", "Pop_B", "Pop_C")
n <- length(pops)
for (locus in names(counts)) {
  k <- length(alleles[[locus]]); pr <- pairs(k)
  P <- matrix(0, n, k); homo <- 0
  for (i in seq_along(pops)) {
    g <- counts[[locus]][[pops[i]]] / sum(counts[[locus]][[pops[i]]])
    G <- matrix(0, k, k); G[pr] <- g
    p <- sapply(1:k, function(j) G[j, j] + (sum(G[j, ]) + sum(G[, j]) - 2 * G[j, j]) / 2)
    P[i, ] <- p; homo <- homo + sum(diag(G))
    X <- 0
    for (r in 1:nrow(pr)) { j <- pr[r, 1]; l <- pr[r, 2]
      e <- if (j == l) p[j]^2 else 2 * p[j] * p[l]; X <- X + (G[j, l] - e)^2 / e }
    X <- N * X; df <- k * (k - 1) / 2
    a <- alleles[[locus]]
    geno <- genotype(rep(paste(a[pr[, 1]], a[pr[, 2]], sep = "/"), counts[[locus]][[pops[i]]]))
    # correct = FALSE: no continuity correction on the 2 x 2 table, so the statistic is the Pearson sum.
    hw <- suppressWarnings(HWE.chisq(geno, simulate.p.value = FALSE, correct = FALSE))
    stopifnot(abs(hw$statistic - X) < 1e-9)
    out(paste(locus, pops[i], "X", sep = "."), X)
    out(paste(locus, pops[i], "P", sep = "."), pchisq(X, df, lower.tail = FALSE))
    out(paste(locus, pops[i], "HWEchisqP", sep = "."), hw$p.value)
    out(paste(locus, pops[i], "ho", sep = "."), 1 - sum(diag(G)))
    out(paste(locus, pops[i], "he", sep = "."), 1 - sum(p^2))
  }
  Ho <- 1 - homo / n; Nm <- N
  A <- sum(colSums(P^2) / n); B <- sum((colSums(P) / n)^2)
  Hs <- Nm / (Nm - 1) * (1 - A - Ho / (2 * Nm)); Ht <- 1 - B + (Hs - Ho / 2) / (Nm * n)
  out(paste(locus, "Ho", sep = "."), Ho); out(paste(locus, "Hs", sep = "."), Hs)
  out(paste(locus, "Ht", sep = "."), Ht); out(paste(locus, "Fis", sep = "."), 1 - Ho / Hs)
  out(paste(locus, "Fit", sep = "."), 1 - Ho / Ht); out(paste(locus, "Fst", sep = "."), 1 - Hs / Ht)
  out(paste(locus, "Dst", sep = "."), n * (Ht - Hs) / (n - 1))
  hs <- 2 * Nm / (2 * Nm - 1) * (1 - A); ht <- 1 - B + hs / (2 * Nm * n)
  assign(paste0("hs.", locus), hs); assign(paste0("ht.", locus), ht)
}
Hs <- (hs.Adh + hs.Est) / 2; Ht <- (ht.Adh + ht.Est) / 2; Dst <- Ht - Hs
out("multi.Hs", Hs); out("multi.Ht", Ht); out("multi.Dst", Dst)
out("multi.Gst", Dst / Ht); out("multi.Dm", n * Dst / (n - 1))

# freq4.dat: allele frequencies only (no genotypes, so Ho is -1 and enters the formulas as such); L2 is
# missing in Pop_2 and left out of the among-population and multi-locus figures.
f4 <- list(L1 = rbind(c(0.5, 0.5), c(0.125, 0.875), c(0.25, 0.75)),
           Locus3 = rbind(c(0, 1), c(0.4, 0.6), c(0.3, 0.7)),
           L4 = rbind(c(0.9, 0.1), c(0.8, 0.2), c(0.6, 0.4)))
Ns <- c(20, 10, 40); Nm <- 3 / sum(1 / Ns); n <- 3; Ho <- -1
hs <- ht <- 0
for (locus in names(f4)) {
  P <- f4[[locus]]
  for (i in 1:3) out(paste("freq4", locus, i, "he", sep = "."), 1 - sum(P[i, ]^2))
  A <- sum(colSums(P^2) / n); B <- sum((colSums(P) / n)^2)
  Hs1 <- Nm / (Nm - 1) * (1 - A - Ho / (2 * Nm)); Ht1 <- 1 - B + (Hs1 - Ho / 2) / (Nm * n)
  out(paste("freq4", locus, "Hs", sep = "."), Hs1); out(paste("freq4", locus, "Ht", sep = "."), Ht1)
  out(paste("freq4", locus, "Fst", sep = "."), 1 - Hs1 / Ht1)
  out(paste("freq4", locus, "Dst", sep = "."), n * (Ht1 - Hs1) / (n - 1))
  h <- 2 * Nm / (2 * Nm - 1) * (1 - A); hs <- hs + h; ht <- ht + 1 - B + h / (2 * Nm * n)
}
out("freq4.meanN", Nm)
Hs <- hs / 3; Ht <- ht / 3; Dst <- Ht - Hs
out("freq4.multi.Hs", Hs); out("freq4.multi.Ht", Ht); out("freq4.multi.Dst", Dst)
out("freq4.multi.Gst", Dst / Ht); out("freq4.multi.Dm", n * Dst / (n - 1))
