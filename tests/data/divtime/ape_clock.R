# Seeded coalescent trees with an outgroup leaf "OUT" hung at a new root, their ingroup node ages from ape
# branching.times, and the ages chronos(model = "clock") gives with the ingroup root fixed at age 100.
# Run once: Rscript ape_clock.R > ape_clock.txt
# Output per tree: "tree <newick>", then "node <sorted tips, comma-joined> <branching time> <chronos age>".
suppressMessages(library(ape))
for (n in c(20, 50, 120, 300, 500)) {
  set.seed(7600 + n)
  phy <- rcoal(n)
  phy$tip.label <- paste0("t", seq_len(n))
  # Round-trip through the text first, so that R and the reader see the same branch lengths.
  phy <- read.tree(text = write.tree(phy, digits = 17))
  h <- max(branching.times(phy))
  full <- paste0("(", sub(";$", "", write.tree(phy, digits = 17)), ":0.1,OUT:", sprintf("%.17g", h + 0.1), ");")
  cat("tree", full, "\n")
  bt <- branching.times(phy)
  cal <- makeChronosCalib(phy, node = "root", age.min = 100, age.max = 100)
  chr <- suppressMessages(suppressWarnings(chronos(phy, lambda = 1, model = "clock", calibration = cal,
                                                   quiet = TRUE)))
  ct <- branching.times(chr)
  pp <- prop.part(phy)
  for (i in seq_along(pp)) {
    node <- as.character(n + i)
    tips <- paste(sort(phy$tip.label[pp[[i]]]), collapse = ",")
    cat("node", tips, sprintf("%.17g", bt[[node]]), sprintf("%.17g", ct[[node]]), "\n")
  }
}
