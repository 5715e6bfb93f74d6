#!/usr/bin/env bash
# Times every alignment reader (bench_readers) beside Biopython's SeqIO.parse (python3-biopython) and cat on the
# same files, paired: each round runs ours and the peer one after the other, each in a fresh process, so that
# both meet the same load and neither finds memory freed by the other. Prints the median of the rounds and
# the median of the per-round ratios. Files go to a private temporary folder, removed at exit. "fresh memory"
# writes as much newly allocated memory as the FASTA file holds, once: the floor of any reader that keeps it.
#   bench/readers_vs_biopython.sh TAXA SITES [ROUNDS] [NEXUS_TIMEOUT_SECONDS]
# A NEXUS timeout of 0 leaves Biopython's NEXUS reader out (it takes minutes on 25 MB). SMALL_PAGES=1 runs
# ours without the huge-page heap the program asks for at start; BENCH=PATH times another build of bench_readers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
taxa=${1:-2000}
sites=${2:-10000}
rounds=${3:-5}
nexus_timeout=${4:-600}
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo "nproc $(nproc); $(uptime)"
bench="${BENCH:-$root/build/bin/bench_readers}"
"$bench" --taxa="$taxa" --sites="$sites" --dir="$dir" --only=none >/dev/null
# The rounds should not meet the write-back of the files just made: flush them and read each once.
sync "$dir"/*
cat "$dir"/* > /dev/null
/usr/bin/python3 - "$bench" "$dir" "$taxa" "$sites" "$rounds" "$nexus_timeout" \
  "${SMALL_PAGES:-0}" <<'PY'
import os, statistics, subprocess, sys, time

bench, folder, taxa, sites, rounds, nexus_timeout, small_pages = sys.argv[1:]
extra = ["--small-pages"] if small_pages == "1" else []
rounds, nexus_timeout = int(rounds), int(nexus_timeout)

def ours(case):
    out = subprocess.run([bench, "--taxa=" + taxa, "--sites=" + sites, "--reps=1", "--dir=" + folder,
                          "--only=" + case] + extra, capture_output=True, text=True, check=True).stdout
    line = [l for l in out.splitlines() if l.startswith(case)][0]
    return float(line[45:].split()[0]) / 1000

PEER = r'''
import sys, time
from Bio import SeqIO
t = time.perf_counter()
n = sum(len(r.seq) for r in SeqIO.parse(sys.argv[1], sys.argv[2]))
print(n, time.perf_counter() - t)
'''

def peer(name, fmt, timeout=None):
    out = subprocess.run(["/usr/bin/python3", "-c", PEER, os.path.join(folder, name), fmt],
                         capture_output=True, text=True, check=True, timeout=timeout).stdout
    return float(out.split()[-1])

def cat(name):
    t = time.perf_counter()
    subprocess.run("cat '%s' > /dev/null" % os.path.join(folder, name), shell=True, check=True)
    return time.perf_counter() - t

# (ours, the peer and its file and format)
pairs = [
    ("FASTA: raw loader", ("cat", "big.fasta", None)),
    ("FASTA: loader thread", ("cat", "big.fasta", None)),
    ("fresh memory", ("cat", "big.fasta", None)),
    ("FASTA: raw loader", ("Biopython", "big.fasta", "fasta")),
    ("FASTA: alignment parser", ("Biopython", "big.fasta", "fasta")),
    ("FASTA: opening reader", ("Biopython", "big.fasta", "fasta")),
    ("native sequential", ("Biopython", "big.fasta", "fasta")),
    ("native interleaved", ("Biopython", "big.fasta", "fasta")),
    ("native interleaved", ("Biopython", "big_interleaved.phy", "phylip-relaxed")),
    ("PHYLIP: conversion", ("Biopython", "big.phy", "phylip-relaxed")),
    ("PHYLIP: text read back", ("Biopython", "big.phy", "phylip-relaxed")),
]
results = []
for case, (who, name, fmt) in pairs:
    a, b = [], []
    for _ in range(rounds):
        a.append(ours(case))
        b.append(cat(name) if who == "cat" else peer(name, fmt))
    results.append((case, who + (" " + fmt if fmt else ""), a, b))

def show(case, who, a, b):
    ratios = [x / y for x, y in zip(a, b)]
    print("%-26s %8.0f ms (min %6.0f)   %-26s %8.0f ms (min %6.0f)   ratio %.2f (%.2f-%.2f)" % (
        case, statistics.median(a) * 1000, min(a) * 1000, who, statistics.median(b) * 1000, min(b) * 1000,
        statistics.median(ratios), min(ratios), max(ratios)))
    sys.stdout.flush()

print("%s taxa x %s sites, %d rounds; medians, ratio = median of ours / peer per round" % (taxa, sites, rounds))
for r in results:
    show(*r)
nexus = ours("NEXUS interleaved")
if nexus_timeout > 0:
    try:
        show("NEXUS interleaved", "Biopython nexus", [nexus], [peer("big.nex", "nexus", nexus_timeout)])
    except subprocess.TimeoutExpired:
        print("NEXUS interleaved %8.0f ms; Biopython nexus not finished within %d s" % (nexus * 1000,
                                                                                       nexus_timeout))
else:
    print("NEXUS interleaved %8.0f ms" % (nexus * 1000))
PY
echo "$(uptime)"
