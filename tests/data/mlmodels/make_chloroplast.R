# phangorn's chloroplast proteins (19 taxa x 5,144 amino acids; r-cran-phangorn 2.11) as PHYLIP, with the
# neighbour-joining tree of their JTT distances (dist.ml), the fixed topology of the fits in
# chloroplast_peers.tsv. Run: Rscript tests/data/mlmodels/make_chloroplast.R
library(phangorn)
here <- dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE)))
data(chloroplast)
tree <- NJ(dist.ml(chloroplast, model = "JTT"))
write.phyDat(chloroplast, file.path(here, "chloroplast.phy"), format = "phylip")
write.tree(tree, file.path(here, "chloroplast.nwk"), digits = 8)
