#!/usr/bin/env python3
"""Writes the damaged input files of tests/formats/ReadErrorsTest.cpp (hand-made data, no peer).

Each is a small sound file spoiled in the one way a test names; bytes are written exactly, since a missing
final line end or a NUL byte is the point of the file. Run from this folder: python3 make_fixtures.py
"""

FILES = {
    # A distance matrix cut just before the decimal point of its last value ("0.3" left as "0").
    "dist-cut-before-point.kst": b"#kest\n!Title cut;\n!Format DataType=distance;\n"
                                 b"#a\n#b\n#c\n0.1\n0.2 0",
    # A NUL byte among the residues of the second record, on line 4.
    "nul-byte.fas": b">a\nACGTACGT\n>b\nACGT\x00CGT\n",
    # A calibration whose last command is cut inside "MinTime=25 MaxTime=30;".
    "calibration-cut.txt": b"!MRCA='ab' TaxonA='a' TaxonB='b' Time=10;\n"
                           b"!MRCA='cd' TaxonA='c' TaxonB='d' MinTime=2",
}

for name, data in FILES.items():
    with open(name, "wb") as f:
        f.write(data)
