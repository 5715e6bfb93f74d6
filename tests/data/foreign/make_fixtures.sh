#!/bin/sh
# Makes the foreign-format fixtures: one simulated set of DNA sequences (fixed seed) aligned and written by
# clustalw 2.1, mafft 7 and muscle 5, and written again by Biopython and DendroPy; beside every file the
# residues that Biopython's AlignIO (or DendroPy) reads from it (".expected": name TAB residues).
# Needs: apt-get install clustalw mafft muscle python3-biopython python3-dendropy
set -e
cd "$(dirname "$0")"
PY=/usr/bin/python3
$PY simulate.py > unaligned.fasta
clustalw -INFILE=unaligned.fasta -ALIGN -OUTPUT=CLUSTAL -SEQNOS=ON -OUTFILE=clustalw.aln -OUTORDER=INPUT > /dev/null
for f in GCG PHYLIP PIR NEXUS; do
  ext=$(echo $f | tr A-Z a-z)
  clustalw -INFILE=unaligned.fasta -ALIGN -OUTPUT=$f -OUTFILE=clustalw.$ext -OUTORDER=INPUT > /dev/null
done
rm -f unaligned.dnd
mafft --quiet --clustalout unaligned.fasta > mafft.aln
mafft --quiet --phylipout unaligned.fasta > mafft.phylip
muscle -align unaligned.fasta -output muscle.fasta > /dev/null 2>&1
$PY write_python_fixtures.py
