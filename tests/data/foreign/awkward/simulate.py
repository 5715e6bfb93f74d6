# Eleven related DNA sequences grown from one random root with substitutions and indels (seed 20260331),
# under taxon names that other programs find awkward: quotes, blanks, underscores, accented letters,
# brackets, commas, names longer than 30 characters that share their first 30, names that differ only
# after column 10.
import random

rng = random.Random(20260331)
root = [rng.choice("ACGT") for _ in range(180)]

NAMES = [
    "O'Brien's_seq",
    'Quote"d"_name',
    "Homo sapiens A",
    "under_score__x",
    "Caf\u00e9_Z\u00fcrich",
    "brack[et]_(paren)",
    "comma,sep",
    "Longname_sharing_first_thirty_AAA",
    "Longname_sharing_first_thirty_BBB",
    "TenCharsXXone",
    "TenCharsXXtwo",
]


def mutate(seq, subs, indels):
    s = list(seq)
    for _ in range(subs):
        s[rng.randrange(len(s))] = rng.choice("ACGT")
    for _ in range(indels):
        p = rng.randrange(len(s) - 6)
        if rng.random() < 0.5:
            del s[p:p + rng.randint(1, 3)]
        else:
            s[p:p] = [rng.choice("ACGT") for _ in range(rng.randint(1, 3))]
    return s


left, right = mutate(root, 10, 2), mutate(root, 10, 2)
with open("unaligned.fasta", "w", encoding="utf-8") as out:
    for i, name in enumerate(NAMES):
        text = "".join(mutate(left if i % 2 else right, 8, 1))
        out.write(">" + name + "\n")
        for k in range(0, len(text), 70):
            out.write(text[k:k + 70] + "\n")
