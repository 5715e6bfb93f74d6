# Root-to-tip regression of the tip-dated trees: R lm of the distance from the ingroup root on the sampling
# date (with the outgroup already the root's second child, both root branches count on its side).
# Run once: Rscript lm_tipdated.R > lm_tipdated.txt   Output per tree: "lm <intercept> <slope>".
suppressMessages(library(ape))
lines <- readLines("tipdated.txt")
trees <- grep("^tree ", lines)
for (k in seq_along(trees)) {
  phy <- read.tree(text = sub("^tree ", "", lines[trees[k]]))
  last <- if (k < length(trees)) trees[k + 1] - 1 else length(lines)
  tips <- grep("^tip ", lines[trees[k]:last], value = TRUE)
  f <- do.call(rbind, strsplit(tips, " "))
  dates <- setNames(as.numeric(f[, 3]), f[, 2])
  d <- node.depth.edgelength(phy)[seq_along(phy$tip.label)]
  names(d) <- phy$tip.label
  inEdge <- phy$edge.length[phy$edge[, 1] == length(phy$tip.label) + 1 &
                            phy$edge[, 2] != which(phy$tip.label == "OUT")]
  y <- d[names(dates)] - inEdge
  fit <- lm(y ~ dates)
  cat("lm", sprintf("%.17g", coef(fit)[[1]]), sprintf("%.17g", coef(fit)[[2]]), "\n")
}
