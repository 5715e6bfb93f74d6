# Peers' shortest trees for the default parsimony search's test: phangorn's Laurasiatherian (47 x 3,179,
# r-cran-phangorn) and a simulated set with several equally short trees (tie50: 50 taxa x 400 sites,
# Jukes-Cantor on a random tree, phangorn simSeq, seed 50). pratchet keeps every tree of its best length
# (all = TRUE) over five seeds; dnapars runs with ten jumbles (run_dnapars.sh) and keeps all its trees.
# Writes NAME.phy, NAME.pratchet.tre (the distinct shortest trees, one a line), NAME.pratchet.txt and
# NAME.dnapars.{txt,tre,all.tre}. Run here: Rscript make_peer_ties.R
suppressMessages(library(phangorn))
data(Laurasiatherian)
write.phyDat(Laurasiatherian, file = "laura.phy", format = "phylip")
set.seed(50)
tr <- rtree(50, rooted = FALSE)
tr$edge.length <- tr$edge.length * 0.05
write.phyDat(simSeq(tr, l = 400), file = "tie50.phy", format = "phylip")
for (name in c("laura", "tie50")) {
  dat <- read.phyDat(paste0(name, ".phy"), format = "phylip")
  trees <- list()
  best <- Inf
  secs <- numeric(0)
  for (seed in 1:5) {
    set.seed(seed)
    t <- system.time(res <- pratchet(dat, all = TRUE, trace = 0))
    secs <- c(secs, t[["elapsed"]])
    if (inherits(res, "phylo")) res <- c(res) else res <- .uncompressTipLabel(res)
    for (i in seq_along(res)) {
      x <- unroot(res[[i]])
      len <- parsimony(x, dat)
      if (len < best) { best <- len; trees <- list() }
      if (len == best && !any(sapply(trees, function(y) RF.dist(x, y) == 0))) trees[[length(trees) + 1]] <- x
    }
  }
  writeLines(sapply(trees, function(x) write.tree(x)), paste0(name, ".pratchet.tre"))
  writeLines(c(paste("phangorn", as.character(packageVersion("phangorn"))),
               "settings pratchet defaults with all=TRUE, seeds 1-5, trees of the best length pooled",
               paste("length", best), paste("trees", length(trees)),
               paste("seconds_per_run", paste(secs, collapse = " "))),
             paste0(name, ".pratchet.txt"))
  system(paste("./run_dnapars.sh", name, 11, 10))
}
