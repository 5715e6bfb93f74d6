#!/usr/bin/python3
"""Seeded gene and species trees with their duplication events from ete3 (species overlap and
reconciliation) and a brute force over every rooting of each gene tree.

Run: /usr/bin/python3 tests/data/genedups/make_fixture.py > tests/data/genedups/ete3_events.json
Leaf names are "g<i>_<species>"; in odd cases the gene side writes species in upper case while the species
tree uses lower case (ete3 is given lower-cased species on both sides)."""
import json
import random
import sys

from ete3 import PhyloTree, Tree

SIZES = [(20, 5), (24, 8), (30, 30), (40, 6), (55, 12), (60, 25), (80, 10), (100, 30), (120, 15),
         (150, 20), (180, 28), (200, 30)]


def species_of(name):
    return name.split("_", 1)[1].lower()


def cluster(node):
    return sorted(node.get_leaf_names())


def dup_clusters(tree):
    dups = []
    for ev in tree.get_descendant_evol_events():
        if ev.etype == "D":
            dups.append(sorted(set(ev.in_seqs) | set(ev.out_seqs)))
    return sorted(dups)


def recon_clusters(tree, sptree):
    dups, specs = [], []
    _, events = tree.reconcile(sptree)
    for ev in events:
        (dups if ev.etype == "D" else specs).append(sorted(set(ev.in_seqs) | set(ev.out_seqs)))
    return sorted(dups), sorted(specs)


def side(tree, node, ref):
    names = set(node.get_leaf_names())
    if ref in names:
        names = set(tree.get_leaf_names()) - names
    return sorted(names)


def brute_force(newick, sptree):
    tree = PhyloTree(newick, sp_naming_function=species_of)
    ref = sorted(tree.get_leaf_names())[0]
    nodes = [n for n in tree.traverse("preorder") if not n.is_root()]
    seen = {}
    for node in nodes:
        tree.set_outgroup(node)
        key = tuple(side(tree, node, ref))
        if key in seen:
            continue
        overlap = sum(1 for ev in tree.get_descendant_evol_events() if ev.etype == "D")
        recon = None
        if sptree is not None:
            _, events = tree.reconcile(sptree)
            recon = sum(1 for ev in events if ev.etype == "D")
        seen[key] = (overlap, recon)
    out = {}
    for idx, label in ((0, "overlap"), (1, "recon")):
        if sptree is None and idx == 1:
            continue
        best = min(v[idx] for v in seen.values())
        out["unrooted_%s_min" % label] = best
        out["unrooted_%s_best" % label] = sorted(list(k) for k, v in seen.items() if v[idx] == best)
    out["rootings"] = len(seen)
    return out


def main():
    rng = random.Random(7101)
    random.seed(7101)
    cases = []
    for case, (n, s) in enumerate(SIZES):
        species = ["sp%d" % i for i in range(s)]
        sptree = Tree()
        sptree.populate(s, names_library=list(species), random_branches=False)
        gene = Tree()
        names = []
        for i in range(n):
            sp = species[rng.randrange(s)] if i >= s // 2 else species[i]
            names.append("g%d_%s" % (i, sp.upper() if case % 2 else sp))
        gene.populate(n, names_library=list(names), random_branches=False)
        newick = gene.write(format=9)
        sp_newick = sptree.write(format=9)
        ptree = PhyloTree(newick, sp_naming_function=species_of)
        item = {"gene": newick, "species_tree": sp_newick,
                "overlap_dups": dup_clusters(ptree)}
        sp_for_recon = PhyloTree(sp_newick, sp_naming_function=lambda x: x.lower())
        item["recon_dups"], item["recon_specs"] = recon_clusters(
            PhyloTree(newick, sp_naming_function=species_of), sp_for_recon)
        item.update(brute_force(newick, sp_for_recon if n <= 40 else None))
        cases.append(item)
        print("case", case, n, s, item["rootings"], file=sys.stderr)
    json.dump({"command": "/usr/bin/python3 tests/data/genedups/make_fixture.py", "ete3": "3.1.2",
               "cases": cases}, sys.stdout, separators=(",", ":"))
    print()


if __name__ == "__main__":
    main()
