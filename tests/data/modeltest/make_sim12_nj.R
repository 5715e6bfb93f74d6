# The neighbour-joining tree of uncorrected p-distances of the 12-taxon likelihood fixture, as a peer of the
# tree the model selection fits its models on when no tree is given. ape (Debian's r-cran-ape): nj() on
# dist.dna(model = "raw").
# Run: Rscript tests/data/modeltest/make_sim12_nj.R (from the repository root); writes sim12_nj_p.nwk.
library(ape)
x <- read.dna("tests/data/ml/sim12.phy", format = "sequential")
write.tree(nj(dist.dna(x, model = "raw")), file = "tests/data/modeltest/sim12_nj_p.nwk")
