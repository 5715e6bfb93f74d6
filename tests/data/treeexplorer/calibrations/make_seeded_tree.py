#!/usr/bin/env python3
# A random rooted tree of eight taxa (a..h) with branch lengths, by repeated joining of two random
# clusters; seed 81. Output: seeded.nwk beside this script.
import random

rng = random.Random(81)
clusters = [(name, 0.0) for name in "abcdefgh"]
height = 0.0
while len(clusters) > 1:
    height += rng.uniform(5.0, 30.0)
    i, j = sorted(rng.sample(range(len(clusters)), 2))
    (x, hx), (y, hy) = clusters[i], clusters[j]
    joined = "(%s:%.4f,%s:%.4f)" % (x, height - hx, y, height - hy)
    clusters = [c for k, c in enumerate(clusters) if k not in (i, j)] + [(joined, height)]
with open(__file__.replace("make_seeded_tree.py", "seeded.nwk"), "w") as out:
    out.write(clusters[0][0] + ";\n")
