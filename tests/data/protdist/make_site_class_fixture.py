#!/usr/bin/python3
"""Li-Wu-Luo and Pamilo-Bianchi-Li distances of every pair of codon4.fasta (simulated by
make_codon_fixture.py), computed here from the rules of site classes alone, independently of the program:
degeneracy classes of each codon position under the standard code, the pathways at positions of the two
special twofold classes, Kimura's two-parameter terms per class and the two methods' combinations.
Run once from the repository root: /usr/bin/python3 tests/data/protdist/make_site_class_fixture.py
Writes codon4_site_classes.txt: i j (0-based, i > j), LWL KS KA, PBL KS KA, LWL Var KS, Var KA.
"""
import itertools
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BASES = "TCAG"
AA = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
CODE = {a + b + c: AA[16 * i + 4 * j + k] for i, a in enumerate(BASES) for j, b in enumerate(BASES)
        for k, c in enumerate(BASES)}
TS = {"A": "G", "G": "A", "C": "T", "T": "C"}


def degeneracy(codon, pos):
    """0 nondegenerate, 2 simple twofold (only the transition is synonymous), 4 fourfold, 1 twofold whose
    transition is not synonymous, 3 transition and some but not all transversions synonymous."""
    aa = CODE[codon]
    syn_ts = False
    syn_tv = 0
    for b in BASES:
        if b == codon[pos]:
            continue
        other = codon[:pos] + b + codon[pos + 1:]
        if CODE[other] == aa:
            if b == TS[codon[pos]]:
                syn_ts = True
            else:
                syn_tv += 1
    if not syn_ts and syn_tv == 0:
        return 0
    if syn_ts and syn_tv == 2:
        return 4
    if syn_ts and syn_tv == 0:
        return 2
    if not syn_ts:
        return 1
    return 3


def is_transition(a, b):
    return TS[a] == b


def pair_counts(x, y):
    L = [0.0] * 5
    Ts = [0.0] * 5
    Tv = [0.0] * 5
    for k in range(0, len(x), 3):
        cx, cy = x[k:k + 3], y[k:k + 3]
        if CODE[cx] == "*" or CODE[cy] == "*":
            continue
        a = [degeneracy(cx, p) for p in range(3)]
        b = [degeneracy(cy, p) for p in range(3)]
        for p in range(3):
            L[a[p]] += 0.5
            L[b[p]] += 0.5
        diff = [p for p in range(3) if cx[p] != cy[p]]
        if not diff:
            continue
        special = {p for p in diff if a[p] in (1, 3) or b[p] in (1, 3)}

        def plain(p):
            t = is_transition(cx[p], cy[p])
            for cls in (a[p], b[p]):
                (Ts if t else Tv)[cls] += 1

        if not special:
            for p in diff:
                plain(p)
            continue
        steps = {p: [] for p in special}  # (synonymous, transition) of each step taken at p
        for order in itertools.permutations(diff):
            path = [cx]
            for p in order:
                cur = path[-1]
                path.append(cur[:p] + cy[p] + cur[p + 1:])
            if any(CODE[c] == "*" for c in path[1:-1]):
                continue
            for p, (u, v) in zip(order, zip(path, path[1:])):
                if p in special:
                    steps[p].append((CODE[u] == CODE[v], is_transition(u[p], v[p])))
        for p in diff:
            if p not in special:
                plain(p)
                continue
            if not steps[p]:
                continue
            share = 1.0 / len(steps[p])
            for cls in (a[p], b[p]):
                for syn, t in steps[p]:
                    if cls in (1, 3):
                        if syn:
                            (Ts if t else Tv)[3] += share
                        else:
                            (Ts if t else Tv)[1] += share
                    else:
                        (Ts if t else Tv)[cls] += share
    return L, Ts, Tv


def delta_variance(pairs, n):
    s = sum(w * x * x for x, w in pairs)
    m = sum(w * x for x, w in pairs)
    return (s - m * m) / n


def k2p(P, Q, n):
    a = 1 / (1 - 2 * P - Q)
    b = 1 / (1 - 2 * Q)
    A = 0.5 * math.log(a) - 0.25 * math.log(b)
    B = 0.5 * math.log(b)
    varA = delta_variance([(a, P), ((a - b) / 2, Q)], n)
    varB = b * b * Q * (1 - Q) / n
    varK = delta_variance([(a, P), ((a + b) / 2, Q)], n)
    return A, B, A + B, varA, varB, varK


def methods(x, y):
    L, Ts, Tv = pair_counts(x, y)
    L0, L2, L4, L3 = L[0], L[2], L[4], L[1] + L[3]
    P0, Q0 = Ts[0] / (2 * L0), Tv[0] / (2 * L0)
    P4, Q4 = Ts[4] / (2 * L4), Tv[4] / (2 * L4)
    L2 += L3
    P2 = (Ts[2] + Ts[3] + Tv[3]) / (2 * L2)
    Q2 = (Tv[2] + Tv[1] + Ts[1]) / (2 * L2)
    A0, B0, K0, vA0, vB0, vK0 = k2p(P0, Q0, L0)
    A2, B2, K2, vA2, vB2, vK2 = k2p(P2, Q2, L2)
    A4, B4, K4, vA4, vB4, vK4 = k2p(P4, Q4, L4)
    lwl_ks = 3 * (L2 * A2 + L4 * K4) / (L2 + 3 * L4)
    lwl_ka = 3 * (L2 * B2 + L0 * K0) / (2 * L2 + 3 * L0)
    pbl_ks = (L2 * A2 + L4 * A4) / (L2 + L4) + B4
    pbl_ka = A0 + (L0 * B0 + L2 * B2) / (L0 + L2)
    var_ks = 9 * (L2 ** 2 * vA2 + L4 ** 2 * vK4) / (L2 + 3 * L4) ** 2
    var_ka = 9 * (L2 ** 2 * vB2 + L0 ** 2 * vK0) / (2 * L2 + 3 * L0) ** 2
    return lwl_ks, lwl_ka, pbl_ks, pbl_ka, var_ks, var_ka


def read_fasta(path):
    seqs = []
    for line in open(path):
        line = line.strip()
        if line.startswith(">"):
            seqs.append("")
        elif line:
            seqs[-1] += line
    return seqs


def main():
    seqs = read_fasta(os.path.join(HERE, "codon4.fasta"))
    yn00 = {}
    for line in open(os.path.join(HERE, "codon4_yn00.txt")):
        if line.startswith("#"):
            continue
        f = line.split()
        yn00[(int(f[0]), int(f[1]))] = [float(v) for v in f[4:8]]
    rows = []
    worst = [0.0] * 4
    for i in range(len(seqs)):
        for j in range(i):
            r = methods(seqs[i], seqs[j])
            rows.append((i, j) + r)
            worst = [max(w, abs(a - b)) for w, a, b in zip(worst, r[:4], yn00[(i, j)])]
    with open(os.path.join(HERE, "codon4_site_classes.txt"), "w") as out:
        out.write("# make_site_class_fixture.py on codon4.fasta: i j (0-based, i > j); LWL KS KA; PBL KS KA; "
                  "LWL Var KS, Var KA (analytical)\n")
        out.write("# yn00 (codon4_yn00.txt) differs by at most LWL KS %.4f KA %.4f, PBL KS %.4f KA %.4f: at "
                  "positions of classes 1 and 3 these rules sort the changes by synonymy, yn00 by transition "
                  "and transversion\n" % tuple(worst))
        for r in rows:
            out.write("%d %d %s\n" % (r[0], r[1], " ".join("%.17g" % v for v in r[2:])))


main()
