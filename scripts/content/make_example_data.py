#!/usr/bin/python3
"""Writes the example and prototyper data files that the program carries (resources/Private/Examples and
resources/Private/prototyper). Every data set is simulated here: random trees, sequences evolved along them
under simple substitution models, distances computed from the simulated sequences. Each file has its own
fixed seed, so a rerun gives the same bytes.

Run from the repository root: /usr/bin/python3 scripts/content/make_example_data.py
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Private")
EXAMPLES = os.path.join(ROOT, "Examples")
BOOK = os.path.join(EXAMPLES, "Ferravel")
PROTOTYPER = os.path.join(ROOT, "prototyper")

NUC = "TCAG"
AMINO = "ACDEFGHIKLMNPQRSTVWY"
STANDARD = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG"
VERT_MITO = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG"


def rng_for(name):
    return random.Random(zlib.crc32(name.encode()) ^ 0x5EED)


# Trees ------------------------------------------------------------------------------------------------

class Node:
    def __init__(self, name=None, children=None, length=0.0):
        self.name = name
        self.children = children or []
        self.length = length
        self.support = None
        self.time = 0.0

    def leaves(self):
        if not self.children:
            return [self]
        out = []
        for c in self.children:
            out.extend(c.leaves())
        return out


def coalescent_tree(names, rng, depth):
    """A clock-like random tree whose root lies at depth (substitutions per site)."""
    nodes = [Node(n) for n in names]
    for n in nodes:
        n.time = 0.0
    t = 0.0
    while len(nodes) > 1:
        k = len(nodes)
        t += rng.expovariate(k * (k - 1) / 2.0)
        a, b = rng.sample(range(k), 2)
        na, nb = nodes[a], nodes[b]
        parent = Node(children=[na, nb])
        parent.time = t
        nodes = [n for i, n in enumerate(nodes) if i not in (a, b)] + [parent]
    root = nodes[0]
    root.order = list(names)
    scale = depth / root.time

    def set_lengths(node):
        for c in node.children:
            c.length = (node.time - c.time) * scale
            set_lengths(c)
        node.time *= scale
    set_lengths(root)
    return root


def grouped_tree(groups, rng, within, between):
    """Each group (a list of names) a clade of its own, the clades joined by a random tree."""
    clades = []
    for i, members in enumerate(groups):
        clade = coalescent_tree(members, rng, within) if len(members) > 1 else Node(members[0])
        clade.time = within if len(members) > 1 else 0.0
        clades.append(clade)
    top = coalescent_tree(["g%d" % i for i in range(len(groups))], rng, between)

    def graft(node):
        if not node.children:
            clade = clades[int(node.name[1:])]
            clade.length = node.length + between * 0.15
            return clade
        node.children = [graft(c) for c in node.children]
        return node
    root = graft(top)
    root.order = [n for members in groups for n in members]
    return root


def timed_tree(spec, rate, parent_age=None):
    """A tree from nested (age, child, child, ...) tuples with leaf names as strings; branch lengths are
    age differences times the rate."""
    if isinstance(spec, str):
        node, age = Node(spec), 0.0
    else:
        age = spec[0]
        node = Node(children=[timed_tree(c, rate, age) for c in spec[1:]])
    node.time = age
    node.length = (parent_age - age) * rate if parent_age is not None else 0.0
    return node


def dated_coalescent(tips, rng, rate, mean_gap):
    """A tree over tips given as (name, sampling time in years): a random pair of lineages joins at a
    time before both of them, until one lineage is left."""
    active = [(Node(n), t) for n, t in tips]
    while len(active) > 1:
        i, j = sorted(rng.sample(range(len(active)), 2))
        (a, ta), (b, tb) = active[i], active[j]
        t = min(ta, tb) - rng.expovariate(1.0 / mean_gap)
        a.length, b.length = (ta - t) * rate, (tb - t) * rate
        parent = Node(children=[a, b])
        active = [x for k, x in enumerate(active) if k not in (i, j)] + [(parent, t)]
    root, age = active[0]
    root.order = [n for n, _ in tips]
    return root, age


def newick(node, lengths=True, supports=False):
    if not node.children:
        text = node.name
    else:
        text = "(" + ",".join(newick(c, lengths, supports) for c in node.children) + ")"
        if supports and node.support is not None:
            text += str(node.support)
    if lengths and node.length > 0:
        text += ":%.5f" % node.length
    return text


def add_supports(node, rng):
    for c in node.children:
        if c.children:
            c.support = rng.randint(45, 100)
        add_supports(c, rng)


def unroot_by_outgroup(root, outgroup_names):
    """Puts the outgroup leaves on one side of the root (the trees here are built that way)."""
    return root


# Sequence evolution -------------------------------------------------------------------------------------

def in_taxon_order(root, seqs):
    """Sequences in the order of the names the tree was made from (the order of its leaves otherwise)."""
    order = getattr(root, "order", None) or [leaf.name for leaf in root.leaves()]
    return {n: seqs[n] for n in order}


def k2p_step(base, d, kappa, rng):
    beta = d / (kappa + 2.0)
    alpha = kappa * beta
    p_tv = 0.25 - 0.25 * math.exp(-4 * beta)
    p_ts = 0.25 + 0.25 * math.exp(-4 * beta) - 0.5 * math.exp(-2 * (alpha + beta))
    u = rng.random()
    transition = {"A": "G", "G": "A", "C": "T", "T": "C"}
    transversions = {"A": "CT", "G": "CT", "C": "AG", "T": "AG"}
    if u < p_ts:
        return transition[base]
    if u < p_ts + 2 * p_tv:
        return rng.choice(transversions[base])
    return base


def gamma_rates(n, alpha, rng):
    return [rng.gammavariate(alpha, 1.0 / alpha) for _ in range(n)]


def evolve_nucleotides(root, length, rng, kappa=4.0, alpha=0.6, freqs=(0.3, 0.2, 0.2, 0.3)):
    rates = gamma_rates(length, alpha, rng)
    start = "".join(rng.choices("ACGT", weights=freqs, k=length))
    seqs = {}

    def walk(node, seq):
        if not node.children:
            seqs[node.name] = seq
            return
        for c in node.children:
            walk(c, "".join(k2p_step(b, c.length * r, kappa, rng) for b, r in zip(seq, rates)))
    walk(root, start)
    return in_taxon_order(root, seqs)


def codon_index(c):
    return NUC.index(c[0]) * 16 + NUC.index(c[1]) * 4 + NUC.index(c[2])


def random_sense_codon(table, rng):
    while True:
        c = "".join(rng.choice("ACGT") for _ in range(3))
        if table[codon_index(c)] != "*":
            return c


def evolve_codons(root, codons, rng, table=STANDARD, kappa=3.0, omega=0.15, alpha=0.8):
    """Point changes by a Poisson number of events per branch; a change to a stop codon is refused and a
    non-synonymous one kept with probability omega."""
    rates = gamma_rates(codons, alpha, rng)
    start = [random_sense_codon(table, rng) for _ in range(codons)]
    if table[codon_index("ATG")] == "M":
        start[0] = "ATG"
    seqs = {}
    transition = {"A": "G", "G": "A", "C": "T", "T": "C"}

    def mutate(codon, events):
        for _ in range(events):
            pos = rng.randrange(3)
            b = codon[pos]
            nb = transition[b] if rng.random() < kappa / (kappa + 2) else rng.choice(
                [x for x in "ACGT" if x != b and x != transition[b]])
            new = codon[:pos] + nb + codon[pos + 1:]
            aa_old, aa_new = table[codon_index(codon)], table[codon_index(new)]
            if aa_new == "*":
                continue
            if aa_new != aa_old and rng.random() > omega:
                continue
            codon = new
        return codon

    def poisson(lam):
        k, p, limit = 0, 1.0, math.exp(-lam)
        while True:
            p *= rng.random()
            if p < limit:
                return k
            k += 1

    def walk(node, seq):
        if not node.children:
            seqs[node.name] = "".join(seq)
            return
        for c in node.children:
            walk(c, [mutate(cd, poisson(3 * c.length * r / max(omega, 0.3))) if c.length > 0 else cd
                     for cd, r in zip(seq, rates)])
    walk(root, start)
    return in_taxon_order(root, seqs)


def evolve_protein(root, length, rng, alpha=0.7):
    rates = gamma_rates(length, alpha, rng)
    start = ["M"] + rng.choices(AMINO, k=length - 1)
    seqs = {}

    def walk(node, seq):
        if not node.children:
            seqs[node.name] = "".join(seq)
            return
        for c in node.children:
            out = []
            for a, r in zip(seq, rates):
                if rng.random() < 1 - math.exp(-c.length * r * 20.0 / 19.0):
                    a = rng.choice(AMINO)
                out.append(a)
            walk(c, out)
    walk(root, start)
    return in_taxon_order(root, seqs)


def add_gaps(seqs, rng, count, max_len, step=1):
    names = list(seqs)
    length = len(seqs[names[0]])
    for _ in range(count):
        n = rng.choice(names)
        size = rng.randint(1, max_len) * step
        start = rng.randrange(0, max(1, (length - size) // step)) * step
        s = seqs[n]
        seqs[n] = s[:start] + "-" * size + s[start + size:]


def add_missing_ends(seqs, rng, max_len):
    for n in seqs:
        s = seqs[n]
        left, right = rng.randint(0, max_len), rng.randint(0, max_len)
        seqs[n] = "?" * left + s[left:len(s) - right] + "?" * right


def translate(seq, table):
    return "".join(table[codon_index(seq[i:i + 3])] if "-" not in seq[i:i + 3] else "-"
                   for i in range(0, len(seq) - 2, 3))


def p_distance(a, b):
    pairs = [(x, y) for x, y in zip(a, b) if x not in "-?" and y not in "-?"]
    diff = sum(1 for x, y in pairs if x != y)
    return diff / len(pairs)


def jc_distance(a, b, states=4):
    p = p_distance(a, b)
    b_ = (states - 1.0) / states
    return -b_ * math.log(1 - p / b_) if p < b_ * 0.99 else 3.0


# Native-format writer ----------------------------------------------------------------------------------

def taxon(name, meta=None):
    if not meta:
        return "#" + name
    return "#" + name + "_{" + "|".join("%s=%s" % kv for kv in meta.items()) + "}"


def header(title, fmt, description=None):
    for text in [title] + (description or []):
        assert "#" not in text and "!" not in text and ";" not in text, text
    lines = ["#kest", "!Title %s;" % title, "!Format %s;" % fmt]
    if description:
        lines.append("!Description")
        lines.extend("    " + d for d in description)
        lines.append(";")
    return lines


def wrap(seq, width=60):
    return [seq[i:i + width] for i in range(0, len(seq), width)]


def write_lines(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def sequence_file(path, title, data_type, seqs, meta=None, description=None, extra_format="",
                  domain_commands=None):
    names = list(seqs)
    n_sites = len(seqs[names[0]])
    fmt = "DataType=%s DataFormat=Interleaved NSeqs=%d NSites=%d Identical=. Missing=? Indel=-%s" % (
        data_type, len(names), n_sites, extra_format)
    lines = header(title, fmt, description)
    lines.append("")
    width = max(len(taxon(n, (meta or {}).get(n))) for n in names) + 2
    regions = domain_commands or [(None, 0, n_sites)]
    for command, start, end in regions:
        if command:
            lines.append(command)
        for block in range(start, end, 60):
            stop = min(end, block + 60)
            for n in names:
                label = taxon(n, (meta or {}).get(n)) if block == 0 else taxon(n)
                lines.append(label.ljust(width) + seqs[n][block:stop])
            lines.append("")
    write_lines(path, lines)


def distance_file(path, title, names, matrix, meta=None, description=None):
    fmt = "DataType=Distance DataFormat=LowerLeft NTaxa=%d" % len(names)
    lines = header(title, fmt, description)
    lines.append("")
    for n in names:
        lines.append(taxon(n, (meta or {}).get(n)))
    lines.append("")
    for i in range(1, len(names)):
        lines.append(" ".join("%.4f" % matrix[i][j] for j in range(i)))
    write_lines(path, lines)


def distances_of(seqs, states=4):
    names = list(seqs)
    return names, [[jc_distance(seqs[a], seqs[b], states) for b in names] for a in names]


def phylip_sequential(path, seqs):
    names = list(seqs)
    lines = [" %d %d" % (len(names), len(seqs[names[0]]))]
    for n in names:
        lines.append(n[:10].ljust(10) + seqs[n])
    write_lines(path, lines)


def fasta(path, seqs):
    lines = []
    for n, s in seqs.items():
        lines.append(">" + n)
        lines.extend(wrap(s.replace("-", ""), 60))
    write_lines(path, lines)


def newick_file(path, root, lengths=True, supports=False):
    write_lines(path, [newick(root, lengths, supports) + ";"])


# ABIF chromatogram -------------------------------------------------------------------------------------

def abif_file(path, sample_name, bases, rng):
    spacing = 12
    points = spacing * (len(bases) + 2)
    peaks = [spacing + i * spacing + rng.randint(-2, 2) for i in range(len(bases))]
    order = "GATC"  # the channel of DATA 9, 10, 11 and 12
    channels = {b: [0.0] * points for b in "ACGT"}
    for pos, base in zip(peaks, bases):
        height = rng.uniform(600, 1400)
        called = base if base in "ACGT" else rng.choice("ACGT")
        for x in range(max(0, pos - 15), min(points, pos + 16)):
            channels[called][x] += height * math.exp(-((x - pos) ** 2) / 18.0)
    for b in "ACGT":
        channels[b] = [max(0, int(v + rng.uniform(0, 25))) for v in channels[b]]

    entries = []  # (name, number, type, size, count, data)

    def entry(name, number, etype, esize, data, count=None):
        entries.append((name, number, etype, esize, count if count is not None else len(data) // esize, data))

    for i, b in enumerate(order):
        entry(b"DATA", 9 + i, 4, 2, struct.pack(">%dh" % points, *channels[b]))
    entry(b"FWO_", 1, 2, 1, order.encode())
    entry(b"PBAS", 1, 2, 1, bases.encode())
    entry(b"PBAS", 2, 2, 1, bases.encode())
    entry(b"PLOC", 1, 4, 2, struct.pack(">%dh" % len(peaks), *peaks))
    entry(b"PLOC", 2, 4, 2, struct.pack(">%dh" % len(peaks), *peaks))
    name = sample_name.encode()
    entry(b"SMPL", 1, 18, 1, bytes([len(name)]) + name)
    entry(b"LANE", 1, 4, 2, struct.pack(">h", 7))

    body = bytearray(b"\0" * 128)
    directory = bytearray()
    for tag, number, etype, esize, count, data in entries:
        if len(data) > 4:
            offset = len(body)
            body += data
            field = struct.pack(">I", offset)
        else:
            field = data.ljust(4, b"\0")
        directory += tag + struct.pack(">IhhII", number, etype, esize, count, len(data)) + field + b"\0\0\0\0"
    dir_offset = len(body)
    body += directory
    root = b"tdir" + struct.pack(">IhhIII", 1, 1023, 28, len(entries), len(directory), dir_offset) + b"\0\0\0\0"
    body[0:6] = b"ABIF" + struct.pack(">h", 101)
    body[6:34] = root
    with open(path, "wb") as f:
        f.write(bytes(body))


# The data sets -----------------------------------------------------------------------------------------

SIMULATED = ["Simulated data made for the Kest examples. The names are labels only."]


def example_files():
    ex = EXAMPLES

    rng = rng_for("Chloroplast_Orlimat")
    names = ["Orlimat_%s" % s for s in ("alba", "borealis", "cana", "dentata", "elegans", "ferox", "glauca",
                                         "hirta", "insignis", "lutea", "montana", "nana")]
    seqs = evolve_codons(coalescent_tree(names, rng, 0.25), 200, rng)
    sequence_file(os.path.join(ex, "Chloroplast_Orlimat.kst"), "Chloroplast large-subunit genes of Orlimat",
                  "Nucleotide", seqs, description=SIMULATED, extra_format=" CodeTable=Standard",
                  domain_commands=[("!Domain=Data property=Coding CodonStart=1;", 0, 600)])

    rng = rng_for("Contigs")
    names = ["Contig_%02d" % i for i in range(1, 9)]
    seqs = evolve_nucleotides(coalescent_tree(names, rng, 0.05), 480, rng)
    add_missing_ends(seqs, rng, 40)
    sequence_file(os.path.join(ex, "Contigs.kst"), "Overlapping contigs of one locus", "Nucleotide", seqs,
                  description=SIMULATED)

    rng = rng_for("Crab_rRNA")
    names = ["Crab_%s" % s for s in ("Aster", "Balan", "Cirol", "Dardan", "Eriph", "Faxon", "Gecar", "Hapal",
                                     "Inach", "Jasus", "Kraus", "Lithod", "Majid")]
    seqs = evolve_nucleotides(coalescent_tree(names, rng, 0.3), 420, rng, alpha=0.4)
    add_gaps(seqs, rng, 14, 4)
    sequence_file(os.path.join(ex, "Crab_rRNA.kst"), "Mitochondrial ribosomal RNA of crabs", "Nucleotide",
                  seqs, description=SIMULATED)

    rng = rng_for("D-loop_Tessavir")
    pops = ["North", "South", "East", "West"]
    names, meta = [], {}
    for p in pops:
        for i in range(1, 6):
            n = "Tessavir_%s_%d" % (p, i)
            names.append(n)
            meta[n] = {"group": p}
    seqs = evolve_nucleotides(grouped_tree([names[i:i + 5] for i in range(0, 20, 5)], rng, 0.03, 0.06), 360,
                              rng, kappa=12.0, alpha=0.3)
    add_gaps(seqs, rng, 6, 2)
    sequence_file(os.path.join(ex, "D-loop_Tessavir.kst"), "Mitochondrial control region of Tessavir",
                  "Nucleotide", seqs, meta=meta, description=SIMULATED)

    rng = rng_for("Distance_Data")
    names = ["Taxon_%s" % c for c in "ABCDEFGHIJ"]
    names, d = distances_of(evolve_nucleotides(coalescent_tree(names, rng, 0.2), 800, rng))
    distance_file(os.path.join(ex, "Distance_Data.kst"), "Pairwise distances of ten taxa", names, d,
                  description=SIMULATED)

    rng = rng_for("Drosophila_Adh")
    species = [("D_melanogaster", "melanogaster"), ("D_simulans", "melanogaster"), ("D_mauritiana",
               "melanogaster"), ("D_sechellia", "melanogaster"), ("D_yakuba", "melanogaster"),
               ("D_teissieri", "melanogaster"), ("D_erecta", "melanogaster"), ("D_orena", "melanogaster"),
               ("D_pseudoobscura", "obscura"), ("D_persimilis", "obscura"), ("D_miranda", "obscura")]
    names = [s for s, _ in species]
    meta = {s: {"group": g} for s, g in species}
    tree = grouped_tree([names[:8], names[8:]], rng, 0.12, 0.15)
    exon1 = evolve_codons(tree, 60, rng)
    intron = evolve_nucleotides(tree, 120, rng, alpha=0.5)
    exon2 = evolve_codons(tree, 80, rng)
    seqs = {n: exon1[n] + intron[n] + exon2[n] for n in names}
    sequence_file(os.path.join(ex, "Drosophila_Adh.kst"), "Alcohol dehydrogenase genes of Drosophila",
                  "Nucleotide", seqs, meta=meta, description=SIMULATED, extra_format=" CodeTable=Standard",
                  domain_commands=[("!Gene=Adh Domain=Exon_1 Property=Coding CodonStart=1;", 0, 180),
                                   ("!Gene=Adh Domain=Intron_1 Property=Intron;", 180, 300),
                                   ("!Gene=Adh Domain=Exon_2 Property=Coding CodonStart=1;", 300, 540)])

    rng = rng_for("HLA-3Seq")
    names = ["HLA_A", "HLA_B", "HLA_C"]
    seqs = evolve_codons(coalescent_tree(names, rng, 0.15), 273, rng, omega=1.5)
    sequence_file(os.path.join(ex, "HLA-3Seq.kst"), "Three class I antigen genes", "Nucleotide", seqs,
                  description=SIMULATED, extra_format=" CodeTable=Standard",
                  domain_commands=[("!Domain=Data property=Coding CodonStart=1;", 0, 819)])

    rng = rng_for("hsp20")
    names = ["hsp20_%s" % s for s in ("Arabis", "Brassica", "Citrus", "Daucus", "Erica", "Ficus", "Glycine",
                                      "Hordeum", "Ilex", "Juglans")]
    seqs = evolve_protein(coalescent_tree(names, rng, 0.6), 160, rng)
    add_gaps(seqs, rng, 5, 3)
    sequence_file(os.path.join(ex, "hsp20.kst"), "Small heat-shock proteins", "Protein", seqs,
                  description=SIMULATED)
    fasta(os.path.join(ex, "hsp20.fas"), seqs)

    rng = rng_for("Hum_Dist")
    pops = [("Yoruba", "Africa"), ("Mandenka", "Africa"), ("San", "Africa"), ("French", "Europe"),
            ("Sardinian", "Europe"), ("Russian", "Europe"), ("Han", "Asia"), ("Japanese", "Asia"),
            ("Yakut", "Asia"), ("Maya", "America"), ("Karitiana", "America"), ("Papuan", "Oceania")]
    names = [p for p, _ in pops]
    meta = {p: {"group": g} for p, g in pops}
    by_continent = {}
    for p, g in pops:
        by_continent.setdefault(g, []).append(p)
    tree = grouped_tree(list(by_continent.values()), rng, 0.006, 0.015)
    names, d = distances_of(evolve_nucleotides(tree, 3000, rng))
    distance_file(os.path.join(ex, "Hum_Dist.kst"), "Genetic distances between human populations", names, d,
                  meta=meta, description=SIMULATED)

    rng = rng_for("mtCDNA")
    names = ["Homo_sapiens", "Pan_troglodytes", "Pan_paniscus", "Gorilla_gorilla", "Pongo_abelii",
             "Hylobates_lar", "Macaca_mulatta", "Papio_anubis", "Chlorocebus_sabaeus", "Saimiri_sciureus",
             "Mus_musculus", "Rattus_norvegicus"]
    # Ages in millions of years; 0.004 substitutions per site and million years.
    spec = (90.0,
            (40.0,
             (28.0,
              (19.0,
               (15.0, (9.0, (7.0, "Homo_sapiens", (2.0, "Pan_troglodytes", "Pan_paniscus")), "Gorilla_gorilla"),
                "Pongo_abelii"),
               "Hylobates_lar"),
              (12.0, (10.0, "Macaca_mulatta", "Papio_anubis"), "Chlorocebus_sabaeus")),
             "Saimiri_sciureus"),
            (12.0, "Mus_musculus", "Rattus_norvegicus"))
    tree = timed_tree(spec, 0.004)
    tree.order = names
    seqs = evolve_codons(tree, 300, rng, table=VERT_MITO)
    sequence_file(os.path.join(ex, "mtCDNA.kst"), "Mitochondrial protein-coding genes of primates", "Nucleotide",
                  seqs, description=SIMULATED, extra_format=" CodeTable=Vertebrate_Mitochondrial",
                  domain_commands=[("!Domain=Data property=Coding CodonStart=1;", 0, 900)])
    newick_file(os.path.join(ex, "mtCDNA.nwk"), tree)
    write_lines(os.path.join(ex, "mtCDNAOutgroup.txt"), [n + "=outgroup" for n in names[10:]])
    write_lines(os.path.join(ex, "mtCDNACalibration.txt"), [
        "!MRCA='human-chimp' TaxonA='Homo_sapiens' TaxonB='Pan_troglodytes' MinTime=6.00000000 "
        "MaxTime=8.00000000 calibrationName='Homininae split';",
        "!MRCA='ape-monkey' TaxonA='Homo_sapiens' TaxonB='Macaca_mulatta' MinTime=25.00000000 "
        "MaxTime=30.00000000 calibrationName='Catarrhini split';",
    ])
    write_lines(os.path.join(ex, "mtCDNACalibrationDensities.txt"), [
        "!MRCA='human-chimp' TaxonA='Homo_sapiens' TaxonB='Pan_troglodytes' Distribution=normal "
        "mean=7.00000000 stddev=0.50000000;",
        "!MRCA='ape-monkey' TaxonA='Homo_sapiens' TaxonB='Macaca_mulatta' Distribution=lognormal "
        "offset=24.00000000 mean=1.00000000 stddev=0.40000000;",
        "!MRCA='new-old-world' TaxonA='Homo_sapiens' TaxonB='Saimiri_sciureus' Distribution=uniform "
        "minTime=35.00000000 maxTime=45.00000000;",
    ])

    rng = rng_for("NewickTree")
    tree = coalescent_tree(["Taxon_%02d" % i for i in range(1, 13)], rng, 0.2)
    add_supports(tree, rng)
    newick_file(os.path.join(ex, "NewickTree.nwk"), tree, supports=True)

    # Gene duplications: two paralogues per species along the species tree.
    rng = rng_for("gene_duplication")
    species = ["Homo_sapiens", "Mus_musculus", "Gallus_gallus", "Xenopus_laevis", "Danio_rerio"]
    short = {"Homo_sapiens": "Hsa", "Mus_musculus": "Mmu", "Gallus_gallus": "Gga", "Xenopus_laevis": "Xla",
             "Danio_rerio": "Dre"}
    write_lines(os.path.join(ex, "species_tree.nwk"), ["((((Homo_sapiens,Mus_musculus),Gallus_gallus),"
                                                       "Xenopus_laevis),Danio_rerio);"])

    def paralog(tag):
        return "((((Hsa_%s:0.08,Mmu_%s:0.09):0.12,Gga_%s:0.2):0.1,Xla_%s:0.28):0.08,Dre_%s:0.35)" % ((tag,) * 5)
    write_lines(os.path.join(ex, "gene_tree.nwk"), ["(%s:0.15,%s:0.18);" % (paralog("A"), paralog("B"))])
    write_lines(os.path.join(ex, "taxa_to_species_map.txt"),
                ["%s_%s=%s" % (short[s], tag, s) for tag in "AB" for s in species])

    # Tip-dated example: sampling dates between 1990 and 2012 under a strict clock.
    rng = rng_for("rizivoz_with_dated_tips")
    tips = []
    for i in range(1, 15):
        year = 1990 + rng.randint(0, 22)
        tips.append(("Isolate_%02d_%d" % (i, year), "%d-%02d-%02d" % (year, rng.randint(1, 12), rng.randint(1, 28))))
    decimal = [(t, int(d[:4]) + (int(d[5:7]) - 1) / 12.0 + int(d[8:10]) / 365.0) for t, d in tips]
    rate = 0.004  # substitutions per site and year
    ingroup_tree, root_age = dated_coalescent(decimal, rng, rate, 2.5)
    out = Node("Outgroup_1988")
    tree_root_age = min(root_age, 1988.0) - 15.0
    ingroup_tree.length = (root_age - tree_root_age) * rate
    out.length = (1988.0 - tree_root_age) * rate
    tree = Node(children=[ingroup_tree, out])
    tree.order = [t for t, _ in tips] + ["Outgroup_1988"]
    seqs = evolve_nucleotides(tree, 600, rng, kappa=6.0, alpha=0.7)
    sequence_file(os.path.join(ex, "rizivoz_with_dated_tips_RIDT_alignment.kst"),
                  "Dated isolates of a fast-evolving virus", "Nucleotide", seqs, description=SIMULATED)
    newick_file(os.path.join(ex, "rizivoz_with_dated_tips_RIDT_tree.nwk"), tree, lengths=False)
    write_lines(os.path.join(ex, "rizivoz_with_dated_tips_RIDT_outgroup.txt"), ["Outgroup_1988=outgroup"])
    write_lines(os.path.join(ex, "rizivoz_with_dated_tips_RIDT_sample_times.txt"),
                ["!Taxon='%s' sampleTime=%s;" % (t, d) for t, d in tips])

    # The native format's command statements, for sequence and for distance data.
    rng = rng_for("command_statements")
    names = ["Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"]
    meta = {"Alpha": {"group": "G1", "species": "sp1", "country": "Italy", "year": "2001"},
            "Beta": {"group": "G1", "species": "sp1"}, "Gamma": {"group": "G2", "species": "sp2"},
            "Delta": {"group": "G2", "species": "sp2"}, "Epsilon": {"group": "G3"},
            "Zeta": {"group": "outgroup"}}
    tree = coalescent_tree(names, rng, 0.2)
    coding = evolve_codons(tree, 20, rng)
    spacer = evolve_nucleotides(tree, 30, rng)
    coding2 = evolve_codons(tree, 10, rng)
    lines = header("Command statements of the native format",
                   "DataType=Nucleotide DataFormat=Interleaved NSeqs=6 NSites=120 Identical=. Missing=? Indel=-",
                   ["Taxa carry groups and other details in braces. Gene and Domain commands mark the",
                    "genes and domains, and a Label command after a block gives one mark per site."])
    lines += ["", "[ Comments stand in square brackets and may appear between statements. ]",
              "!Gene=gene_A Domain=exon_1 Property=Coding CodonStart=1;"]
    width = max(len(taxon(n, meta[n])) for n in names) + 2
    for block, (start, stop) in enumerate([(0, 60)]):
        for n in names:
            lines.append(taxon(n, meta[n]).ljust(width) + coding[n][start:stop])
    lines.append("!Label " + "".join(rng.choice("+_") for _ in range(60)) + ";")
    lines += ["", "!Domain=spacer Property=Noncoding;"]
    for n in names:
        lines.append(taxon(n).ljust(width) + spacer[n])
    lines += ["", "!Gene=gene_B Domain=exon_2 Property=Coding CodonStart=1;"]
    for n in names:
        lines.append(taxon(n).ljust(width) + coding2[n])
    lines += ["", "!Domain=end Property=DomainEnd;"]
    write_lines(os.path.join(ex, "command_statements.kst"), lines)

    names_d, d = distances_of(evolve_nucleotides(tree, 500, rng))
    lines = header("Command statements of the native format for distances",
                   "DataType=Distance DataFormat=LowerLeft NTaxa=6",
                   ["Taxa carry groups in braces. The matrix is given as its lower-left triangle."])
    lines += ["", "[ Taxon statements first, then the distances row by row. ]"]
    lines += [taxon(n, {"group": meta[n]["group"]}) for n in names_d]
    lines.append("")
    for i in range(1, len(names_d)):
        lines.append(" ".join("%.4f" % d[i][j] for j in range(i)))
    write_lines(os.path.join(ex, "command_statements_dists.kst"), lines)

    rng = rng_for("ABI01")
    bases = "".join(rng.choice("ACGT") for _ in range(240))
    bases = bases[:30] + "N" + bases[31:200] + "N" + bases[201:]
    abif_file(os.path.join(ex, "ABI01.abi"), "ABI01_sample", bases, rng)


BOOK_SETS = [
    # name, kind, taxa, sites
    ("Pg024_Chap_02_Exp_01_Data", "coding", 8, 300), ("Pg027_Chap_02_Exp_02_Data", "nucleotide", 10, 400),
    ("Pg041_Chap_03_Exp_01_Data", "protein", 8, 180), ("Pg059_Chap_04_Exp_01_Data", "coding", 12, 360),
    ("Pg066_Chap_04_Exp_02_Data", "nucleotide", 9, 300), ("Pg067_Chap_04_Exp_03_Data", "distance", 9, 0),
    ("Pg068_Chap_04_Fig_02_Data", "nucleotide", 6, 120), ("Pg079_Chap_05_Fig_05_Data", "protein", 7, 150),
    ("Pg090_Chap_06_Exp_01_Data", "coding", 10, 450), ("Pg092_Chap_06_Fig_02_Data", "nucleotide", 5, 60),
    ("Pg102_Chap_06_Exp_02_Data", "nucleotide", 14, 500), ("Pg109_Chap_06_Exp_03_Data", "distance", 12, 0),
    ("Pg117_Chap_07_Fig_01_Data", "nucleotide", 8, 240), ("Pg121_Chap_07_Exp_01_Data", "coding", 11, 390),
    ("Pg134_Chap_07_Exp_02_Data", "nucleotide", 10, 420), ("Pg136_Chap_07_Exp_03_Data", "protein", 9, 200),
    ("Pg138_Chap_07_Exp_04_Data", "nucleotide", 13, 360), ("Pg151_Chap_08_Exp_01_Data", "nucleotide", 8, 300),
    ("Pg156_Chap_08_Exp_02_Data", "coding", 9, 330), ("Pg158_Chap_08_Exp_03_Data", "nucleotide", 7, 270),
    ("Pg174_Chap_09_Exp_01_Data", "coding", 10, 480), ("Pg183_Chap_09_Fig_04_Data", "nucleotide", 6, 90),
    ("Pg189_Chap_10_Fig_01_Data", "coding", 4, 300), ("Pg195_Chap_10_Exp_01_Data", "coding", 8, 360),
    ("Pg200_Chap_10_Exp_02_Data", "coding", 10, 420), ("Pg204_Chap_10_Exp_03_Data", "protein", 8, 220),
    ("Pg212_Chap_11_Exp_01_Data", "nucleotide", 10, 500), ("Pg219_Chap_11_Exp_02_Data", "nucleotide", 12, 450),
    ("Pg226_Chap_11_Exp_03_Data", "coding", 9, 360), ("Pg253_Chap_12_Exp_01_Data", "nucleotide", 11, 400),
    ("Pg258_Chap_12_Exp_02_Data", "coding", 8, 300),
]

TREES_WITH = {"Pg117_Chap_07_Fig_01_Data": "Pg117_Chap_07_Fig_01_Tree.nwk",
              "Pg212_Chap_11_Exp_01_Data": "Pg212_Chap_11_Exp_01_Tree.nwk",
              "Pg219_Chap_11_Exp_02_Data": "Pg219_Chap_11_Exp_02_Data.nwk",
              "Pg226_Chap_11_Exp_03_Data": "Pg226_Chap_11_Exp_03_Tree.nwk"}


def book_files():
    for name, kind, n_taxa, sites in BOOK_SETS:
        rng = rng_for(name)
        taxa = ["Sp_%s" % chr(ord("A") + i) for i in range(n_taxa)]
        tree = coalescent_tree(taxa, rng, 0.25)
        page = int(name[2:5])
        title = "Exercise data of page %d (simulated)" % page
        path = os.path.join(BOOK, name + ".kst")
        if kind == "nucleotide":
            seqs = evolve_nucleotides(tree, sites, rng)
            sequence_file(path, title, "Nucleotide", seqs, description=SIMULATED)
        elif kind == "coding":
            seqs = evolve_codons(tree, sites // 3, rng)
            sequence_file(path, title, "Nucleotide", seqs, description=SIMULATED,
                          extra_format=" CodeTable=Standard",
                          domain_commands=[("!Domain=Data property=Coding CodonStart=1;", 0, sites // 3 * 3)])
        elif kind == "protein":
            seqs = evolve_protein(tree, sites, rng)
            sequence_file(path, title, "Protein", seqs, description=SIMULATED)
        else:
            seqs = evolve_nucleotides(tree, 600, rng)
            names, d = distances_of(seqs)
            distance_file(path, title, names, d, description=SIMULATED)
        if name in TREES_WITH:
            newick_file(os.path.join(BOOK, TREES_WITH[name]), tree)
        if name == "Pg212_Chap_11_Exp_01_Data":
            phylip_sequential(os.path.join(BOOK, name + ".GZF"), seqs)
        if name == "Pg219_Chap_11_Exp_02_Data":
            with open(path) as src:
                write_lines(os.path.join(BOOK, name + ".GZF"), src.read().splitlines())

    # Allele frequencies of five populations at four loci.
    rng = rng_for("Pg273_Chap_13_Exp_01_Data")
    pops = ["Pop_%d" % i for i in range(1, 6)]
    lines = ["#KEST", "#Title Allele frequencies of five populations (simulated)",
             "#Format DataType=AlleleFreq NLoci=4 Missing=?;", ""]
    for locus in range(1, 5):
        n_alleles = rng.randint(2, 4)
        lines.append("#Command LocusName=Locus_%d NAlleles=%d;" % (locus, n_alleles))
        lines.append("  " + "  ".join("A%d" % a for a in range(1, n_alleles + 1)))
        base = [rng.random() + 0.1 for _ in range(n_alleles)]
        for p in pops:
            freqs = [b * rng.uniform(0.6, 1.4) for b in base]
            total = sum(freqs)
            lines.append("#%s NChr = %d  %s" % (p, rng.randint(20, 60) * 2,
                                                "  ".join("%.3f" % (f / total) for f in freqs)))
        lines.append("")
    write_lines(os.path.join(BOOK, "Pg273_Chap_13_Exp_01_Data.dat"), lines)

    # Restriction-site presence (1) or absence (0) per individual and enzyme, for two populations.
    enzymes = ["EcoRI", "BamHI", "HindIII", "PstI", "XbaI"]
    for suffix, count in (("Ppa", 8), ("Ptr", 7)):
        rng = rng_for("Pg282_" + suffix)
        lines = ["[ Restriction sites of population %s (simulated): individual, enzyme, sites ]" % suffix]
        ancestral = {e: [rng.randint(0, 1) for _ in range(6)] for e in enzymes}
        for i in range(1, count + 1):
            for e in enzymes:
                sites = [b if rng.random() > 0.12 else 1 - b for b in ancestral[e]]
                lines.append("%s_%02d  %-8s %s" % (suffix, i, e, "".join(map(str, sites))))
        write_lines(os.path.join(BOOK, "Pg282_Chap_13_Exp_02_%s.dat" % suffix), lines)

    write_lines(os.path.join(BOOK, "README.txt"), [
        "Data files for the exercises of the Ferravel textbook",
        "",
        "Each file is named after the page, chapter and exercise (Exp) or figure (Fig) it belongs to:",
        "Pg212_Chap_11_Exp_01_Data.kst is the data of exercise 1 of chapter 11, on page 212.",
        "Files ending in _Tree.nwk hold the trees that go with the data of the same exercise.",
        "The .GZF files hold the same data in other text layouts, and the .dat files allele-frequency and",
        "restriction-site tables.",
        "",
        "All data in this folder were simulated for Kest with fixed random seeds: they have the kind and",
        "size that each exercise needs, but they are not measurements of real organisms.",
        "Kest copies these files here when they are missing and never overwrites a file you changed.",
    ])


def prototyper_files():
    rng = rng_for("prototyper")
    names = ["Taxon_1", "Taxon_2", "Taxon_3", "Taxon_4", "Taxon_5"]
    tree = coalescent_tree(names, rng, 0.2)
    sequence_file(os.path.join(PROTOTYPER, "nuc.kst"), "Prototyper nucleotide data", "Nucleotide",
                  evolve_nucleotides(tree, 60, rng))
    sequence_file(os.path.join(PROTOTYPER, "cnuc.kst"), "Prototyper coding data", "Nucleotide",
                  evolve_codons(tree, 20, rng), extra_format=" CodeTable=Standard",
                  domain_commands=[("!Domain=Data property=Coding CodonStart=1;", 0, 60)])
    sequence_file(os.path.join(PROTOTYPER, "prot.kst"), "Prototyper protein data", "Protein",
                  evolve_protein(tree, 40, rng))
    names_d, d = distances_of(evolve_nucleotides(tree, 300, rng))
    distance_file(os.path.join(PROTOTYPER, "dist.kst"), "Prototyper distance data", names_d, d)


if __name__ == "__main__":
    example_files()
    book_files()
    prototyper_files()
