# ape's reading (read.tree) of a tree with supports: the length and node label of every edge, by split,
# in the same form as peer_edges.py (the two edges at the root are one edge of the unrooted tree).
#   Rscript ape_edges.R TREE
suppressMessages(library(ape))
args <- commandArgs(trailingOnly = TRUE)
tr <- read.tree(args[1])
n <- length(tr$tip.label)
top <- max(tr$tip.label)
tips <- vector("list", n + tr$Nnode)
for (i in seq_len(n)) tips[[i]] <- tr$tip.label[i]
post <- reorder(tr, "postorder")$edge
for (i in seq_len(nrow(post))) tips[[post[i, 1]]] <- c(tips[[post[i, 1]]], tips[[post[i, 2]]])
lens <- if (is.null(tr$edge.length)) rep(0, nrow(tr$edge)) else tr$edge.length
rows <- list()
for (i in seq_len(nrow(tr$edge))) {
  child <- tr$edge[i, 2]
  side <- tips[[child]]
  if (top %in% side) side <- setdiff(tr$tip.label, side)
  key <- paste(sort(side, method = "radix"), collapse = "|")
  label <- "-"
  if (child > n && !is.null(tr$node.label) && nzchar(tr$node.label[child - n])) label <- tr$node.label[child - n]
  if (is.null(rows[[key]])) {
    rows[[key]] <- list(len = lens[i], label = label)
  } else {
    old <- rows[[key]]
    rows[[key]] <- list(len = old$len + lens[i], label = if (old$label != "-") old$label else label)
  }
}
for (key in sort(names(rows), method = "radix")) cat(sprintf("%s\t%.10f\t%s\n", key, rows[[key]]$len, rows[[key]]$label))
