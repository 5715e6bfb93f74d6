# Small alignments with gaps and ambiguity codes (nucleotide and protein), a random tree for each, and
# phangorn's figures: the Fitch length and CI/RI of that tree, and the best length over all trees
# (allTrees, exhaustive). Fixed seeds. Run: cd tests/data/pars && Rscript make_ambiguity.R
suppressMessages(library(phangorn))
sim <- function(name, ntax, nsites, scale, seed, gap = 0, amb = 0, type = "DNA") {
  set.seed(seed)
  tr <- rtree(ntax, rooted = FALSE)
  tr$edge.length <- tr$edge.length * scale
  m <- toupper(as.character(simSeq(tr, l = nsites, type = type)))
  ambs <- if (type == "DNA") c("R", "Y", "K", "M", "S", "W", "N") else c("X", "B", "Z")
  u <- matrix(runif(length(m)), nrow(m))
  m[u < gap] <- "-"
  pick <- u >= gap & u < gap + amb
  m[pick] <- sample(ambs, sum(pick), replace = TRUE)
  writeLines(c(paste(nrow(m), ncol(m)), paste(rownames(m), apply(m, 1, paste, collapse = ""))),
             paste0(name, ".phy"))
  set.seed(seed + 1000)
  write.tree(rtree(ntax, rooted = FALSE, tip.label = rownames(m), br = NULL), paste0(name, ".tre"))
  dat <- read.phyDat(paste0(name, ".phy"), format = "phylip", type = type)
  t <- read.tree(paste0(name, ".tre"))
  best <- min(parsimony(allTrees(ntax, rooted = FALSE, tip.label = names(dat)), dat))
  sprintf("%s %s length %d CI %.10f RI %.10f best %d", name, type, parsimony(t, dat), CI(t, dat), RI(t, dat),
          best)
}
writeLines(c(paste("phangorn", packageVersion("phangorn")),
             sim("gap6", 6, 40, 0.4, 1, gap = 0.1),
             sim("amb6", 6, 30, 0.5, 5, amb = 0.2),
             sim("amb4", 4, 25, 0.4, 8, gap = 0.05, amb = 0.1),
             sim("prot7", 7, 40, 0.5, 12, gap = 0.05, amb = 0.1, type = "AA")),
           "ambiguity.phangorn.txt")
