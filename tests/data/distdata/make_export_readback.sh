#!/bin/sh
# Reads the stored sequence exports (export_*.nex, *.phy, export.fas, written by SeqDataExportTest with
# KEST_EXPORT_FIXTURE_DIR set) with Biopython's AlignIO and R ape's read.dna, and writes what they read to
# export_readback.txt: one line per reader, file and taxon with the residues.
# Run: sh tests/data/distdata/make_export_readback.sh  (from the repository root)
set -e
dir=tests/data/distdata
out=$dir/export_readback.txt
/usr/bin/python3 - "$dir" > "$out" <<'PY'
import sys
from Bio import AlignIO
d = sys.argv[1]
for name, fmt in [("export_paup4.nex", "nexus"), ("export_paup3.nex", "nexus"),
                  ("export_interleaved.phy", "phylip-relaxed"), ("export_sequential.phy", "phylip-relaxed"),
                  ("export.fas", "fasta")]:
    for rec in AlignIO.read(f"{d}/{name}", fmt):
        print("biopython", name, rec.id, str(rec.seq))
PY
Rscript -e '
suppressMessages(library(ape))
d <- commandArgs(TRUE)[1]
for (f in list(c("export_interleaved.phy", "interleaved"), c("export_sequential.phy", "sequential"),
               c("export.fas", "fasta"))) {
  x <- as.matrix(read.dna(file.path(d, f[1]), format = f[2], as.character = TRUE))
  for (i in seq_len(nrow(x))) cat("ape", f[1], trimws(rownames(x)[i]), paste(x[i, ], collapse = ""), "\n")
}' "$dir" >> "$out"
