#!/usr/bin/env python3
"""Writes the damaged files of each foreign format, one fault a file, into tests/data/formats/<format>/errors.

Run from anywhere: python3 tests/data/formats/make_foreign_errors.py. The files are made here by hand, each
just long enough to reach its message."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROW = "ACGTACGTACGT"

FILES = {
    "fasta": {
        "no-name.fasta": f">alpha\n{ROW}\n>\n{ROW}\n",
    },
    # The line after a header is the title: the header without a name stands on line 5.
    "pir": {
        "no-name.pir": f">P1;alpha\nalpha title\n{ROW}*\n\n>P1;\nno name\n{ROW}*\n",
    },
    "nbrf": {
        "no-name.nbrf": f">P1;alpha\nalpha title\n{ROW}*\n>P1;\nno name\n{ROW}*\n",
    },
    "clustal": {
        "block-count.aln": f"CLUSTAL W multiple sequence alignment\n\nalpha  {ROW}\nbeta   {ROW}\n\n"
                           f"alpha  {ROW}\n\n",
        "row-name.aln": f"CLUSTAL W multiple sequence alignment\n\nalpha  {ROW}\nbeta   {ROW}\n\n"
                        f"alpha  {ROW}\ngamma  {ROW}\n\n",
        "last-block.aln": f"CLUSTAL W multiple sequence alignment\n\nalpha  {ROW}\nbeta   {ROW}\n\n"
                          f"alpha  {ROW}\n",
    },
    "msf": {
        "no-slashes.msf": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: alpha Len: 12\n\nalpha {ROW}\n",
        "cut-short.msf": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: alpha Len: 12\n Name: beta Len: 12\n//\n\n"
                         f"alpha {ROW}\nbeta ACGT\n",
        "same-name.msf": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: alpha Len: 12\n Name: alpha Len: 12\n//\n\n"
                         f"alpha {ROW}\nalpha {ROW}\n",
    },
    # Most GCG alignments are MSF files and fail as such.
    "gcg": {
        "cut-short.gcg": f"x.msf MSF: 12 Type: N Check: 1 ..\n Name: alpha Len: 12\n Name: beta Len: 12\n//\n\n"
                         f"alpha {ROW}\nbeta ACGT\n",
    },
    "nexus": {
        "unterminated.nex": "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=4;\n",
        "no-data.nex": "#NEXUS\nbegin taxa;\n  dimensions ntax=2;\n  taxlabels a b;\nend;\n",
        "two-blocks.nex": "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=4;\n  format datatype=dna;\n"
                          "  matrix\n  a ACGT\n  b ACGT\n  ;\nend;\nbegin characters;\n  dimensions ntax=2 nchar=4;\n"
                          "  format datatype=dna;\n  matrix\n  a ACGT\n  b ACGT\n  ;\nend;\n",
    },
    "phylip": {
        "no-count.phylip": f"x 12\nalpha     {ROW}\n",
        "no-sites.phylip": f"2\nalpha     {ROW}\n",
        "first-line.phylip": f"2 12 x\nalpha     {ROW}\n",
        "taxa-beyond.phylip": f"3 12\n\nalpha     {ROW}\nbeta      {ROW}\n",
        "short-row.phylip": f"2 12\nalpha     {ROW}\nbeta      {ROW[:-1]}\n",
        "rows-beyond.phylip": f"1 12\nalpha     {ROW}\nbeta      {ROW}\n",
        "quoted-name.phylip": f"2 12\n'alpha {ROW}\nbeta {ROW}\n",
        "taxa-missing.phylip": f"3 12\nalpha     {ROW}\nbeta      {ROW}\n\n\n\n",
    },
}

for fmt, files in FILES.items():
    folder = os.path.join(HERE, fmt, "errors")
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write(text)
