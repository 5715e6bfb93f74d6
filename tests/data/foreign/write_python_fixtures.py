# Writes the muscle alignment again as Biopython NEXUS (interleaved and sequential) and relaxed PHYLIP and
# as DendroPy NEXUS, then stores for every fixture the residues Biopython's AlignIO (DendroPy for the
# DendroPy file) reads from it.
from Bio import AlignIO, SeqIO
from Bio.Nexus import Nexus
import dendropy

aln = AlignIO.read("muscle.fasta", "fasta")
for rec in aln:
    rec.annotations["molecule_type"] = "DNA"
AlignIO.write(aln, "biopython.phy", "phylip-relaxed")
AlignIO.write(aln, "biopython_strict.phy", "phylip")

nex = Nexus.Nexus()
nex.datatype = "DNA"
nex.missing = "?"
nex.gap = "-"
nex.alphabet = "ACGT"
for rec in aln:
    nex.add_sequence(rec.id, str(rec.seq))
nex.write_nexus_data("biopython_interleaved.nex", interleave=True)
nex.write_nexus_data("biopython_sequential.nex", interleave=False)

dna = dendropy.DnaCharacterMatrix.get(path="muscle.fasta", schema="fasta")
dna.write(path="dendropy.nex", schema="nexus")


def store(path, pairs):
    with open(path + ".expected", "w") as out:
        for name, residues in pairs:
            out.write(name + "\t" + residues + "\n")


for path, fmt in [("clustalw.aln", "clustal"), ("clustalw.gcg", "msf"), ("clustalw.phylip", "phylip"),
                  ("clustalw.nexus", "nexus"), ("mafft.aln", "clustal"), ("mafft.phylip", "phylip"),
                  ("muscle.fasta", "fasta"), ("biopython.phy", "phylip-relaxed"),
                  ("biopython_strict.phy", "phylip"), ("biopython_interleaved.nex", "nexus"),
                  ("biopython_sequential.nex", "nexus")]:
    store(path, [(r.id, str(r.seq)) for r in AlignIO.read(path, fmt)])
store("clustalw.pir", [(r.id, str(r.seq)) for r in SeqIO.parse("clustalw.pir", "pir")])
mat = dendropy.DnaCharacterMatrix.get(path="dendropy.nex", schema="nexus", preserve_underscores=True)
store("dendropy.nex", [(t.label, str(mat[t])) for t in mat.taxon_namespace])
