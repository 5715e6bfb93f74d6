#!/usr/bin/python3
# Writes two made-up GenBank records (residues drawn with seed 73) and, with Biopython's feature.extract,
# the residues of every CDS of the first record. Run with Debian's python3-biopython:
#   /usr/bin/python3 make_cds_extract.py
import random

from Bio import SeqIO

rng = random.Random(73)


def residues(n):
    return "".join(rng.choice("acgt") for _ in range(n))


def origin(seq):
    out = []
    for i in range(0, len(seq), 60):
        chunk = seq[i:i + 60]
        out.append("%9d %s" % (i + 1, " ".join(chunk[k:k + 10] for k in range(0, len(chunk), 10))))
    return "\n".join(out)


def record(accession, definition, features, seq):
    return (
        "LOCUS       %s %20d bp    DNA     linear   SYN 01-JAN-2024\n"
        "DEFINITION  %s\n"
        "ACCESSION   %s\n"
        "VERSION     %s.1\n"
        "FEATURES             Location/Qualifiers\n"
        "%s"
        "ORIGIN\n%s\n//\n" % (accession, len(seq), definition, accession, accession, features, origin(seq))
    )


first = residues(120)
second = residues(60)
features1 = (
    "     source          1..120\n"
    '                     /organism="Testus exemplaris"\n'
    '                     /strain="ST-1"\n'
    '                     /host="Homo sapiens"\n'
    "     gene            4..36\n"
    '                     /gene="alpA"\n'
    "     CDS             4..36\n"
    '                     /gene="alpA"\n'
    "     gene            complement(join(50..70,80..100))\n"
    '                     /gene="betB"\n'
    "     CDS             complement(join(50..70,80..100))\n"
    '                     /gene="betB"\n'
)
features2 = (
    "     source          1..60\n"
    '                     /organism="Testus otheri"\n'
    "     gene            1..60\n"
    '                     /gene="gamC"\n'
)
text = record("KX000001", "Testus exemplaris alpA and betB genes.", features1, first) + record(
    "KX000002", "Testus otheri gamC region.", features2, second
)
with open("records.gb", "w") as f:
    f.write(text)

with open("cds_extract.txt", "w") as out:
    out.write("# accession gene residues (Biopython feature.extract of each CDS)\n")
    for rec in SeqIO.parse("records.gb", "genbank"):
        for feature in rec.features:
            if feature.type == "CDS":
                out.write("%s %s %s\n" % (rec.id.split(".")[0], feature.qualifiers["gene"][0],
                                          str(feature.extract(rec.seq)).upper()))
