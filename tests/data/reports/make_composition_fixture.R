# Per-taxon T, C, A, G percentages of the composition fixture by ape's base.freq: the coding gene (sites
# 1-30) whole and by codon position, and the sites outside any domain (31-45).
library(ape)
x <- as.matrix(read.dna("composition.fasta", format = "fasta"))
parts <- list(whole = 1:30, pos1 = seq(1, 30, 3), pos2 = seq(2, 30, 3), pos3 = seq(3, 30, 3), free = 31:45)
out <- c("# taxon part T C A G (percent, ape base.freq)")
for (i in seq_len(nrow(x))) {
  for (p in names(parts)) {
    f <- base.freq(x[i, parts[[p]]]) * 100
    out <- c(out, sprintf("%s\t%s\t%.10f %.10f %.10f %.10f", rownames(x)[i], p, f["t"], f["c"], f["a"], f["g"]))
  }
}
writeLines(out, "base_freq_expected.txt")
# The whole file read as one coding region (sites 1-45, as the FASTA file opened as coding data).
parts <- list(whole = 1:45, pos1 = seq(1, 45, 3), pos2 = seq(2, 45, 3), pos3 = seq(3, 45, 3))
out <- c("# taxon part T C A G (percent, ape base.freq), all 45 sites coding")
for (i in seq_len(nrow(x))) {
  for (p in names(parts)) {
    f <- base.freq(x[i, parts[[p]]]) * 100
    out <- c(out, sprintf("%s\t%s\t%.10f %.10f %.10f %.10f", rownames(x)[i], p, f["t"], f["c"], f["a"], f["g"]))
  }
}
writeLines(out, "base_freq_all_coding.txt")
