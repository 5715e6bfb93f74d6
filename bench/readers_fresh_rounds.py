#!/usr/bin/python3
"""Times one bench_readers case in fresh processes for one or more builds (say, two commits' build/bin/
bench_readers copied aside), the builds in turn and `cat` of the FASTA file after them, the order rotating
every round, so that each meets the same load. Prints the medians and the median per-round ratio to cat.
    bench/readers_fresh_rounds.py DIR ROUNDS CASE BENCH... [-- BENCH_ARGS...]
DIR holds the files (bench_readers --dir=DIR --only=none --taxa=T --sites=S makes them); BENCH_ARGS go to
every run (--taxa=, --sites= as the files were made)."""
import os
import statistics
import subprocess
import sys
import time

args = sys.argv[1:]
extra = args[args.index("--") + 1:] if "--" in args else []
args = args[:args.index("--")] if "--" in args else args
folder, rounds, case, benches = args[0], int(args[1]), args[2], args[3:]
fasta = os.path.join(folder, "big.fasta")


def ours(bench):
    out = subprocess.run([bench, "--reps=1", "--dir=" + folder, "--only=" + case] + extra,
                         capture_output=True, text=True, check=True).stdout
    return float([l for l in out.splitlines() if l.startswith(case)][0][45:].split()[0])


def cat():
    t = time.perf_counter()
    subprocess.run(["cat", fasta], stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter() - t) * 1000


runs = benches + ["cat"]
times = {r: [] for r in runs}
print("nproc %d; load %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
for i in range(rounds):
    k = i % len(runs)
    for r in runs[k:] + runs[:k]:
        times[r].append(cat() if r == "cat" else ours(r))
print("load after %s; %d rounds of %s" % (" ".join(open("/proc/loadavg").read().split()[:3]), rounds, case))
for r in runs:
    t = times[r]
    ratios = [x / y for x, y in zip(t, times["cat"])]
    print("%-40s median %6.0f ms (%6.0f-%6.0f)   ratio to cat %.2f (%.2f-%.2f)" % (
        r[-40:], statistics.median(t), min(t), max(t), statistics.median(ratios), min(ratios), max(ratios)))
