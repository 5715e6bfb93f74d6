#!/usr/bin/env python3
"""Header lines of seeded alignments, computed site by site in plain Python as a check of the grid's
row-by-row computation. The alignments come from a small generator that the test repeats in C++:
x <- x * 6364136223846793005 + 1442695040888963407 (mod 2^64), value = x >> 33.
Run: python3 tests/data/alignment/make_site_headers.py > tests/data/alignment/site_headers.txt
Each output line is "<set> <style> <header>", with the character of code 0 written as "_"."""

MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.x = seed & MASK

    def next(self, n):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.x >> 33) % n


DNA_ALPHABET = "ACGTACGTACGTACGTacgtuU-----RYSWKMBDHVNrykn?X"
PROTEIN_ALPHABET = "ACDEFGHIKLMNPQRSTVWYacdefghiklmnpqrstvwy-----XBZ*?"


def make_rows(seed, rows, sites, alphabet):
    g = Lcg(seed)
    base = [alphabet[g.next(len(alphabet))] for _ in range(sites)]
    out = []
    for _ in range(rows):
        # Most rows copy the base with changes, so that some sites stay conserved; some rows are shorter.
        length = sites if g.next(4) else sites - g.next(sites // 3 + 1)
        row = []
        for c in range(length):
            row.append(base[c] if g.next(300) else alphabet[g.next(len(alphabet))])
        out.append("".join(row))
    return out


NUC_BITS = {'A': 1, 'T': 2, 'U': 2, 'C': 4, 'G': 8, 'R': 9, 'Y': 6, 'S': 12, 'W': 3, 'K': 10, 'M': 5,
            'B': 14, 'V': 13, 'D': 11, 'H': 7, 'N': 15, '-': 16}
NUC_LETTER = {0: 'N', 1: 'A', 2: 'T', 3: 'W', 4: 'C', 5: 'M', 6: 'Y', 7: 'H', 8: 'G', 9: 'R', 10: 'K',
              11: 'D', 12: 'S', 13: 'V', 14: 'B', 15: 'N', 16: '-'}
PROTEINS = "ACDEFGHIKLMNPQRSTVWY"
WEIGHTS = {'A': {'A': 4}, 'T': {'T': 4}, 'U': {'T': 4}, 'C': {'C': 4}, 'G': {'G': 4}, '-': {'-': 4},
           'R': {'A': 2, 'G': 2}, 'Y': {'T': 2, 'C': 2}, 'S': {'C': 2, 'G': 2}, 'W': {'A': 2, 'T': 2},
           'K': {'T': 2, 'G': 2}, 'M': {'A': 2, 'C': 2}, 'B': {'T': 1, 'C': 1, 'G': 1},
           'V': {'A': 1, 'C': 1, 'G': 1}, 'D': {'A': 1, 'T': 1, 'G': 1}, 'H': {'A': 1, 'T': 1, 'C': 1}}


def column(rows, c):
    return [r[c - 1].upper() for r in rows if len(r) >= c]


def conserved(rows, length):
    out = []
    for c in range(1, length + 1):
        if len(rows) == 1:
            out.append('*')
            continue
        first = rows[0]
        ok = True
        for p in rows[1:]:
            if len(first) >= c and len(p) >= c and first[c - 1].upper() != p[c - 1].upper():
                ok = False
                break
        out.append('*' if ok else '_')
    return "".join(out)


def strict(rows, length, dna):
    out = []
    for c in range(1, length + 1):
        col = column(rows, c)
        if dna:
            u = 0
            for ch in col:
                u |= NUC_BITS.get(ch, 0)
            out.append(NUC_LETTER.get(u, 'N'))
        else:
            present = set(ch for ch in col if ch in PROTEINS or ch == '-')
            out.append(present.pop() if len(present) == 1 else 'X')
    return "".join(out)


def majority(rows, length, dna):
    out = []
    for c in range(1, length + 1):
        col = column(rows, c)
        if dna:
            counts = {k: 0 for k in "ATCG-"}
            for ch in col:
                for k, w in WEIGHTS.get(ch, {}).items():
                    counts[k] += w
            best = max(counts.values())
            chosen = 0
            bit = {'A': 1, 'T': 2, 'C': 4, 'G': 8, '-': 16}
            # The gap wins only alone; among the bases every one at the best count joins.
            if counts['-'] > max(counts[k] for k in "ATCG"):
                chosen = 16
            else:
                for k in "ATCG":
                    if counts[k] == best:
                        chosen |= bit[k]
            out.append(NUC_LETTER.get(chosen, 'N'))
        else:
            counts = {k: 0 for k in PROTEINS + "-"}
            for ch in col:
                if ch in counts:
                    counts[ch] += 1
            best = max(counts.values())
            winners = [k for k, v in counts.items() if v == best]
            out.append(winners[0] if len(winners) == 1 and best > 0 else 'X')
    return "".join(out)


def main():
    sets = [("dna", make_rows(20261216, 200, 5000, DNA_ALPHABET), True),
            ("protein", make_rows(777, 60, 1200, PROTEIN_ALPHABET), False)]
    for name, rows, dna in sets:
        length = max(len(r) for r in rows) + 1
        print(name, "conserved", conserved(rows, length))
        print(name, "strict", strict(rows, length, dna))
        print(name, "majority", majority(rows, length, dna))


if __name__ == "__main__":
    main()
