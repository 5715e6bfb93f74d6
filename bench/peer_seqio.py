#!/usr/bin/python3
# The peer of bench_align_session: Biopython (Debian python3-biopython) parses the exported FASTA file into
# records and writes them back, with the time of each and the process's peak memory.
import os
import resource
import sys
import time

from Bio import SeqIO

src = sys.argv[1]
out = src + ".peer.fas"
t = time.monotonic()
records = list(SeqIO.parse(src, "fasta"))
parse = time.monotonic() - t
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
print("| Biopython `SeqIO.parse` (%d records) | %.2f s | %d MB |" % (len(records), parse, peak))
t = time.monotonic()
SeqIO.write(records, out, "fasta")
write = time.monotonic() - t
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
print("| Biopython `SeqIO.write` | %.2f s | %d MB |" % (write, peak))
os.remove(out)
