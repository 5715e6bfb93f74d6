#!/usr/bin/python3
"""Converts an aligned FASTA file into the native format, once sequential and once interleaved.

Usage: fasta_to_kst.py input.fasta output-base  (writes output-base-sequential.kst and
output-base-interleaved.kst; the interleaved file has blocks of 40 sites, CR LF line ends and
comments between blocks).
"""
import sys


def read_fasta(path):
    names, seqs = [], []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                names.append(line[1:].split()[0])
                seqs.append("")
            elif line:
                seqs[-1] += line
    return names, seqs


def main():
    names, seqs = read_fasta(sys.argv[1])
    base = sys.argv[2]
    n, sites = len(names), len(seqs[0])
    head = "#kest\n!Title {};\n!Format DataType=DNA DataFormat={} NSeqs={} NSites={} Missing=? Indel=-;\n"
    width = max(len(x) for x in names) + 2
    with open(base + "-sequential.kst", "w", newline="") as f:
        f.write(head.format("Converted sequentially", "Continuous", n, sites))
        for name, seq in zip(names, seqs):
            f.write("#" + name + "\n")
            for i in range(0, sites, 60):
                f.write(seq[i:i + 60] + "\n")
    with open(base + "-interleaved.kst", "w", newline="") as f:
        f.write(head.format("Converted interleaved", "Interleaved", n, sites).replace("\n", "\r\n"))
        for b, start in enumerate(range(0, sites, 40)):
            f.write("[block {}]\r\n".format(b + 1))
            for name, seq in zip(names, seqs):
                f.write(("#" + name).ljust(width) + seq[start:start + 40] + "\r\n")
            f.write("\r\n")


main()
