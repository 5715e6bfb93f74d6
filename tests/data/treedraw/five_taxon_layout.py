#!/usr/bin/env python3
"""Hand derivation of the five-taxon layouts checked by tests/treedraw/TreeLayoutTest.cpp.

Tree ((A:1,B:1)6:2,(C:3,(D:1,E:1)7:2)8:1)9, kept rooted as read; a fixed-metric canvas: every character 6
units wide, every font 12 high, so PixelsPerOTU = 6 x 12 = 72, a one-letter name measures "A " = 12 and
the line width is 1. The traditional styles are worked out in five_taxon_layout.md; this script is only the
calculator for the trigonometry of the circle and radiation styles and the curved corners, each step
written out for this one tree. Run: python3 five_taxon_layout.py
"""
import math


def rnd(v):  # halves to even, as the layout rounds
    return int(round(v))


pi = math.pi
print("== curved, topology only (rectangular x and y first: see the .md) ==")
# (a, b) corner = root (0, 153) for every node here; t = far tip; s3 = sqrt(3)
s3 = 1.7320508075688773
def curved(nx, ny, a, b, tx, ty):
    e, f = abs(ty - b), abs(ny - b)
    h = (tx - a) / (e * s3)
    if 2 * f < abs(ny - ty):
        l = b / 3 + 2 * ty / 3 - ny
        return rnd(math.sqrt(max(0, (ty - b) ** 2 * 4 / 9 - l * l)) * h + a)
    l = 4 * b / 3 - ty / 3 - ny
    return rnd(tx - h * math.sqrt(max(0, (ty - b) ** 2 * 16 / 9 - l * l)))
print("n6", curved(266, 72, 0, 153, 399, 36))   # t = A
print("n8", curved(133, 234, 0, 153, 399, 324))  # t = E
print("n7", curved(266, 288, 0, 153, 399, 324))  # corner climbs n7 -> n8 -> root; t = E

print("== circle: XScale = 300 x 100 / 400 x 0.8 = 60; radii root 60, n6 180, n8 120, n7 240, A B 240, C D E 300")
print("   d = 2 pi / 5; angles A 90, B 18, C -54, D -126, E -198, n6 54, n7 -162, n8 -108, root -27 degrees")
circle = {"A": (90, 240), "B": (18, 240), "C": (-54, 300), "D": (-126, 300), "E": (-198, 300),
          "n6": (54, 180), "n7": (-162, 240), "n8": (-108, 120), "root": (-27, 60)}
pos = {}
for k, (deg, r) in circle.items():
    a = math.radians(deg)
    pos[k] = (rnd(math.cos(a) * r), -rnd(math.sin(a) * r))
print("   before the shift", pos)
print("   lowest tip y", max(pos[t][1] for t in "ABCDE"))


def radial_size(pos, angles, tips):
    # Labels along the branch: L = h + 2 x line width + nameWidth = 12 + 2 + 12
    L = 26
    minx = miny = maxx = maxy = 0
    for t in tips:
        x, y = pos[t]
        a = angles[t]
        ex, ey = x + rnd(math.cos(a) * L), y - rnd(math.sin(a) * L)
        minx, maxx, miny, maxy = min(minx, ex), max(maxx, ex), min(miny, ey), max(maxy, ey)
    W, H = 2 * 12 + (maxx - minx), 2 * 12 + (maxy - miny)
    shifted = {k: (x - minx, y - miny) for k, (x, y) in pos.items()}
    return shifted, (-minx, -miny), W, H


shifted, origin, W, H = radial_size(pos, {k: math.radians(v[0]) for k, v in circle.items()}, "ABCDE")
print("   after the shift", shifted, "origin", origin, "extent", W, H, "picture", W // 4, H // 4)

print("== radiation, rooted, ShowRoot; XScale 100")
rA = 1 + 12 / 100
rad = {"A": rA, "B": rA, "C": 3 + 0.12, "D": rA, "E": rA}
rad["n6"] = (rad["A"] + rad["B"]) / 2 + 2
rad["n7"] = (rad["D"] + rad["E"]) / 2 + 2
rad["n8"] = (rad["C"] + rad["n7"]) / 2 + 1
span = {"n6": 2, "n8": 3, "n7": 2}
k1, k2, r1, r2 = 2, 3, rad["n6"], rad["n8"]
sm = k1 / r1 + k2 / r2
sec = {"n6": pi * (k1 / r1) / sm / 3, "n8": pi * (k2 / r2) / sm / 3}
ang = {"n6": sec["n6"], "n8": -sec["n8"]}
blen = {"A": 1, "B": 1, "C": 3, "D": 1, "E": 1, "n6": 2, "n7": 2, "n8": 1}
P = {"root": (0, 0)}
for c in ("n6", "n8"):
    P[c] = (rnd(100 * math.cos(ang[c]) * blen[c]), -rnd(math.sin(ang[c]) * blen[c] * 100))


def spread(q, kids):
    d, e, th = rad[q], blen[q], sec[q]
    c = math.asin(d * math.sin(th) / math.sqrt(d * d + e * e - 2 * d * e * math.cos(th)))
    if th > c:
        c = pi - c
    (a, ka), (b, kb) = kids
    m, o = rad[a], rad[b]
    l = ka * c / m / (ka / m + kb / o)
    h = kb * c / o / (ka / m + kb / o)
    sec[a], ang[a] = l, c + ang[q] - l
    sec[b], ang[b] = h, ang[q] - c + h
    for ch in (a, b):
        u = blen[ch] * 100
        P[ch] = (P[q][0] + rnd(u * math.cos(ang[ch])), P[q][1] - rnd(u * math.sin(ang[ch])))


spread("n6", (("A", 1), ("B", 1)))
spread("n8", (("C", 1), ("n7", 2)))
spread("n7", (("D", 1), ("E", 1)))
print("   radius", rad)
print("   sector", sec)
print("   angle", ang)
print("   before the shift", P)
print("   lowest tip y", max(P[t][1] for t in "ABCDE"))
shifted, origin, W, H = radial_size(P, ang, "ABCDE")
print("   after the shift", shifted, "origin", origin, "extent", W, H, "picture", W // 4, H // 4)
