#!/bin/sh
# Makes the awkward-name corpus: eleven simulated DNA sequences (simulate.py, fixed seed) whose names hold
# quotes, blanks, underscores, accented letters, brackets and commas, names longer than 30 characters that
# share their first 30, and names that differ only after column 10; aligned and written by the peers'
# own writers, and beside every file what the peer that wrote it reads back (write_and_read.py).
# Needs: apt-get install clustalw mafft muscle python3-biopython python3-dendropy
set -e
cd "$(dirname "$0")"
PY=/usr/bin/python3
$PY simulate.py
clustalw -INFILE=unaligned.fasta -ALIGN -OUTPUT=CLUSTAL -OUTFILE=clustalw.aln -OUTORDER=INPUT > /dev/null
for f in GCG PHYLIP PIR NEXUS; do
  ext=$(echo $f | tr A-Z a-z)
  clustalw -INFILE=unaligned.fasta -ALIGN -OUTPUT=$f -OUTFILE=clustalw.$ext -OUTORDER=INPUT > /dev/null
done
rm -f unaligned.dnd
mafft --quiet --clustalout unaligned.fasta > mafft.aln
mafft --quiet --phylipout unaligned.fasta > mafft.phylip
mafft --quiet unaligned.fasta > mafft.fasta
muscle -align unaligned.fasta -output muscle.fasta > /dev/null 2>&1
$PY write_and_read.py
