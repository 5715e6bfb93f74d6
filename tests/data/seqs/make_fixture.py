#!/usr/bin/python3
"""Makes the sequence fixtures with Biopython (Debian python3-biopython), seed fixed:

  translations.tsv  table index, NCBI table id, random coding DNA (A, C, G, T only), Biopython's translation
  cds.gb            GenBank records written by Biopython, with join, complement(join), order, many-range and
                    join(complement,complement) coding regions
  cds_expected.tsv  record accession, /gene of the region, feature.extract() of the region
  loader.fasta      a FASTA file with CR LF and LF lines, blank lines and blanks inside residue lines
  loader_expected.tsv  SeqIO's id, the description after the id, and the sequence of every record

Run: /usr/bin/python3 tests/data/seqs/make_fixture.py   (from the repository root)
"""
import os
import random

from Bio import SeqIO
from Bio.Seq import Seq
from Bio.SeqFeature import CompoundLocation, FeatureLocation, SeqFeature
from Bio.SeqRecord import SeqRecord

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20240607)

# The program's 24 genetic codes, in order, with the NCBI translation table each equals.
NCBI_IDS = [1, 2, 5, 3, 4, 4, 4, 4, 4, 6, 6, 6, 9, 10, 11, 11, 12, 13, 14, 15, 16, 21, 22, 23]
CODONS = [a + b + c for a in "TCAG" for b in "TCAG" for c in "TCAG"]


def random_dna(n):
    return "".join(rng.choice("ACGT") for _ in range(n))


def translations():
    with open(os.path.join(HERE, "translations.tsv"), "w") as out:
        out.write("# index\tncbi_table\tdna\tbiopython_translation (Seq.translate(table=ncbi_table))\n")
        for index, ncbi in enumerate(NCBI_IDS):
            codons = CODONS * 2 + [rng.choice(CODONS) for _ in range(64)]
            rng.shuffle(codons)
            dna = "".join(codons)
            protein = str(Seq(dna).translate(table=ncbi))
            out.write(f"{index}\t{ncbi}\t{dna}\t{protein}\n")


def cds_records():
    records = []
    expected = []
    for r in range(3):
        length = 3000
        seq = Seq(random_dna(length))
        rec = SeqRecord(seq, id=f"KX{r:06d}.1", name=f"KX{r:06d}",
                        description=f"Synthetic kestin construct {r}, coding regions")
        rec.annotations["molecule_type"] = "DNA"
        rec.annotations["accessions"] = [f"KX{r:06d}"]
        rec.features.append(SeqFeature(FeatureLocation(0, length, strand=1), type="source",
                                       qualifiers={"organism": ["Falco tinnunculus"], "strain": [f"S{r}"]}))

        def add(name, location):
            rec.features.append(SeqFeature(location, type="CDS", qualifiers={"gene": [name]}))

        def ranges(count, start, step, width, strand):
            return [FeatureLocation(start + k * step, start + k * step + width, strand=strand)
                    for k in range(count)]

        add(f"plain{r}", FeatureLocation(10 + r, 310 + r, strand=1))
        add(f"join{r}", CompoundLocation(ranges(3, 400 + r, 90, 60, 1)))
        add(f"compl{r}", FeatureLocation(700, 1000 + r, strand=-1))
        add(f"compljoin{r}", CompoundLocation(ranges(4, 1100 + r, 50, 30, -1)))
        add(f"order{r}", CompoundLocation(ranges(2, 1400, 40, 20 + r, 1), operator="order"))
        # More ranges than a fixed table of 100 would hold, wrapped over many lines.
        add(f"many{r}", CompoundLocation(ranges(130, 1500, 10, 6, 1 if r != 1 else -1)))
        records.append(rec)

    path = os.path.join(HERE, "cds.gb")
    SeqIO.write(records, path, "genbank")
    # Older records write a minus-strand join as join(complement(a),complement(b)): put one in by hand.
    text = open(path).read()
    extra = ("     CDS             join(complement(2900..2950),complement(2800..2840))\n"
             "                     /gene=\"eachcompl0\"\n")
    first_origin = text.index("ORIGIN")
    text = text[:first_origin] + extra + text[first_origin:]
    with open(path, "w") as f:
        f.write(text)

    with open(os.path.join(HERE, "cds_expected.tsv"), "w") as out:
        out.write("# accession\tgene\tfeature.extract(record.seq) of the CDS as Biopython parses cds.gb\n")
        for rec in SeqIO.parse(path, "genbank"):
            for feat in rec.features:
                if feat.type == "CDS":
                    out.write(f"{rec.id.split('.')[0]}\t{feat.qualifiers['gene'][0]}\t"
                              f"{str(feat.extract(rec.seq)).upper()}\n")


NAME_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-|:+=/"


def fasta():
    names = set()
    records = []
    while len(records) < 300:
        name = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rng.choice(NAME_CHARS) for _ in range(rng.randint(2, 20)))
        if name in names:
            continue
        names.add(name)
        desc = " ".join(random_dna(rng.randint(1, 6)).lower() for _ in range(rng.randint(0, 3)))
        residues = "".join(rng.choice("ACGTNRY-acgt") for _ in range(rng.randint(1, 900)))
        records.append((name, desc, residues))

    with open(os.path.join(HERE, "loader.fasta"), "wb") as f:
        for i, (name, desc, residues) in enumerate(records):
            eol = b"\r\n" if i % 3 == 0 else b"\n"
            header = ">" + name + (" " + desc if desc else "")
            f.write(header.encode() + eol)
            width = rng.choice([60, 70, 80, 13])
            for k in range(0, len(residues), width):
                line = residues[k:k + width]
                if i % 7 == 0 and len(line) > 5:
                    line = line[:5] + " " + line[5:]
                f.write(line.encode() + eol)
            if i % 5 == 0:
                f.write(eol)

    with open(os.path.join(HERE, "loader_expected.tsv"), "w") as out:
        out.write("# SeqIO.parse(loader.fasta, 'fasta'): id, description after the id, sequence\n")
        for rec in SeqIO.parse(os.path.join(HERE, "loader.fasta"), "fasta"):
            rest = rec.description[len(rec.id):].strip()
            out.write(f"{rec.id}\t{rest}\t{str(rec.seq)}\n")


if __name__ == "__main__":
    translations()
    cds_records()
    fasta()
