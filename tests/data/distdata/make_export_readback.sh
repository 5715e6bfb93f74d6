#!/bin/sh
# Reads the stored sequence exports (export_*.nex, *.phy, export.fas, written by SeqDataExportTest with
# KEST_EXPORT_FIXTURE_DIR set) with Biopython's AlignIO (python3-biopython), DendroPy (python3-dendropy),
# R ape's read.dna and read.nexus.data (r-cran-ape) and IQ-TREE 2 (iqtree, which reads an alignment and prints
# it again as FASTA), and writes what they read to export_readback.txt: one line per reader, file and taxon
# with the residues.
# Run: sh tests/data/distdata/make_export_readback.sh  (from the repository root)
set -e
dir=tests/data/distdata
out=$dir/export_readback.txt
/usr/bin/python3 - "$dir" > "$out" <<'PY'
import os, subprocess, sys, tempfile
import dendropy
from Bio import AlignIO
d = sys.argv[1]
files = [("export_paup4.nex", "nexus", {}), ("export_paup3.nex", "nexus", {}),
         ("export_interleaved.phy", "phylip-relaxed", {"strict": False, "interleaved": True}),
         ("export_sequential.phy", "phylip-relaxed", {"strict": False, "interleaved": False}),
         ("export.fas", "fasta", {})]
for name, fmt, options in files:
    for rec in AlignIO.read(f"{d}/{name}", fmt):
        print("biopython", name, rec.id, str(rec.seq))
for name, fmt, options in files:
    schema = fmt.split("-")[0]
    if schema != "nexus":
        options = dict(options, data_type="dna")
    m = dendropy.DataSet.get(path=f"{d}/{name}", schema=schema, **options).char_matrices[0]
    for t in m.taxon_namespace:
        print("dendropy", name, t.label, str(m[t]))
for name, fmt, options in files:
    with tempfile.TemporaryDirectory() as w:
        subprocess.run(["iqtree2", "-s", f"{d}/{name}", "--out-aln", f"{w}/a.fa", "--out-format", "fasta",
                        "-pre", f"{w}/run", "-redo"], capture_output=True, check=True)
        for rec in AlignIO.read(f"{w}/a.fa", "fasta"):
            print("iqtree", name, rec.id, str(rec.seq))
PY
Rscript -e '
suppressMessages(library(ape))
d <- commandArgs(TRUE)[1]
for (f in list(c("export_interleaved.phy", "interleaved"), c("export_sequential.phy", "sequential"),
               c("export.fas", "fasta"))) {
  x <- as.matrix(read.dna(file.path(d, f[1]), format = f[2], as.character = TRUE))
  for (i in seq_len(nrow(x))) cat("ape", f[1], trimws(rownames(x)[i]), paste(x[i, ], collapse = ""), "\n")
}
for (f in c("export_paup4.nex", "export_paup3.nex")) {
  x <- read.nexus.data(file.path(d, f))
  for (n in names(x)) cat("ape", f, n, paste(x[[n]], collapse = ""), "\n")
}' "$dir" >> "$out"
