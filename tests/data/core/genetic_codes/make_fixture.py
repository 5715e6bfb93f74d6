#!/usr/bin/python3
# Writes the NCBI translation tables as Biopython (python3-biopython) holds them, one line per table:
# NCBI id, a tab, the 64 amino-acid letters for the codons TTT, TTC, TTA, TTG, TCT ... GGG ("*" for a stop),
# a tab and the table's first name.  Run: /usr/bin/python3 make_fixture.py > ncbi_translation_tables.txt
from Bio.Data import CodonTable

BASES = "TCAG"
for ncbi_id in sorted(CodonTable.unambiguous_dna_by_id):
    table = CodonTable.unambiguous_dna_by_id[ncbi_id]
    letters = "".join(
        "*" if a + b + c in table.stop_codons else table.forward_table[a + b + c]
        for a in BASES for b in BASES for c in BASES)
    print(f"{ncbi_id}\t{letters}\t{table.names[0]}")
