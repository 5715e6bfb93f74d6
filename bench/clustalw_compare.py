#!/usr/bin/python3
"""Compares the in-process aligner's output with clustalw's stored fixtures (tests/data/clustalw/peer).

For each set and pass: whether the alignments are equal column for column (else the first differing
column), whether the guide trees have the same unrooted topology and the largest branch-length difference
by split, and sum-of-pairs / total-column scores against the true alignment for ours, clustalw's and, with
--peers, mafft --auto and muscle -align run here. With NAME.pP.dist (our percent identities) beside our
output and clustalw's printed ones (peer/NAME.pP.scores), each set gets its first differing stage and the
rule behind it; --stages FILE writes that table.
Usage: clustalw_compare.py OURS_DIR [--peers] [--stages FILE] [--steps STEPS.tsv] [sets...]
--steps: ours was given clustalw's guide trees (SAMETREE=1), so only the profile stage is placed, with the
first differing step and its kind from clustalw_steps.sh's table.
"""
import glob
import os
import subprocess
import sys
import tempfile

import dendropy

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "clustalw")


def read_fasta(path):
    names, rows = [], []
    for line in open(path):
        line = line.strip()
        if not line:
            continue
        if line.startswith(">"):
            names.append(line[1:].split()[0])
            rows.append("")
        else:
            rows[-1] += line.upper()
    return dict(zip(names, rows))


def columns(aln, names):
    # Each column as the tuple of residue indices (None for a gap), rows in the given order.
    pos = {n: 0 for n in names}
    cols = []
    for c in range(len(aln[names[0]])):
        col = []
        for n in names:
            ch = aln[n][c]
            if ch == "-":
                col.append(None)
            else:
                col.append(pos[n])
                pos[n] += 1
        cols.append(tuple(col))
    return cols


def sp_tc(test, true, names):
    def pairs(cols):
        out = set()
        for col in cols:
            idx = [(k, v) for k, v in enumerate(col) if v is not None]
            for a in range(len(idx)):
                for b in range(a + 1, len(idx)):
                    out.add((idx[a], idx[b]))
        return out
    tc, tt = columns(test, names), columns(true, names)
    ref = pairs(tt)
    sp = len(pairs(tc) & ref) / max(1, len(ref))
    full = lambda cols: {c for c in cols if all(v is not None for v in c)}
    truefull = {c for c in tt if sum(v is not None for v in c) > 1}
    tcs = len(set(tc) & truefull) / max(1, len(truefull))
    return sp, tcs


def tree_compare(a_path, b_path):
    """Same unrooted topology, and the largest difference of leaf-to-leaf path lengths."""
    from dendropy.calculate import treecompare
    tns = dendropy.TaxonNamespace()
    a = dendropy.Tree.get(path=a_path, schema="newick", taxon_namespace=tns, rooting="force-unrooted")
    b = dendropy.Tree.get(path=b_path, schema="newick", taxon_namespace=tns, rooting="force-unrooted")
    same = treecompare.symmetric_difference(a, b) == 0
    pa, pb = a.phylogenetic_distance_matrix(), b.phylogenetic_distance_matrix()
    taxa = list(tns)
    diff = max(abs(pa.patristic_distance(x, y) - pb.patristic_distance(bx, by))
               for i, x in enumerate(taxa) for y in taxa[i + 1:]
               for bx, by in [(x, y)])
    return same, diff


# Path lengths of the stored guide trees carry five decimals; a sum over a path may be off by some of them.
TREE_DIGITS = 5e-5

RULES = {
    "pairwise dna": "transitions weighted in the pairwise DNA matrix (trunc(T x S[A][A])), as our rules have it; "
                    "clustalw's printed identities are those of the unweighted matrix on every DNA set",
    "pairwise prot": "pairs whose identity differs from clustalw's printed one (none in the stored runs); "
                     "not explained",
    "guide tree": "neighbour joining of distances equal to clustalw's printed digits",
    "tree lengths": "distances that differ below clustalw's printed digits (same topology)",
    "profile": "a profile step: position-specific gap penalties or the profile recurrences",
    # Kinds of a first differing step (clustalw_steps.sh), ours given clustalw's guide tree.
    "step cost": "clustalw's path scores lower under our costs and weights: in most DNA sets the weights' "
                 "scale (our rules: trunc(raw x 100 / total); normalised to 1,000 in a trial, 14 of the 19 DNA "
                 "such sets follow clustalw, see bench/README.md); in the others not found",
    "step cost prot": "clustalw's path scores lower under our costs and weights: clustalw raises the gap "
                      "openings of d columns after a gap block (the d-th x 2; our rules: d - 1, the d-th "
                      "unchanged; bench/clustalw_gap_marks.sh) and, as in DNA, scales the weights otherwise; "
                      "first differing step in trials (bench/README.md), marks to d / weights to 1,000 / both: ",
    "step cost prot unmoved": "clustalw's path scores lower under our costs and weights; neither trial of the "
                              "other protein sets (after-block marks to d, weights to 1,000; bench/README.md) "
                              "moves this step: not found",
    "step cost prot written": "clustalw's written path is not the path of its printed score: it prints our "
                              "split score while its path scores lower, and cutting the rows at their far "
                              "ends gives our path (bench/clustalw_trim_probe.sh, peer/TRIM-PROBE.tsv)",
    "step tie": "both paths score alike under our costs; the split's tie rules take the other one",
    "step short": "the base cases cost a run by the other profile's extension where it ends, as our rules "
                  "write it, so our path scores below the split's score; clustalw's path reaches it",
    "step gonnet": "the profile stage's Gonnet 80, 120, 160 and 350 are stood in by Gonnet 250 (no published "
                   "source in Debian), so every step's matrix differs",
}


