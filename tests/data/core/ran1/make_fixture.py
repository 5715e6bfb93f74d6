#!/usr/bin/env python3
"""First draws of the portable three-generator shuffle sequence for a few seeds, transcribed separately
from the recurrences (integers exact, C-style truncating remainder on non-negative values).
Run from this folder: python3 make_fixture.py > ran1_values.txt"""

M1, IA1, IC1 = 259200, 7141, 54773
M2, IA2, IC2 = 134456, 8121, 28411
M3, IA3, IC3 = 243000, 4561, 51349


def sequence(seed, count):
    ix1 = (IC1 + abs(seed)) % M1
    ix1 = (IA1 * ix1 + IC1) % M1
    ix2 = ix1 % M2
    ix1 = (IA1 * ix1 + IC1) % M1
    ix3 = ix1 % M3
    r = []
    for _ in range(97):
        ix1 = (IA1 * ix1 + IC1) % M1
        ix2 = (IA2 * ix2 + IC2) % M2
        r.append((ix1 + ix2 / M2) / M1)
    out = []
    for _ in range(count):
        ix1 = (IA1 * ix1 + IC1) % M1
        ix2 = (IA2 * ix2 + IC2) % M2
        ix3 = (IA3 * ix3 + IC3) % M3
        j = (97 * ix3) // M3
        out.append(r[j])
        r[j] = (ix1 + ix2 / M2) / M1
    return out


print("# made by: python3 make_fixture.py > ran1_values.txt; each line: seed, then draws 1..8 and draw 1000")
for seed in (1, 7, 123456, 2147483647):
    s = sequence(seed, 1000)
    print(seed, " ".join(repr(v) for v in s[:8]), repr(s[999]))
