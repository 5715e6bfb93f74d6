#!/usr/bin/python3
"""Writes biopython.fasta: a simulated alignment (fixed seed) written by Biopython's FASTA writer, then
converts it with fasta_to_kst.py into biopython-sequential.kst and biopython-interleaved.kst.

Run: /usr/bin/python3 tests/data/formats/native/make_biopython_fixture.py
"""
import os
import random
import subprocess
import sys

from Bio import AlignIO
from Bio.Align import MultipleSeqAlignment
from Bio.Seq import Seq
from Bio.SeqRecord import SeqRecord

here = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20261215)
sites = 157
root = [rng.choice("ACGT") for _ in range(sites)]
names = ["Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Macaca_mulatta",
         "Callithrix_jacchus", "Mus_musculus"]
records = []
for name in names:
    seq = list(root)
    for i in range(sites):
        r = rng.random()
        if r < 0.12:
            seq[i] = rng.choice("ACGT")
        elif r < 0.15:
            seq[i] = "-"
        elif r < 0.16:
            seq[i] = rng.choice("NRY?")
    records.append(SeqRecord(Seq("".join(seq)), id=name, description=""))
AlignIO.write(MultipleSeqAlignment(records), os.path.join(here, "biopython.fasta"), "fasta")
subprocess.run([sys.executable, os.path.join(here, "fasta_to_kst.py"), os.path.join(here, "biopython.fasta"),
                os.path.join(here, "biopython")], check=True)
