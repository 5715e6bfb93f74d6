#!/bin/sh
# Makes peer_trees.txt, the fixture of tests/treedraw/TreePeerTest.cpp: 50 random trees of 20 to 500 tips
# drawn by R ape rtree (seed 51), and what R ape/phangorn and DendroPy say of them and of the same trees
# unrooted (ape unroot). A clade is keyed by the XOR of the 64-bit FNV-1a hashes of its tip names, an
# unrooted split by the smaller key of its two sides; a set of keys is given by the FNV-1a digest of its
# sorted keys (8 bytes each, little-endian), values in the order of their sorted keys. Needs r-cran-ape,
# r-cran-phangorn and python3-dendropy. Run from this folder.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
Rscript --vanilla - "$tmp" <<'REOF'
suppressMessages({library(ape); library(phangorn)})
out <- commandArgs(TRUE)[1]
pdf(NULL)  # plot.phylo(plot = FALSE) still opens a device
set.seed(51)
con <- file(file.path(out, "ape.txt"), "w")
for (i in 1:50) {
  n <- sample(20:500, 1)
  tr <- read.tree(text = write.tree(rtree(n, br = runif)))  # as the fixture stores it
  ut <- unroot(tr)
  mp <- midpoint(ut)
  writeLines(paste("tree", i, n), con)
  writeLines(paste("rooted", write.tree(tr)), con)
  writeLines(paste("unrooted", write.tree(ut)), con)
  d <- node.depth.edgelength(tr)
  tips <- prop.part(tr)  # clades of internal nodes, in node order n + 1 ..
  for (k in seq_len(n)) writeLines(paste("depth", tr$tip.label[k], sprintf("%.17g", d[k])), con)
  for (k in seq_along(tips))
    writeLines(paste("depth", paste(tr$tip.label[tips[[k]]], collapse = ","), sprintf("%.17g", d[n + k])), con)
  plot.phylo(tr, plot = FALSE)
  yy <- get("last_plot.phylo", envir = .PlotPhyloEnv)$yy[1:n]
  # Leaf order: ape puts the first leaf at y = 1, the bottom; the display draws it at the top.
  writeLines(paste("order", paste(tr$tip.label[order(yy)], collapse = ",")), con)
  parts <- prop.part(mp)
  root <- n + 1
  kids <- mp$edge[mp$edge[, 1] == root, 2]
  writeLines(paste("ape_root", paste(sprintf("%.17g", sort(mp$edge.length[mp$edge[, 1] == root])), collapse = " ")), con)
  for (k in seq_along(parts)[-1])
    writeLines(paste("ape_clade", paste(mp$tip.label[parts[[k]]], collapse = ",")), con)
}
close(con)
REOF
/usr/bin/python3 - "$tmp/ape.txt" > peer_trees.txt <<'PEOF'
import struct
import sys
import dendropy

def fnv_bytes(data, h=0xcbf29ce484222325):
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h

def key(names):
    k = 0
    for s in names:
        k ^= fnv_bytes(s.encode())
    return k

def digest(keys):
    return fnv_bytes(b"".join(struct.pack("<Q", k) for k in sorted(keys)))

def clade_keys(tree):
    for nd in tree.postorder_node_iter():
        nd.clade_key = key([nd.taxon.label]) if nd.is_leaf() else 0
        for c in nd.child_node_iter():
            nd.clade_key ^= c.clade_key

def flush(depths, ape_clades):
    if depths:
        print("depths %d %s" % (digest(k for k, _ in depths),
                                " ".join("%.12g" % v for _, v in sorted(depths))))
    if ape_clades:
        print("ape_clades %d %d" % (len(ape_clades), digest(ape_clades)))

print("# made by make_peer_trees.sh: R ape rtree (seed 51), phangorn midpoint, ape node.depth.edgelength and")
print("# plot.phylo(plot = FALSE) leaf order (ETE 3, not packaged, would give the same), DendroPy reroot_at_midpoint and unrooted splits")
depths, ape_clades = [], []
for line in open(sys.argv[1]):
    word, rest = line.rstrip("\n").split(" ", 1)
    if word == "tree":
        flush(depths, ape_clades)
        depths, ape_clades = [], []
        print(line, end="")
    elif word == "rooted":
        print(line, end="")
    elif word == "unrooted":
        tns = dendropy.TaxonNamespace()
        t = dendropy.Tree.get(data=rest, schema="newick", taxon_namespace=tns, preserve_underscores=True)
        clade_keys(t)
        everything = t.seed_node.clade_key
        splits = [(min(nd.clade_key, everything ^ nd.clade_key), nd.edge.length)
                  for nd in t.postorder_node_iter() if nd.parent_node is not None]
        print("splits %d %d %s" % (len(splits), digest(k for k, _ in splits),
                                   " ".join("%.12g" % v for _, v in sorted(splits))))
        m = dendropy.Tree.get(data=rest, schema="newick", taxon_namespace=tns, preserve_underscores=True)
        m.reroot_at_midpoint(update_bipartitions=False, suppress_unifurcations=True)
        ch = sorted(c.edge.length for c in m.seed_node.child_nodes())
        print("dendropy_root %.17g %.17g" % tuple(ch))
        clade_keys(m)
        keys = [nd.clade_key for nd in m.postorder_node_iter() if nd is not m.seed_node and not nd.is_leaf()]
        print("dendropy_clades %d %d" % (len(keys), digest(keys)))
    elif word == "depth":
        names, value = rest.rsplit(" ", 1)
        depths.append((key(names.split(",")), float(value)))
    elif word == "order":
        print(line, end="")
    elif word == "ape_root":
        print(line, end="")
    elif word == "ape_clade":
        ape_clades.append(key(rest.split(",")))
flush(depths, ape_clades)
PEOF
