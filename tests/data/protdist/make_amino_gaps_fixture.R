# Six proteins simulated under JTT (fixed seed) on a tree with a very short and very long branches, with
# unknown residues, a gap block, a column all gaps and a sequence one residue from another, and phangorn's
# dist.ml distances under "JTT" and "Dayhoff" (no gamma; its unknown residues leave the pair's estimate as if
# the site were left out). Run once: Rscript tests/data/protdist/make_amino_gaps_fixture.R (from the
# repository root).
suppressMessages(library(phangorn))
out <- "tests/data/protdist"
set.seed(4471)
tree <- read.tree(text = "((a:0.01,b:0.05):0.3,((c:0.6,d:0.9):0.4,(e:1.5,f:0.001):0.8):0.2);")
sim <- simSeq(tree, l = 250, type = "AA", model = "JTT")
m <- as.character(sim)
m[2, sample(250, 15)] <- "x"
m[4, 30:60] <- "-"
m[5, sample(250, 20)] <- "?"
m[, 77] <- "-"
m[6, ] <- m[1, ]; m[6, 5] <- if (m[6,5] == "a") "c" else "a"
aa <- phyDat(m, type = "AA")
write.phyDat(aa, file.path(out, "amino6gaps.fasta"), format = "fasta")
fmt <- function(v) ifelse(is.finite(v), sprintf("%.17g", v), "NA")
lines <- c(paste("# R", R.version$major, R.version$minor, "phangorn", packageVersion("phangorn")),
           "# model i j distance   (0-based, i > j; dist.ml k=1)")
for (mod in c("JTT", "Dayhoff")) {
  d <- as.matrix(dist.ml(aa, model = mod))
  for (j in 1:5) for (i in (j+1):6) lines <- c(lines, paste(mod, i-1, j-1, fmt(d[i, j])))
}
writeLines(lines, file.path(out, "amino6gaps_peer.txt"))
