# Makes the nucleotide-distance fixtures: a simulated alignment with gaps and N (fixed seed), the distances and
# variances that ape's dist.dna gives on it, group means recomputed from ape's K80 matrix, and two-sequence
# alignments for the models whose base frequencies ape takes from the whole alignment (T92, TN93).
# Run from this folder:  Rscript make_fixture.R     (Debian: r-base-core, r-cran-ape; ape 5.7 was used)
suppressMessages(library(ape))
set.seed(20240518)

bases <- c("a", "t", "c", "g")
purine <- c(a = TRUE, g = TRUE, t = FALSE, c = FALSE)
transition <- c(a = "g", g = "a", t = "c", c = "t")

# One substitution: a transition with probability kappa / (kappa + 2), else one of the two transversions.
mutate <- function(b, kappa) {
  if (runif(1) < kappa / (kappa + 2)) return(transition[[b]])
  other <- if (purine[[b]]) c("t", "c") else c("a", "g")
  sample(other, 1)
}

# Substitutions along a branch of length t with gamma-distributed site rates.
evolve <- function(s, t, rates, kappa = 4) {
  for (k in seq_along(s)) {
    n <- rpois(1, t * rates[k])
    for (m in seq_len(n)) s[k] <- mutate(s[k], kappa)
  }
  s
}

L <- 600
rates <- rgamma(L, shape = 0.8, rate = 0.8)
root <- sample(bases, L, replace = TRUE, prob = c(0.32, 0.26, 0.18, 0.24))
clades <- lapply(c(0.05, 0.15, 0.35), function(t) evolve(root, t, rates))
taxa <- list()
branch <- c(0.01, 0.04, 0.08, 0.2)
for (g in 1:3) for (k in 1:4) taxa[[length(taxa) + 1]] <- evolve(clades[[g]], branch[k] * g, rates)
# Two identical sequences in group 1 (distinct-sequence counts), gaps and N in several taxa, one taxon mostly N.
taxa[[2]] <- taxa[[1]]
for (k in c(3, 6, 9, 11)) {
  start <- sample(1:(L - 40), 1)
  taxa[[k]][start:(start + sample(5:30, 1))] <- "-"
  taxa[[k]][sample(1:L, 12)] <- "n"
}
taxa[[12]][sample(1:L, L - 80)] <- "n"
names(taxa) <- sprintf("Taxon%02d", seq_along(taxa))
groups <- rep(c("G1", "G2", "G3"), each = 4)

aln <- do.call(rbind, taxa)
writeLines(c(rbind(paste0(">", names(taxa), " ", groups), sapply(taxa, function(s) toupper(paste(s, collapse = ""))))),
           "fixture_alignment.fasta")
x <- as.DNAbin(aln)
n <- nrow(aln)

fmt <- function(v) ifelse(is.finite(v), sprintf("%.17g", v), "NA")
out <- c("# model gamma deletion i j distance variance  (i > j, 0-based; NA: ape gives no finite value)")
emit <- function(model, gamma, pairwise) {
  d <- if (is.null(gamma)) dist.dna(x, model = model, variance = TRUE, pairwise.deletion = pairwise)
       else dist.dna(x, model = model, variance = TRUE, gamma = gamma, pairwise.deletion = pairwise)
  v <- attr(d, "variance")
  if (is.null(v)) v <- rep(NA, length(d))
  k <- 0
  for (j in 1:(n - 1)) for (i in (j + 1):n) {
    k <- k + 1
    out <<- c(out, paste(model, if (is.null(gamma)) "none" else fmt(gamma), if (pairwise) "pairwise" else "complete",
                         i - 1, j - 1, fmt(d[k]), fmt(v[k])))
  }
}
for (pairwise in c(TRUE, FALSE)) {
  for (model in c("raw", "N", "TS", "TV", "JC69", "K80")) emit(model, NULL, pairwise)
  for (model in c("JC69", "K80")) emit(model, 0.8, pairwise)
}
writeLines(out, "dist_dna.txt")

# Group means from ape's K80 matrix (pairwise deletion), by the definitions of the group statistics.
D <- as.matrix(dist.dna(x, model = "K80", pairwise.deletion = TRUE))
gid <- match(groups, unique(groups))
ng <- max(gid)
lower <- function(sel) { m <- D[sel, sel, drop = FALSE]; m[lower.tri(m)] }
within <- sapply(1:ng, function(g) mean(lower(gid == g)))
between <- matrix(NA, ng, ng)
for (g in 2:ng) for (h in 1:(g - 1)) between[g, h] <- mean(D[gid == g, gid == h])
overall <- mean(D[lower.tri(D)])
distinct <- function(sel) nrow(unique(aln[sel, , drop = FALSE]))
g_out <- c("# statistic index1 index2 value  (K80, pairwise deletion; groups 0-based)")
g_out <- c(g_out, paste("overall -1 -1", fmt(overall)))
for (g in 1:ng) g_out <- c(g_out, paste("within", g - 1, -1, fmt(within[g])))
for (g in 2:ng) for (h in 1:(g - 1)) {
  g_out <- c(g_out, paste("between", g - 1, h - 1, fmt(between[g, h])))
  g_out <- c(g_out, paste("net", g - 1, h - 1, fmt(between[g, h] - within[g] / 2 - within[h] / 2)))
}
for (g in 1:ng) {
  m <- distinct(gid == g)
  g_out <- c(g_out, paste("diversity_within", g - 1, -1, fmt(within[g] * m / (m - 1))))
}
m <- distinct(rep(TRUE, n))
g_out <- c(g_out, paste("diversity_entire -1 -1", fmt(overall * m / (m - 1))))
g_out <- c(g_out, paste("inter_population -1 -1", fmt(overall - mean(within))))
g_out <- c(g_out, paste("proportion_inter -1 -1", fmt((overall - mean(within)) / overall)))
writeLines(g_out, "group_means.txt")

# Two-sequence alignments without gaps or N: base frequencies of the pair equal those of the alignment.
p_out <- c("# pair model gamma distance variance sequence1 sequence2")
for (p in 1:6) {
  len <- c(300, 500, 800, 1000, 1200, 2000)[p]
  r <- rgamma(len, shape = 1.2, rate = 1.2)
  a <- sample(bases, len, replace = TRUE, prob = list(c(.25, .25, .25, .25), c(.4, .2, .15, .25), c(.15, .35, .3, .2),
                                                          c(.3, .3, .1, .3), c(.2, .2, .35, .25), c(.35, .15, .2, .3))[[p]])
  b <- evolve(a, c(0.05, 0.1, 0.2, 0.3, 0.45, 0.6)[p], r, kappa = c(2, 3, 5, 8, 4, 6)[p])
  y <- as.DNAbin(rbind(s1 = a, s2 = b))
  # ape gives no gamma correction for T92.
  for (model in c("T92", "TN93")) for (gamma in if (model == "T92") list(NULL) else list(NULL, 0.6, 2.5)) {
    d <- if (is.null(gamma)) dist.dna(y, model = model, variance = TRUE) else
      dist.dna(y, model = model, variance = TRUE, gamma = gamma)
    p_out <- c(p_out, paste(p - 1, model, if (is.null(gamma)) "none" else fmt(gamma), fmt(d[1]),
                            fmt(attr(d, "variance")[1]), toupper(paste(a, collapse = "")), toupper(paste(b, collapse = ""))))
  }
}
writeLines(p_out, "two_sequence_models.txt")
source("make_trees.R")
