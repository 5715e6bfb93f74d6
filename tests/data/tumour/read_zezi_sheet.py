#!/usr/bin/python3
"""Reads a ZEZI results workbook back with openpyxl and prints what the tests compare."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = [[c for c in row] for row in sheet.iter_rows(values_only=True)]
print("sheet", sheet.title)
print("title", rows[0][0])
sites = [c for c in rows[1][2:] if c is not None]
print("sites", len(sites), sites[0], sites[-1])
cells = int(rows[0][0].split()[3])
labels = [rows[2 + k][1] for k in range(5)]
print(rows[2][0], "|".join(labels))
ok = True
names = {"wild", "mutant", "?"}
for c in range(cells):
    block = rows[2 + 5 * c: 7 + 5 * c]
    ok &= all(v in names for v in block[0][2:2 + len(sites)])
    ok &= all(v in {"wild", "mutant", "?"} for v in block[1][2:2 + len(sites)])
    ok &= all(0.0 <= float(v) <= 1.0 for v in block[2][2:2 + len(sites)])
    ok &= all(v in {"FP", "FN", "MB", "-"} for v in block[4][2:2 + len(sites)])
    # A call is "-" exactly when the ZEZI state is the observed one.
    ok &= all((o == z) == (t == "-") for o, z, t in zip(block[0][2:], block[1][2:], block[4][2:]))
print("calls", "ok" if ok else "bad")
tail = [r for r in rows[2 + 5 * cells:] if any(v is not None for v in r)]
print("legend", "|".join(r[1] for r in tail[1:]) if tail and tail[0][0] == "Legend" else "missing")
