#!/usr/bin/python3
"""Prints the exchangeability tables of the empirical protein models as C++ constants.

Sources (Debian packages): PAML's data files in /usr/lib/paml/data/dat (package `paml`) for Dayhoff
(dayhoff.dat), JTT (jones.dat), mtREV24 (mtREV24.dat), WAG (wag.dat) and LG (lg.dat); R phangorn
(`r-cran-phangorn`) for cpREV and rtREV, which PAML does not ship. Every table is printed as the lower
triangle row by row (row i holds the pairs i-0 .. i-(i-1)) in the order A R N D C Q E G H I L K M F P S T W Y V.

Run: /usr/bin/python3 tests/data/mlmodels/make_protein_tables.py > /tmp/tables.inc
"""
import subprocess

PAML = "/usr/lib/paml/data/dat/"


def paml_table(name):
    values = []
    with open(PAML + name) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            try:
                [float(x) for x in parts]
            except ValueError:
                break
            values.extend(parts)
            if len(values) >= 190:
                break
    return values[:190]


def phangorn_table(name):
    script = 'library(phangorn); x <- get("%s", asNamespace("phangorn")); cat(format(x$Q, drop0trailing=TRUE, trim=TRUE))' % name
    out = subprocess.run(["Rscript", "-e", script], capture_output=True, text=True, check=True).stdout.split()
    # phangorn lists the lower triangle column by column; reorder to rows.
    full = {}
    k = 0
    for j in range(20):
        for i in range(j + 1, 20):
            full[(i, j)] = out[k]
            k += 1
    return [full[(i, j)] for i in range(1, 20) for j in range(i)]


def emit(name, values):
    print("// %s" % name)
    print("constexpr Extended k%sTable[190] = {" % name)
    k = 0
    for i in range(1, 20):
        row = values[k:k + i]
        k += i
        print("    " + ", ".join(row) + ",")
    print("};")


for name, values in [("Dayhoff", paml_table("dayhoff.dat")), ("JTT", paml_table("jones.dat")),
                     ("mtREV24", paml_table("mtREV24.dat")), ("cpREV", phangorn_table(".cpREV")),
                     ("rtREV", phangorn_table(".RtREV")), ("WAG", paml_table("wag.dat")),
                     ("LG", paml_table("lg.dat"))]:
    assert len(values) == 190, name
    emit(name, values)
