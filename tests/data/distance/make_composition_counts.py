#!/usr/bin/env python3
# Composition distance S/n and disparity index max(0, (S - nd)/n) of every pair of fixture_alignment.fasta,
# counted directly: n sites where neither base is a gap or N (pairwise deletion), nd of them differing,
# S = 1/2 * sum over A, T, C, G of (count in one - count in the other)^2.
# Run from this folder:  python3 make_composition_counts.py > composition_counts.txt
names, seqs = [], []
for line in open("fixture_alignment.fasta"):
    line = line.strip()
    if line.startswith(">"):
        names.append(line[1:])
        seqs.append("")
    elif line:
        seqs[-1] += line.upper().replace("U", "T")

print("# i j composition_distance disparity_index (0-based taxa, i > j)")
for i in range(len(seqs)):
    for j in range(i):
        a, b = seqs[i], seqs[j]
        common = [(x, y) for x, y in zip(a, b) if x in "ATCG" and y in "ATCG"]
        n = len(common)
        nd = sum(1 for x, y in common if x != y)
        s = 0.5 * sum(
            (sum(1 for x, _ in common if x == k) - sum(1 for _, y in common if y == k)) ** 2 for k in "ATCG")
        comp = s / n if nd > 0 else 0.0
        disp = max(0.0, (s - nd) / n) if nd > 0 else 0.0
        print(f"{i} {j} {comp:.15g} {disp:.15g}")
