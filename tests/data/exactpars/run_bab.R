# phangorn bab on each named alignment: NAME.bab.tre (its trees, unrooted) and NAME.bab.txt (steps,
# number of trees; 0 trees when bab returns none).
suppressMessages(library(phangorn))
for (name in commandArgs(trailingOnly = TRUE)) {
  dat <- read.phyDat(paste0(name, ".phy"), format = "phylip")
  t0 <- proc.time()[["elapsed"]]
  res <- tryCatch(bab(dat, trace = 0), error = function(e) NULL)
  secs <- proc.time()[["elapsed"]] - t0
  trees <- if (is.null(res)) list() else if (inherits(res, "phylo")) list(res) else res
  steps <- if (length(trees) > 0) parsimony(trees[[1]], dat) else NA
  con <- file(paste0(name, ".bab.tre"), "w")
  for (i in seq_along(trees)) writeLines(write.tree(unroot(trees[[i]])), con)
  close(con)
  writeLines(c(paste("program phangorn bab", packageVersion("phangorn")), paste("steps", steps),
               paste("trees", length(trees)), paste("seconds", secs)), paste0(name, ".bab.txt"))
}
