# Writes the MAFFT alignment again with Biopython's and DendroPy's writers (the names as the peers hold
# them: Biopython's record ids, DendroPy's taxon labels), then stores for every file of the corpus what the
# peer that wrote it reads back: "<file>.expected", one "name TAB residues" line per sequence. Lines that
# start with "#" are notes: a peer that refuses to write or read its own file says so there (and the file
# then has no rows); names that a format's cut made equal are listed, and every repeat after the first
# carries "(2)", "(3)" ... as the readers give it.
import io
import dendropy
from Bio import AlignIO, SeqIO
from Bio.Nexus import Nexus

FULL = {}
aln = AlignIO.read("mafft.fasta", "fasta")
for rec in aln:
    rec.annotations["molecule_type"] = "DNA"
notes = {}


def attempt(path, write):
    try:
        write()
    except Exception as e:  # the peer refuses to write its own data
        notes[path] = "# the writer refuses: %s: %s" % (type(e).__name__, e)
        open(path, "w").close()


attempt("biopython.fasta", lambda: AlignIO.write(aln, "biopython.fasta", "fasta"))
attempt("biopython_relaxed.phy", lambda: AlignIO.write(aln, "biopython_relaxed.phy", "phylip-relaxed"))
attempt("biopython_strict.phy", lambda: AlignIO.write(aln, "biopython_strict.phy", "phylip"))
attempt("biopython_sequential.phy",
        lambda: AlignIO.write(aln, "biopython_sequential.phy", "phylip-sequential"))
# The same two writers on the records whose first ten characters differ, which they accept.
distinct = aln[:0]
for rec in aln:
    if all(rec.id[:10] != kept.id[:10] for kept in distinct):
        distinct.append(rec)
attempt("biopython_strict_distinct.phy", lambda: AlignIO.write(distinct, "biopython_strict_distinct.phy", "phylip"))
attempt("biopython_sequential_distinct.phy",
        lambda: AlignIO.write(distinct, "biopython_sequential_distinct.phy", "phylip-sequential"))
attempt("biopython.aln", lambda: AlignIO.write(aln, "biopython.aln", "clustal"))


def biopython_nexus(path, interleave):
    nex = Nexus.Nexus()
    nex.datatype = "DNA"
    nex.missing = "?"
    nex.gap = "-"
    nex.alphabet = "ACGT"
    for rec in aln:
        nex.add_sequence(rec.id, str(rec.seq).upper())
    nex.write_nexus_data(path, interleave=interleave)


attempt("biopython_interleaved.nex", lambda: biopython_nexus("biopython_interleaved.nex", True))
attempt("biopython_sequential.nex", lambda: biopython_nexus("biopython_sequential.nex", False))

# DendroPy takes the whole title line as the label.
dna = dendropy.DnaCharacterMatrix.get(path="mafft.fasta", schema="fasta")
attempt("dendropy.nex", lambda: dna.write(path="dendropy.nex", schema="nexus"))
attempt("dendropy.phy", lambda: dna.write(path="dendropy.phy", schema="phylip"))
attempt("dendropy.fasta", lambda: dna.write(path="dendropy.fasta", schema="fasta"))


def biopython(fmt):
    def parse(handle):
        if fmt == "pir":
            return [(r.id, str(r.seq)) for r in SeqIO.parse(handle, "pir")]
        return [(r.id, str(r.seq)) for r in AlignIO.read(handle, fmt)]

    def read(path):
        try:
            with open(path, encoding="utf-8") as handle:
                return parse(handle)
        except Exception as e:
            # The writers pad name columns by bytes: read as bytes, the names decoded from UTF-8 after.
            with open(path, encoding="latin-1") as handle:
                rows = parse(handle)
            notes[path] = "# read with byte columns: as UTF-8 text the peer refuses it (%s %s)" % (
                type(e).__name__, (str(e).splitlines() or [""])[0])
            return [(n.encode("latin-1").decode("utf-8"), r) for n, r in rows]
    return read


# Unquoted underscores are read as written, as Biopython reads them (DendroPy's preserve_underscores).
def dendropy_read(schema):
    def read(path):
        extra = {"preserve_underscores": True} if schema == "nexus" else {}
        mat = dendropy.DnaCharacterMatrix.get(path=path, schema=schema, **extra)
        return [(t.label, str(mat[t])) for t in mat.taxon_namespace]
    return read


CORPUS = [
    ("clustalw.aln", biopython("clustal")), ("clustalw.gcg", biopython("msf")),
    ("clustalw.phylip", biopython("phylip")), ("clustalw.pir", biopython("pir")),
    ("clustalw.nexus", biopython("nexus")),
    ("mafft.aln", biopython("clustal")), ("mafft.phylip", biopython("phylip")),
    ("mafft.fasta", biopython("fasta")), ("muscle.fasta", biopython("fasta")),
    ("biopython.fasta", biopython("fasta")), ("biopython_relaxed.phy", biopython("phylip-relaxed")),
    ("biopython_strict.phy", biopython("phylip")),
    ("biopython_sequential.phy", biopython("phylip-sequential")),
    ("biopython_strict_distinct.phy", biopython("phylip")),
    ("biopython_sequential_distinct.phy", biopython("phylip-sequential")),
    ("biopython.aln", biopython("clustal")),
    ("biopython_interleaved.nex", biopython("nexus")), ("biopython_sequential.nex", biopython("nexus")),
    ("dendropy.nex", dendropy_read("nexus")), ("dendropy.phy", dendropy_read("phylip")),
    # DendroPy takes a FASTA title line whole as the label ("Homo sapiens A"); the readers here take the
    # title's first word, as Biopython and the aligners do, so this file is checked against Biopython.
    ("dendropy.fasta", biopython("fasta")),
]

for path, read in CORPUS:
    lines = []
    if path in notes:
        lines.append(notes[path])
    else:
        try:
            rows = read(path)
        except Exception as e:
            lines.append("# the peer refuses to read it: %s %s" % (type(e).__name__, (str(e).splitlines() or [""])[0]))
            rows = []
        if path in notes:
            lines.append(notes[path])
        if path == "dendropy.fasta":
            lines.append("# read back with Biopython: DendroPy would take each title line whole as the name")
        seen = {}
        for name, residues in rows:
            seen[name] = seen.get(name, 0) + 1
            if seen[name] > 1:
                lines.append("# the format's cut makes a repeated name: %s (repeat %d)" % (name, seen[name]))
                name = "%s(%d)" % (name, seen[name])
            lines.append("%s\t%s" % (name, residues.upper()))
    with open(path + ".expected", "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
