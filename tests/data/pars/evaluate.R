# Peer values for the parsimony tests (phangorn), read from the alignments and dnapars trees beside it.
# Run by make_fixture.sh after run_dnapars.sh.
suppressMessages(library(phangorn))
tips_below <- function(tr, node) {
  d <- Descendants(tr, node, type = "tips")[[1]]
  paste(sort(tr$tip.label[d]), collapse = ",")
}
score <- function(name) {
  dat <- read.phyDat(paste0(name, ".phy"), format = "phylip")
  tr <- multi2di(read.tree(paste0(name, ".dnapars.tre")))
  out <- c(paste("phangorn", as.character(packageVersion("phangorn"))),
           paste("parsimony_of_dnapars_tree", parsimony(tr, dat, method = "fitch")),
           sprintf("CI %.10f", CI(tr, dat)), sprintf("RI %.10f", RI(tr, dat)))
  list(dat = dat, tr = tr, out = out)
}
s <- score("small")
writeLines(s$out, "small.phangorn.txt")
# Ancestral state sets (MPR) on the dnapars tree rooted on the branch of t1; each node is named by the
# taxa below it; one set per site, letters in the order ACGT.
rt <- root(s$tr, "t1", resolve.root = TRUE)
anc <- ancestral.pars(rt, s$dat, "MPR")
n <- length(rt$tip.label)
lines <- character(0)
for (node in (n + 1):(n + rt$Nnode)) {
  m <- anc[[as.character(node)]]
  sets <- apply(m, 1, function(p) paste(toupper(c("a", "c", "g", "t")[p > 1e-9]), collapse = ""))
  sets <- sets[attr(s$dat, "index")]
  lines <- c(lines, paste(tips_below(rt, node), paste(sets, collapse = " ")))
}
writeLines(lines, "small.anc.txt")
write.tree(rt, "small.rooted.tre")
for (name in c("s20", "s40", "s60")) {
  s <- score(name)
  set.seed(7)
  pr <- pratchet(s$dat, minit = 100, maxit = 1000, k = 20, rearrangements = "SPR", trace = 0)
  writeLines(c(s$out, paste("pratchet_settings minit=100 maxit=1000 k=20 rearrangements=SPR seed=7"),
               paste("pratchet_length", parsimony(pr, s$dat))), paste0(name, ".phangorn.txt"))
}
