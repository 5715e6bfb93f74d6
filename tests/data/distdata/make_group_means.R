# Makes groupmeans_input.txt (taxa and a full square of distances, simulated with a fixed seed) and
# groupmeans_expected.txt (overall, within-, between- and net between-group means computed here in R).
# Run: Rscript tests/data/distdata/make_group_means.R  (from the repository root)
set.seed(20261215)
taxa <- data.frame(
  name  = c("t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10"),
  group = c("A",  "a",  "A",  "B",  "B",  "C",  "",   "B",  "D",  "D"),
  used  = c(1,    1,    1,    1,    1,    1,    1,    0,    1,    1),
  stringsAsFactors = FALSE)
n <- nrow(taxa)
d <- matrix(0, n, n)
for (i in 2:n) for (j in 1:(i - 1)) d[i, j] <- d[j, i] <- round(runif(1, 0.05, 0.9), 6)
d[9, 10] <- d[10, 9] <- 0      # two identical taxa form group D
d[1, 4] <- d[4, 1] <- NA       # one missing distance
out <- "tests/data/distdata/"
con <- file(paste0(out, "groupmeans_input.txt"), "w")
writeLines(sprintf("%d", n), con)
for (k in 1:n) writeLines(sprintf("%s %s %d", taxa$name[k], ifelse(taxa$group[k] == "", "-", taxa$group[k]),
                                  taxa$used[k]), con)
for (i in 1:n) writeLines(paste(ifelse(is.na(d[i, ]), "?", sprintf("%.6f", d[i, ])), collapse = " "), con)
close(con)

used <- taxa$used == 1
pairs <- which(lower.tri(d), arr.ind = TRUE)
pu <- pairs[used[pairs[, 1]] & used[pairs[, 2]], , drop = FALSE]
overall <- mean(d[pu], na.rm = TRUE)

sel <- which(used & taxa$group != "")
key <- toupper(taxa$group[sel])
levels <- unique(key)
g <- length(levels)
gi <- match(key, levels) - 1
names(gi) <- sel
pg <- pairs[pairs[, 1] %in% sel & pairs[, 2] %in% sel, , drop = FALSE]
ga <- gi[as.character(pg[, 1])]
gb <- gi[as.character(pg[, 2])]
dv <- d[pg]
within <- sapply(0:(g - 1), function(a) { v <- dv[ga == a & gb == a & !is.na(dv)]; if (length(v)) mean(v) else NA })
fmt <- function(x) ifelse(is.na(x), "NA", sprintf("%.17g", x))
con <- file(paste0(out, "groupmeans_expected.txt"), "w")
writeLines(paste("overall", fmt(overall)), con)
for (a in 0:(g - 1)) writeLines(paste("group", a, taxa$group[sel][match(a, gi)]), con)
for (a in 0:(g - 1)) writeLines(paste("within", a, fmt(within[a + 1])), con)
for (a in 1:(g - 1)) for (b in 0:(a - 1)) {
  v <- dv[((ga == a & gb == b) | (ga == b & gb == a)) & !is.na(dv)]
  bm <- if (length(v)) mean(v) else NA
  writeLines(paste("between", a, b, fmt(bm)), con)
  writeLines(paste("net", a, b, fmt(bm - (within[a + 1] + within[b + 1]) / 2)), con)
}
close(con)