# Protein pass 2 with clustalw's trees: the first differing step in the trials of bench/README.md (after-block
# marks to d, weights to 1,000, both; None: the alignment is equal).
PROT_P2_TRIALS = {
    "prot01": (7, 30, 30), "prot03": (36, 28, 36), "prot04": (12, 26, 33), "prot05": (4, 24, 24),
    "prot06": (20, 16, 33), "prot07": (12, 17, 17), "prot09": (13, 5, 20), "prot10": (10, 10, 10),
    "prot11": (11, 6, None), "prot12": (6, 12, 12), "prot13": (10, 5, 17), "prot14": (9, 34, 34),
    "prot15": (14, 24, 31), "prot16": (7, 7, 7), "prot17": (26, 26, 26), "prot18": (7, 22, 22),
    "prot19": (13, 24, 24), "prot21": (8, 8, 8), "prot22": (14, 16, 20), "prot23": (11, 11, None),
    "prot24": (20, 10, 20), "prot26": (None, 16, None), "prot29": (14, 14, 24), "prot30": (11, 13, None),
}


# Sets whose first differing step bench/clustalw_trim_probe.sh found to be clustalw's written path (its
# printed score ours, its path lower; our path with the rows cut at their far ends).
WRITTEN_PATH = {"prot21"}


def read_steps(path):
    """First differing step per set.pass from clustalw_steps.sh's table: (step text, kind, scores)."""
    out = {}
    for line in open(path):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        if len(f) >= 6 and f[3] != "none":
            out[f[0]] = (f[3], f[4], f[5])
    return out


def pairwise_differs(ours_dir, stem):
    """Pairs whose identity clustalw prints (truncated to an integer) differently from ours, or None."""
    dist, scores = os.path.join(ours_dir, stem + ".dist"), os.path.join(ours_dir, stem + ".scores")
    if not os.path.exists(scores):
        scores = os.path.join(DATA, "peer", stem + ".scores")
    if not (os.path.exists(dist) and os.path.exists(scores)):
        return None
    mine = {}
    for line in open(dist):
        i, j, p = line.split()
        mine[(int(i), int(j))] = float(p)
    bad = []
    for line in open(scores):
        i, j, c = (int(v) for v in line.split())
        p = mine.get((i, j))
        if p is None or int(p + 1e-9) != c:
            bad.append((i, j, c, p))
    return bad


