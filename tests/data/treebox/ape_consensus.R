# The majority-rule consensus of the 100 bootstrap trees of ../splits/boot.trees by R's ape, with the
# count of trees holding each of its clades (prop.clades). A split is written as the taxa on the side
# without the greatest taxon name, sorted and joined by "|", as in ../splits/dendropy_splits.txt.
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
trees <- read.tree(args[1])
cons <- consensus(trees, p = 0.5)
counts <- prop.clades(cons, trees, rooted = FALSE)
n <- length(cons$tip.label)
top <- max(cons$tip.label)
parts <- prop.part(cons)
cat(sprintf("# trees\t%d\n", length(trees)))
for (i in seq_along(parts)) {
  names <- cons$tip.label[parts[[i]]]
  if (length(names) < 2 || length(names) > n - 2) next
  if (top %in% names) names <- setdiff(cons$tip.label, names)
  cat(sprintf("%s\t%d\n", paste(sort(names), collapse = "|"), counts[i]))
}
