#!/usr/bin/python3
"""Four coding sequences of 300 codons (standard code, no stop codons) evolved from one random ancestor
with a fixed seed (transitions three times as likely as transversions; replacements kept with
probability 0.3), and PAML yn00's estimates for every pair.
Run once from the repository root: /usr/bin/python3 tests/data/protdist/make_codon_fixture.py
Writes codon4.fasta with yn00's output (codon4_yn00_out.txt) and the figures read by the tests
(codon4_yn00.txt); the same for codon4plain, the codon columns of codon4 at which no pair differs at a
position of degeneracy class 1 or 3 (where the two programs' conventions for those classes part).
"""
import os
import random
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BASES = "TCAG"
AA = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
CODE = {a + b + c: AA[16 * i + 4 * j + k] for i, a in enumerate(BASES) for j, b in enumerate(BASES)
        for k, c in enumerate(BASES)}
TS = {"A": "G", "G": "A", "C": "T", "T": "C"}

rng = random.Random(10319)


def mutate(seq, changes):
    seq = list(seq)
    done = 0
    while done < changes:
        k = rng.randrange(len(seq))
        old = seq[k]
        new = TS[old] if rng.random() < 0.75 else rng.choice([b for b in "ACGT" if b not in (old, TS[old])])
        c = k - k % 3
        before = "".join(seq[c:c + 3])
        seq[k] = new
        after = "".join(seq[c:c + 3])
        if CODE[after] == "*" or (CODE[after] != CODE[before] and rng.random() > 0.3):
            seq[k] = old
            continue
        done += 1
    return "".join(seq)


codons = [c for c in CODE if CODE[c] != "*"]
root = "".join(rng.choice(codons) for _ in range(300))
inner = mutate(root, 40)
seqs = {"s1": mutate(inner, 25), "s2": mutate(inner, 60), "s3": mutate(root, 90), "s4": mutate(root, 150)}



def ext_class(c, p):
    """Degeneracy class of a codon position: 0, 2 (transition synonymous), 4, and the special classes 1
    (the synonymous change is a transversion) and 3 (three-fold)."""
    syn = [x for x in "TCAG" if x != c[p] and CODE[c[:p] + x + c[p + 1:]] == CODE[c]]
    if not syn:
        return 0
    if len(syn) == 1:
        return 2 if TS[syn[0]] == c[p] else 1
    return 3 if len(syn) == 2 else 4


def plain_columns(seqs):
    """The codon columns at which no pair differs at a position of class 1 or 3 in either codon."""
    keep = []
    names = list(seqs)
    for k in range(0, len(seqs[names[0]]), 3):
        ok = True
        for a in names:
            for b in names:
                x, y = seqs[a][k:k + 3], seqs[b][k:k + 3]
                for p in range(3):
                    if x[p] != y[p] and (ext_class(x, p) in (1, 3) or ext_class(y, p) in (1, 3)):
                        ok = False
        if ok:
            keep.append(k)
    return {n: "".join(s[k:k + 3] for k in keep) for n, s in seqs.items()}


def run_yn00(stem, seqs):
    with open(os.path.join(HERE, stem + ".fasta"), "w") as f:
        for name, s in seqs.items():
            f.write(f">{name}\n{s}\n")
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "seq.phy"), "w") as f:
            f.write(f" {len(seqs)} {len(next(iter(seqs.values())))}\n")
            for name, s in seqs.items():
                f.write(f"{name:<10}{s}\n")
        with open(os.path.join(tmp, "yn00.ctl"), "w") as f:
            f.write(CTL)
        subprocess.run(["yn00", "yn00.ctl"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        out = open(os.path.join(tmp, "out.txt")).read()
    with open(os.path.join(HERE, stem + "_yn00_out.txt"), "w") as f:
        f.write(out)
    names = list(seqs)
    ng = {}
    section = out.split("Nei & Gojobori 1986")[1].split("(B)")[0]
    rows = [l for l in section.splitlines() if l.split() and l.split()[0] in names]
    for i, line in enumerate(rows):
        vals = re.findall(r"(-?[\d.]+)\s*\(\s*(-?[\d.]+)\s+(-?[\d.]+)\s*\)", line)
        for j, (w, dn, ds) in enumerate(vals):
            ng[(i, j)] = (ds, dn)
    part = out.split("(C) LWL85, LPB93 & LWLm methods")[1]
    heads = list(re.finditer(r"(\d+) \((\S+)\) vs\.\s+(\d+) \((\S+)\)", part))
    rows = []
    for n, m in enumerate(heads):
        block = part[m.end():heads[n + 1].start() if n + 1 < len(heads) else len(part)]
        i, j = int(m.group(1)) - 1, int(m.group(3)) - 1
        grab = lambda label: re.search(label + r":\s+(\S+)\s+(\S+)\s+(\S+)", block).groups()
        lwl = re.search(r"LWL85:\s+dS =\s*(\S+)\s+dN =\s*(\S+)", block).groups()
        lpb = re.search(r"LPB93:\s+dS =\s*(\S+)\s+dN =\s*(\S+)", block).groups()
        rows.append([i, j, *ng[(i, j)], *lwl, *lpb, *grab(r"L\(i\)"), *grab(r"A\(i\)"), *grab(r"B\(i\)")])
    with open(os.path.join(HERE, stem + "_yn00.txt"), "w") as f:
        f.write(f"# yn00 (PAML) on {stem}.fasta, icode 0: i j (0-based, i > j); NG86 dS dN; LWL85 dS dN; "
                "LPB93 dS dN; L(0,2,4-fold); A(0,2,4); B(0,2,4)\n")
        for r in sorted(rows):
            f.write(" ".join(str(x) for x in r) + "\n")


CTL = """seqfile = seq.phy
outfile = out.txt
verbose = 0
icode = 0
weighting = 0
commonf3x4 = 0
"""
run_yn00("codon4", seqs)
run_yn00("codon4plain", plain_columns(seqs))
