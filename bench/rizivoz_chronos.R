# ape chronos(model = "clock") with the ingroup root fixed at age 100, on one benchmark tree; prints the
# elapsed seconds of reading the tree and of chronos.
# usage: Rscript rizivoz_chronos.R TREE_in.nwk
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
t0 <- proc.time()[["elapsed"]]
phy <- read.tree(args[1])
t1 <- proc.time()[["elapsed"]]
cal <- makeChronosCalib(phy, node = "root", age.min = 100, age.max = 100)
chr <- suppressMessages(suppressWarnings(chronos(phy, lambda = 1, model = "clock", calibration = cal,
                                                 quiet = TRUE)))
t2 <- proc.time()[["elapsed"]]
cat(sprintf("read %.3f chronos %.3f\n", t1 - t0, t2 - t1))
