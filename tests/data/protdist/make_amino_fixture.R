# Ten gap-free proteins simulated under JTT on a random tree (fixed seed), with the peer's distances:
# phangorn dist.ml under "Dayhoff" and "JTT" (no gamma), and p, Poisson and gamma-Poisson closed forms.
# Run once: Rscript tests/data/protdist/make_amino_fixture.R (from the repository root).
suppressMessages(library(phangorn))
set.seed(1919)
tree <- rtree(10, br = function(n) runif(n, 0.02, 0.35))
sim <- simSeq(tree, l = 300, type = "AA", model = "JTT")
out <- "tests/data/protdist"
write.phyDat(sim, file.path(out, "amino10.fasta"), format = "fasta")
m <- as.character(sim)
n <- nrow(m)
lines <- c(paste("# R", R.version$major, R.version$minor, "phangorn", packageVersion("phangorn")),
           "# i j p poisson gammaPoisson(a=2) dayhoff jtt   (1-based, i > j; dist.ml k=1)")
dd <- as.matrix(dist.ml(sim, model = "Dayhoff"))
dj <- as.matrix(dist.ml(sim, model = "JTT"))
a <- 2
for (i in 2:n) for (j in 1:(i - 1)) {
  p <- mean(m[i, ] != m[j, ])
  lines <- c(lines, sprintf("%d %d %.15g %.15g %.15g %.15g %.15g", i, j, p, -log(1 - p),
                            a * ((1 - p)^(-1 / a) - 1), dd[i, j], dj[i, j]))
}
writeLines(lines, file.path(out, "amino10_peer.txt"))
