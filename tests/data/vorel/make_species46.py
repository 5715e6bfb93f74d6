#!/usr/bin/env python3
"""Writes NM_SPECIES46.kst: 90 nucleotide sites of the 46 species of the program's built-in species tree,
simulated under Jukes-Cantor along that tree (times in millions of years, 0.0015 substitutions per site per
million years) with a fixed seed. Run: /usr/bin/python3 make_species46.py (in this folder)."""
import math
import random
import re

TREE = (
    "(((((((((((((((((Human:6.39,Chimp:6.39):2.32,Gorilla:8.71):7.53,Orangutan:16.24):13.36,(Rhesus:13.2,"
    "Baboon:13.2):16.4):14.6,Marmoset:44.2):26.9,Tarsier:71.1):6.4,(Mouse_Lemur:69.22,Bushbaby:69.22):8.28)"
    "Primates:11.6,Tree_Shrew:89.1):1.9,(((((Mouse:36.95,Rat:36.95):41.95,Kangaroo_Rat:78.9):3.9,Guinea_Pig:"
    "82.8):2.34,Squirrel:85.14):1.26,(Rabbit:39.6,Pika:39.6):46.8):4.6):6.4,(((Alpaca:67.3,(Dolphin:59.1,Cow:"
    "59.1):8.2):17.3,((Horse:82.5,(Cat:52.9,Dog:52.9):29.6):1.7,(Microbat:62.0,Megabat:62.0):22.2):0.4):2.6,"
    "(Hedgehog:66.2,Shrew:66.2):21.0):10.2):7.3,(((Elephant:61.1,Rock_Hyrax:61.1):16.7,Tenrec:77.8):25.5,"
    "(Armadillo:70.5,Sloth:70.5):32.8):1.4):71.4,(Opossum:70.6,Wallaby:70.6):105.5):44.1,Platypus:220.2)"
    "Mammals:104.3,((Chicken:97.3,Zebra_Finch:97.3):177.6,Lizard:274.9):49.6):36.5,X_tropicalis:361):94,"
    "(((Tetraodon:44.1,Fugu:44.1):79.8,(Stickleback:62,Medaka:62):61.9):183.1,Zebrafish:307.0):148):153,"
    "Lamprey:608);")
SITES, RATE = 90, 0.0015
rng = random.Random(56)


def parse(s, i=0):
    """(children, name, length, next index) of the clade at s[i]."""
    kids = []
    if s[i] == "(":
        i += 1
        while True:
            kid, i = parse(s, i)
            kids.append(kid)
            if s[i] == ",":
                i += 1
            else:
                i += 1  # ')'
                break
    m = re.match(r"([A-Za-z_]*)(:([0-9.]+))?", s[i:])
    name, length = m.group(1), float(m.group(3) or 0)
    return (kids, name, length), i + m.end()


def evolve(node, seq, out):
    kids, name, _ = node
    if not kids:
        out.append((name, "".join(seq)))
        return
    for kid in kids:
        p = 0.75 * (1 - math.exp(-4.0 / 3.0 * RATE * kid[2]))
        child = [rng.choice("ACGT") if rng.random() < p * 4 / 3 else c for c in seq]
        evolve(kid, child, out)


root, _ = parse(TREE)
taxa = []
evolve(root, [rng.choice("ACGT") for _ in range(SITES)], taxa)
lines = ["#kest", "!Title NM_SPECIES46 46-species alignment (simulated);", "!Format DataType=DNA indel=-;", ""]
for name, seq in taxa:
    lines += ["#" + name, seq, ""]
with open("NM_SPECIES46.kst", "w", encoding="utf-8") as f:
    f.write("\n".join(lines))
print(len(taxa), "taxa")
