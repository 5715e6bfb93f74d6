#!/usr/bin/python3
# The View text of the standard code, built from Biopython's (python3-biopython) standard table and its
# three-letter names: the title, a separator, then per first base four rows (one per third base) of the
# four codons by second base, each block closed by the separator.
# Run: /usr/bin/python3 make_code_table_golden.py > standard_code_table.txt
from Bio.Data import CodonTable, IUPACData

table = CodonTable.unambiguous_rna_by_id[1]
sep = " +----------+----------+----------+----------+"
print("Code Table: Standard")
print(sep)
for first in "UCAG":
    for third in "UCAG":
        line = " | "
        for second in "UCAG":
            codon = first + second + third
            aa = "***" if codon in table.stop_codons else IUPACData.protein_letters_1to3[table.forward_table[codon]]
            line += codon + "  " + aa + " | "
        print(line)
    print(sep)
