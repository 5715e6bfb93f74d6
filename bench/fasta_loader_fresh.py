#!/usr/bin/python3
"""Times the FASTA explorer road in fresh processes, as a user's first opening of a file in the program:
one or more builds' bench_fasta_loader (say, two commits' build/bin copied aside) in turn with `cat` of the
same file, the order rotating every round so that each meets the same load. Prints the medians and the
median per-round ratio to cat, for each file.
    bench/fasta_loader_fresh.py DIR ROUNDS BENCH...
DIR holds short.fas and large.fas (bench_fasta_loader --write=DIR makes them). Cores are the caller's
(run it under taskset)."""
import os
import statistics
import subprocess
import sys
import time

folder, rounds, benches = sys.argv[1], int(sys.argv[2]), sys.argv[3:]


def ours(bench, path):
    out = subprocess.run([bench, "--once=" + path], capture_output=True, text=True, check=True).stdout
    return float(out.split("explorer road ")[1].split()[0])


def cat(path):
    t = time.perf_counter()
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t) * 1000


runs = benches + ["cat"]
print("nproc %d; load %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
for name in ("short.fas", "large.fas"):
    path = os.path.join(folder, name)
    times = {r: [] for r in runs}
    for i in range(rounds):
        k = i % len(runs)
        for r in runs[k:] + runs[:k]:
            times[r].append(cat(path) if r == "cat" else ours(r, path))
    print("%s, load after %s; %d rounds" % (name, " ".join(open("/proc/loadavg").read().split()[:3]), rounds))
    for r in runs:
        t = times[r]
        ratios = [x / y for x, y in zip(t, times["cat"])]
        print("  %-40s median %6.1f ms (%6.1f-%6.1f)   ratio to cat %.2f (%.2f-%.2f)" % (
            r[-40:], statistics.median(t), min(t), max(t), statistics.median(ratios), min(ratios), max(ratios)))
