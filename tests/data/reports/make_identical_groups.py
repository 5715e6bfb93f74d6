#!/usr/bin/python3
"""Makes the identical-sequence fixture: 2,000 simulated sequences (fixed seed), the sites whose minor
allele frequency lies in [0.05, 0.5], and the groups of used sequences identical at those sites, numbered
Group-1, Group-2 ... by their first member in data order. Run once: ./make_identical_groups.py"""
import random

random.seed(20261215)
N_TAXA, N_SITES, LOW, HIGH = 2000, 80, 0.05, 0.5
BASES = "ATCG"
base = [random.choice(BASES) for _ in range(N_SITES)]
haplotypes = []
for _ in range(300):
    h = list(base)
    for s in range(40):
        if random.random() < 0.15:
            h[s] = random.choice(BASES)
    haplotypes.append(h)
taxa = []
for i in range(N_TAXA):
    h = list(haplotypes[min(int(random.paretovariate(1.2)) - 1, 299)])
    for s in range(40, N_SITES):
        r = random.random()
        if r < 0.01:
            h[s] = random.choice(BASES)
        elif r < 0.012:
            h[s] = random.choice("-N?R")
    used = (i % 97) != 50
    taxa.append(("seq%04d" % (i + 1), used, "".join(h)))

STATES = "ATCGN"
def state(c):
    c = c.upper()
    if c == "U":
        c = "T"
    return STATES.index(c) if c in "ATCG" else 4

used_seqs = [t[2] for t in taxa if t[1]]
m = len(used_seqs)
sites = []
for s in range(N_SITES):
    counts = [0] * 6
    for q in used_seqs:
        counts[state(q[s])] += 1
    major = max(range(6), key=lambda k: (counts[k], -k))
    minor, best = 4, 0
    for k in range(5):
        if k != major and counts[k] > best:
            minor, best = k, counts[k]
    freq = 0.0 if minor == 4 else counts[minor] / m
    if major != 4 and LOW - 1e-12 <= freq <= HIGH + 1e-12:
        sites.append(s)

members = {}
order = []
for i, (name, used, seq) in enumerate(taxa):
    if not used:
        continue
    key = "".join(seq[s] for s in sites)
    if key not in members:
        members[key] = []
        order.append(key)
    members[key].append(i)
group = [""] * N_TAXA
k = 0
for key in order:
    if len(members[key]) > 1:
        k += 1
        for i in members[key]:
            group[i] = "Group-%d" % k

with open("identical_groups_seqs.txt", "w") as f:
    for name, used, seq in taxa:
        f.write("%s\t%d\t%s\n" % (name, 1 if used else 0, seq))
with open("identical_groups_expected.txt", "w") as f:
    f.write("sites\t" + " ".join(str(s) for s in sites) + "\n")
    f.write("groups\t%d\n" % k)
    for (name, _, _), g in zip(taxa, group):
        f.write("%s\t%s\n" % (name, g))
