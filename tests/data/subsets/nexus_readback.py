#!/usr/bin/python3
"""Reads awkward_names.nex (written by the program's NEXUS writer for external tools) with Biopython's
Nexus reader and with DendroPy and records the names and sequences each one sees:
    /usr/bin/python3 nexus_readback.py > awkward_names.readback.tsv
"""
import sys

import Bio
import dendropy
from Bio.Nexus import Nexus

PATH = "awkward_names.nex"

print("# /usr/bin/python3 nexus_readback.py > awkward_names.readback.tsv")
print(f"# Biopython {Bio.__version__}, DendroPy {dendropy.__version__}")

nexus = Nexus.Nexus(PATH)
for name in nexus.taxlabels:
    print(f"biopython\t{name}\t{nexus.matrix[name]}")

matrix = dendropy.ProteinCharacterMatrix.get(path=PATH, schema="nexus", preserve_underscores=True)
for taxon in matrix.taxon_namespace:
    print(f"dendropy\t{taxon.label}\t{matrix[taxon].symbols_as_string()}")
sys.stdout.flush()
