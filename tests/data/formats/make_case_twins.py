#!/usr/bin/env python3
"""Writes, for each format, a file of two taxa whose names differ only in letter case ("Ab" and "aB"), as
tests/data/formats/<format>/case-twins.<ext>, and the native files that declare such twins sequential or
repeat a name in other letters in a later block, and a NEXUS matrix that holds such twins.

Run from anywhere: python3 tests/data/formats/make_case_twins.py. The files are made here by hand."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
AB = "ACGTACGTACGT"
BA = "TTGTACGTACGA"

FILES = {
    "phylip/case-twins.phylip": f"2 12\nAb        {AB}\naB        {BA}\n",
    "clustal/case-twins.aln": f"CLUSTAL W multiple sequence alignment\n\nAb  {AB}\naB  {BA}\n\n",
    "fasta/case-twins.fasta": f">Ab\n{AB}\n>aB\n{BA}\n",
    "pir/case-twins.pir": f">DL;Ab\nAb title\n{AB}*\n>DL;aB\naB title\n{BA}*\n",
    "nbrf/case-twins.nbrf": f">DL;Ab\nAb title\n{AB}*\n>DL;aB\naB title\n{BA}*\n",
    "msf/case-twins.msf": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: Ab Len: 12\n Name: aB Len: 12\n//\n\n"
                          f"Ab {AB}\naB {BA}\n",
    "gcg/case-twins.gcg": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: Ab Len: 12\n Name: aB Len: 12\n//\n\n"
                          f"Ab {AB}\naB {BA}\n",
    "ig/case-twins.ig": f";first\nAb\n{AB}1\n;second\naB\n{BA}1\n",
    "xml/case-twins.xml": f"<?xml version=\"1.0\"?>\n<seq>\n<name>Ab</name>\n<seq-data>{AB}</seq-data>\n"
                          f"<name>aB</name>\n<seq-data>{BA}</seq-data>\n</seq>\n",
    # NEXUS takes names alike but for case for one taxon and refuses the second row.
    "nexus/errors/case-twins.nex": "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=12;\n  format datatype=dna;\n"
                                   f"  matrix\n  Ab {AB}\n  aB {BA}\n  ;\nend;\n",
    "native/errors/case-twins-sequential.kst": "#kest\n!Title twins;\n"
                                               "!Format DataType=DNA DataFormat=Noninterleaved;\n"
                                               f"#Ab {AB}\n#aB {BA}\n",
    # Stored interleaved files may write a later block's names in other letters: still one taxon each.
    "native/case-interleaved.kst": f"#kest\n!Title blocks;\n!Format DataType=DNA;\n"
                                   f"#Ab ACGTAC\n#Cd TTGTAC\n#AB GTACGT\n#cD GTACGA\n",
}

for name, text in FILES.items():
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)
