# Distance trees on the fixture alignment: ape's nj and phangorn's upgma of ape's K80 distances with
# pairwise deletion. Run from this folder:  Rscript make_trees.R
# (Debian: r-cran-ape, r-cran-phangorn; ape 5.7 and phangorn 2.11.1 were used). make_fixture.R sources it last.
suppressMessages({
  library(ape)
  library(phangorn)
})
x <- read.dna("fixture_alignment.fasta", format = "fasta")
rownames(x) <- sub(" .*", "", rownames(x))
d <- dist.dna(x, model = "K80", pairwise.deletion = TRUE)
write.tree(nj(d), "nj_k80.tre", digits = 17)
write.tree(upgma(d), "upgma_k80.tre", digits = 17)