def main():
    ours = sys.argv[1]
    peers = "--peers" in sys.argv
    args = sys.argv[2:]
    stages_file = None
    if "--stages" in args:
        k = args.index("--stages")
        stages_file = args[k + 1]
        del args[k:k + 2]
    steps = None
    if "--steps" in args:
        k = args.index("--steps")
        steps = read_steps(args[k + 1])
        del args[k:k + 2]
    only = [a for a in args if not a.startswith("--")]
    table = []
    sets = sorted(os.path.basename(p)[:-3] for p in glob.glob(os.path.join(DATA, "sets", "*.fa"))
                  if not p.endswith(".true.fa"))
    if only:
        sets = [s for s in sets if s in only]
    equal = {1: 0, 2: 0}
    topo = {1: 0, 2: 0}
    total = {1: 0, 2: 0}
    for name in sets:
        true = read_fasta(os.path.join(DATA, "sets", name + ".true.fa"))
        names = list(true)
        extra = {}
        if peers:
            src = os.path.join(DATA, "sets", name + ".fa")
            with tempfile.TemporaryDirectory() as tmp:
                m = subprocess.run(["mafft", "--auto", "--quiet", src], capture_output=True, text=True).stdout
                open(os.path.join(tmp, "m.fa"), "w").write(m)
                extra["mafft"] = read_fasta(os.path.join(tmp, "m.fa"))
                subprocess.run(["muscle", "-align", src, "-output", os.path.join(tmp, "u.fa")],
                               capture_output=True)
                extra["muscle"] = read_fasta(os.path.join(tmp, "u.fa"))
        for p in (1, 2):
            mine_path = os.path.join(ours, "%s.p%d.fa" % (name, p))
            if not os.path.exists(mine_path):
                continue
            total[p] += 1
            mine = read_fasta(mine_path)
            peer = read_fasta(os.path.join(DATA, "peer", "%s.p%d.fa" % (name, p)))
            same = all(mine.get(n) == peer.get(n) for n in names)
            first = ""
            if not same:
                cm, cp = columns(mine, names), columns(peer, names)
                k = next((i for i in range(min(len(cm), len(cp))) if cm[i] != cp[i]), min(len(cm), len(cp)))
                first = " first differing column %d" % (k + 1)
            tsame, tdiff = tree_compare(os.path.join(ours, "%s.p%d.nwk" % (name, p)),
                                        os.path.join(DATA, "peer", "%s.p%d.dnd" % (name, p)))
            equal[p] += same
            topo[p] += tsame
            s_m, t_m = sp_tc(mine, true, names)
            s_c, t_c = sp_tc(peer, true, names)
            line = "%s.p%d n=%d aln %s%s tree %s max path diff %.5f SP/TC ours %.3f/%.3f clustalw %.3f/%.3f" % (
                name, p, len(names), "equal" if same else "differs", first, "same" if tsame else "differs",
                tdiff, s_m, t_m, s_c, t_c)
            bad = pairwise_differs(ours, "%s.p%d" % (name, p))
            if steps is not None:
                bad = None
                stage, rule = "none", ""
                if not same:
                    step = steps.get("%s.p%d" % (name, p))
                    kind = "gonnet" if name.startswith("prot") and p == 1 else step[1] if step else ""
                    stage = "profile" + first + (", step %s" % step[0] if step else "")
                    rule = RULES.get("step " + kind, RULES["profile"])
                    if kind == "cost" and p == 2 and name in PROT_P2_TRIALS:
                        trials = PROT_P2_TRIALS[name]
                        if all(t == int(step[0].split()[0]) for t in trials):
                            rule = RULES["step cost prot written" if name in WRITTEN_PATH else
                                         "step cost prot unmoved"]
                        else:
                            rule = RULES["step cost prot"] + " / ".join(
                                "equal" if t is None else str(t) for t in trials)
                    if step and kind in ("cost", "short"):
                        split, mine_s, peer_s = step[2].split(" / ")
                        rule += " (split %s, our path %s, clustalw's %s)" % (split, mine_s, peer_s)
                within = abs(s_m - s_c) <= 0.02 and abs(t_m - t_c) <= 0.02
                line += " first stage %s" % stage
                table.append("%s.p%d\t%d\t%s\t%s\t%s\t%s\t%s" % (
                    name, p, len(names), "equal" if same else "differs", stage, "yes" if within else "no",
                    "%.3f/%.3f vs %.3f/%.3f" % (s_m, t_m, s_c, t_c), rule))
            if bad is not None:
                kind = "dna" if name.startswith("dna") else "prot"
                tree_equal = tsame and tdiff <= TREE_DIGITS
                if bad:
                    stage, rule = "pairwise (%d of %d pairs)" % (len(bad), len(names) * (len(names) - 1) // 2), \
                        RULES["pairwise " + kind]
                elif not tsame:
                    stage, rule = "guide tree", RULES["guide tree"]
                elif not tree_equal:
                    stage, rule = "guide tree lengths", RULES["tree lengths"]
                elif not same:
                    stage, rule = "profile" + first, RULES["profile"]
                else:
                    stage, rule = "none", ""
                within = abs(s_m - s_c) <= 0.02 and abs(t_m - t_c) <= 0.02
                line += " first stage %s" % stage
                table.append("%s.p%d\t%d\t%s\t%s\t%s\t%s\t%s" % (
                    name, p, len(names), "equal" if same else "differs", stage, "yes" if within else "no",
                    "%.3f/%.3f vs %.3f/%.3f" % (s_m, t_m, s_c, t_c), rule))
            if peers and p == 1:
                for k, v in extra.items():
                    s, t = sp_tc(v, true, names)
                    line += " %s %.3f/%.3f" % (k, s, t)
            print(line, flush=True)
    if stages_file:
        with open(stages_file, "w") as f:
            f.write("# set.pass\trows\talignment\tfirst differing stage\tSP/TC within 0.02 of clustalw\t"
                    "SP/TC ours vs clustalw\trule\n")
            f.write("\n".join(table) + "\n")
    for p in (1, 2):
        print("pass %d: alignments equal %d/%d, tree topologies equal %d/%d" % (p, equal[p], total[p], topo[p],
                                                                               total[p]))


if __name__ == "__main__":
    main()
