# Eight related DNA sequences grown from one random root with substitutions and indels (seed 20261215).
import random

rng = random.Random(20261215)
root = [rng.choice("ACGT") for _ in range(240)]


def mutate(seq, subs, indels):
    s = list(seq)
    for _ in range(subs):
        s[rng.randrange(len(s))] = rng.choice("ACGT")
    for _ in range(indels):
        p = rng.randrange(len(s) - 6)
        if rng.random() < 0.5:
            del s[p:p + rng.randint(1, 4)]
        else:
            s[p:p] = [rng.choice("ACGT") for _ in range(rng.randint(1, 4))]
    return s


left, right = mutate(root, 12, 2), mutate(root, 12, 2)
names = ["Hsap_A1", "Ptro_A2", "Ggor_A3", "Pabe_A4", "Mmul_B1", "Cjac_B2", "Mmus_C1", "Rnor_C2"]
for i, name in enumerate(names):
    seq = mutate(left if i < 4 else right, 10, 1)
    print(">" + name)
    text = "".join(seq)
    for k in range(0, len(text), 70):
        print(text[k:k + 70])
