#!/usr/bin/python3
# Reads the files that NameRoundTripTest wrote with our writers (KEST_NAME_FIXTURE_DIR=tests/data/names) with
# Biopython (Debian python3-biopython) and DendroPy (python3-dendropy), and stores the names each peer reads
# in peers.txt: "file<TAB>reader<TAB>name" per taxon, in file order.
# Run: /usr/bin/python3 tests/data/names/read_peers.py
import os

import Bio
import dendropy
from Bio import AlignIO

here = os.path.dirname(os.path.abspath(__file__))
lines = ["# made by read_peers.py with Biopython %s and DendroPy %s" % (Bio.__version__, dendropy.__version__)]


def add(file, reader, read):
    try:
        names = read()
    except Exception as e:  # noted, and the test checks the other peer
        lines.append("# %s refuses %s: %s: %s" % (reader, file, type(e).__name__, str(e).splitlines()[0]))
        return
    lines.extend("%s\t%s\t%s" % (file, reader, n) for n in names)


def phylip_names():
    with open(path("names.phy"), encoding="latin-1") as h:
        return [r.id.encode("latin-1").decode("utf-8") for r in AlignIO.read(h, "phylip")]


def path(f):
    return os.path.join(here, f)


for f in ["names_paup4.nex", "names_paup3.nex"]:
    add(f, "biopython", lambda: [r.id for r in AlignIO.read(path(f), "nexus")])
    add(f, "dendropy", lambda: [t.label for t in
                                dendropy.DataSet.get(path=path(f), schema="nexus").char_matrices[0].taxon_namespace])
# PHYLIP columns are bytes: read as Latin-1, the names decoded from UTF-8 after.
add("names.phy", "biopython", phylip_names)
for f in ["names.fas", "names_editor.fas"]:
    add(f, "biopython", lambda: [r.id for r in AlignIO.read(path(f), "fasta")])
add("names.nwk", "dendropy", lambda: [leaf.taxon.label for leaf in
                                      dendropy.Tree.get(path=path("names.nwk"), schema="newick").leaf_node_iter()])
add("names_tree.nex", "dendropy", lambda: [t.label for t in
                                           dendropy.Tree.get(path=path("names_tree.nex"),
                                                             schema="nexus").taxon_namespace])
with open(path("peers.txt"), "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
