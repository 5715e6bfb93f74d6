#!/usr/bin/python3
# Reads the files that NameRoundTripTest wrote with our writers (KEST_NAME_FIXTURE_DIR=tests/data/names) with
# Biopython (Debian python3-biopython), DendroPy (python3-dendropy), R's ape (r-cran-ape; read.csv of R for the
# CSV sheet) and IQ-TREE 2 (iqtree, binary iqtree2, which reads an alignment and prints it again as FASTA),
# and stores what each peer reads in peers.txt: "file<TAB>reader<TAB>name<TAB>residues" per taxon, in file
# order ("-" for the residues of a tree's taxon). A peer that refuses a file is noted on a "#" line.
# Run: /usr/bin/python3 tests/data/names/read_peers.py
import csv
import os
import subprocess
import tempfile

import Bio
import dendropy
from Bio import AlignIO, Phylo

here = os.path.dirname(os.path.abspath(__file__))
iqtree_version = subprocess.run(["iqtree2", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
ape_version = subprocess.run(["Rscript", "-e", "cat(as.character(packageVersion('ape')))"], capture_output=True,
                             text=True).stdout
lines = ["# made by read_peers.py with Biopython %s, DendroPy %s, ape %s and %s" %
         (Bio.__version__, dendropy.__version__, ape_version, iqtree_version)]

ALIGNMENTS = {  # file: (Biopython format, DendroPy schema and options, ape call)
    "names_paup4.nex": ("nexus", ("nexus", {}), "read.nexus.data"),
    "names_paup3.nex": ("nexus", ("nexus", {}), "read.nexus.data"),
    "names.phy": ("phylip-relaxed", ("phylip", {"strict": False, "interleaved": True}), "interleaved"),
    "names_seq.phy": ("phylip-relaxed", ("phylip", {"strict": False, "interleaved": False}), "sequential"),
    "names.fas": ("fasta", ("fasta", {}), "fasta"),
    "names_editor.fas": ("fasta", ("fasta", {}), "fasta"),
}
TREES = {"names.nwk": "newick", "names_tree.nex": "nexus"}


def path(f):
    return os.path.join(here, f)


def add(file, reader, read):
    try:
        rows = read()
    except Exception as e:  # noted, and the test checks the other peers
        message = (str(e).splitlines() or [""])[0]
        lines.append("# %s refuses %s: %s: %s" % (reader, file, type(e).__name__, message))
        return
    lines.extend("%s\t%s\t%s\t%s" % (file, reader, n, s) for n, s in rows)


def biopython(f, fmt):
    # PHYLIP columns are bytes: read as Latin-1, the names decoded from UTF-8 after.
    if fmt.startswith("phylip"):
        with open(path(f), encoding="latin-1") as h:
            return [(r.id.encode("latin-1").decode("utf-8"), str(r.seq)) for r in AlignIO.read(h, fmt)]
    return [(r.id, str(r.seq)) for r in AlignIO.read(path(f), fmt)]


def dendropy_matrix(f, schema, options):
    if schema != "nexus":
        options = dict(options, data_type="dna")
    m = dendropy.DataSet.get(path=path(f), schema=schema, **options).char_matrices[0]
    return [(t.label, str(m[t])) for t in m.taxon_namespace]


def ape(f, call):
    if call == "read.nexus.data":
        body = "x <- read.nexus.data(f); for (n in names(x)) cat(n, '\\t', paste(x[[n]], collapse = ''), '\\n', sep = '')"
    else:
        body = ("x <- as.character(as.matrix(read.dna(f, format = '%s'))); "
                "for (i in seq_len(nrow(x))) cat(rownames(x)[i], '\\t', paste(x[i, ], collapse = ''), '\\n', sep = '')"
                % call)
    return r_rows("suppressMessages(library(ape)); f <- commandArgs(TRUE)[1]; " + body, f)


def r_rows(script, f):
    run = subprocess.run(["Rscript", "-e", script, path(f)], capture_output=True, text=True, encoding="utf-8")
    if run.returncode != 0:
        errors = [s for s in run.stderr.splitlines() if "rror" in s] or run.stderr.strip().splitlines()
        raise RuntimeError(errors[0])
    return [tuple(line.split("\t", 1)) for line in run.stdout.splitlines()]


def iqtree(f):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "read.fa")
        run = subprocess.run(["iqtree2", "-s", path(f), "--out-aln", out, "--out-format", "fasta", "-pre",
                              os.path.join(d, "run"), "-redo"], capture_output=True, text=True)
        if not os.path.exists(out):
            raise RuntimeError(" ".join(s for s in run.stdout.splitlines() if s.startswith("ERROR") and s[6:].strip()))
        return [(r.id, str(r.seq)) for r in AlignIO.read(out, "fasta")]


for f, (bio, (schema, options), ape_call) in ALIGNMENTS.items():
    add(f, "biopython", lambda: biopython(f, bio))
    add(f, "dendropy", lambda: dendropy_matrix(f, schema, options))
    add(f, "ape", lambda: ape(f, ape_call))
    add(f, "iqtree", lambda: iqtree(f))


def csv_rows(f):
    with open(path(f), encoding="utf-8", newline="") as h:
        return [(r[0], "".join(r[1:])) for r in csv.reader(h) if len(r) > 2 and r[0]]


add("names.csv", "python-csv", lambda: csv_rows("names.csv"))
add("names.csv", "r-read.csv", lambda: r_rows(
    "x <- read.csv(commandArgs(TRUE)[1], header = FALSE, fill = TRUE, colClasses = 'character', "
    "encoding = 'UTF-8', col.names = paste0('V', 1:200)); x <- x[x[, 1] != '' & rowSums(x != '') > 2, ]; "
    "for (i in seq_len(nrow(x))) cat(x[i, 1], '\\t', paste(x[i, -1], collapse = ''), '\\n', sep = '')",
    "names.csv"))

for f, schema in TREES.items():
    add(f, "dendropy", lambda: [(leaf.taxon.label, "-") for leaf in
                                dendropy.Tree.get(path=path(f), schema=schema).leaf_node_iter()])
    add(f, "biopython", lambda: [(c.name, "-") for c in Phylo.read(path(f), schema).get_terminals()])
    add(f, "ape", lambda: r_rows(
        "suppressMessages(library(ape)); t <- %s(commandArgs(TRUE)[1]); for (n in t$tip.label) cat(n, '\\t-\\n', sep = '')"
        % ("read.tree" if schema == "newick" else "read.nexus"), f))

with open(path("peers.txt"), "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
