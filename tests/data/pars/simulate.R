# Simulated alignments for the parsimony tests: random trees, Jukes-Cantor sequences, fixed seeds.
# Run by make_fixture.sh; writes <name>.phy (PHYLIP sequential, no gaps or ambiguity codes).
suppressMessages(library(phangorn))
sim <- function(name, ntax, nsites, scale, seed) {
  set.seed(seed)
  tr <- rtree(ntax, rooted = FALSE)
  tr$edge.length <- tr$edge.length * scale
  dat <- simSeq(tr, l = nsites)
  write.phyDat(dat, file = paste0(name, ".phy"), format = "phylip")
}
sim("small", 12, 400, 0.15, 11)
sim("s20", 20, 600, 0.12, 20)
sim("s40", 40, 600, 0.10, 40)
sim("s60", 60, 800, 0.08, 60)
