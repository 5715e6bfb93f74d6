# Simulated alignments for the exact parsimony searches: random trees, Jukes-Cantor sequences, fixed
# seeds, no gaps or ambiguity codes. Few sites leave many equally short trees. Run by make_fixture.sh.
suppressMessages(library(phangorn))
sim <- function(name, ntax, nsites, scale, seed) {
  set.seed(seed)
  tr <- rtree(ntax, rooted = FALSE)
  tr$edge.length <- tr$edge.length * scale
  dat <- simSeq(tr, l = nsites)
  write.phyDat(dat, file = paste0(name, ".phy"), format = "phylip")
}
sim("bb4", 4, 30, 0.2, 4)
sim("bb6", 6, 12, 0.3, 6)
sim("bb8", 8, 20, 0.3, 8)
sim("bb9", 9, 15, 0.4, 9)
sim("bb10", 10, 40, 0.25, 10)
sim("bb12", 12, 60, 0.2, 12)
sim("bb14", 14, 80, 0.2, 14)
sim("bb16", 16, 100, 0.2, 16)
