#!/usr/bin/python3
# Maximum composite likelihood Tamura-Nei distances of adh_mcl.fasta (the 11 x 540 simulated alignment of
# resources/Private/Examples/Drosophila_Adh.kst, written out here) fitted directly with scipy: one
# composition (the mean of the sequences' base frequencies), two rate ratios shared by all pairs and one
# branch parameter per pair, maximising the sum over pairs of the class proportions times their log
# probabilities. Then 500 bootstrap replicates (sites drawn with replacement, seed 20261220), the same fit on
# each, and the variance of each pair's replicate distances.
# Run from this folder (about five minutes):  /usr/bin/python3 make_adh_mcl.py > adh_mcl_peer.txt
import numpy as np
from scipy.optimize import minimize

REPS, SEED = 500, 20261220


def write_fasta():
    seqs, order = {}, []
    for line in open("../../../resources/Private/Examples/Drosophila_Adh.kst"):
        if line.startswith("#D"):
            name, text = line.split()[:2]
            name = name[1:].split("_{")[0]
            if name not in seqs:
                seqs[name] = ""
                order.append(name)
            seqs[name] += text
    with open("adh_mcl.fasta", "w") as f:
        for n in order:
            f.write(">" + n + "\n" + seqs[n] + "\n")
    return np.array([["ATCG".index(c) for c in seqs[n]] for n in order])


A, T, C, G = 0, 1, 2, 3


def fit(X, w):
    n, L = X.shape
    W = w.sum()
    gA, gT, gC, gG = np.array([[(w * (X[i] == b)).sum() / W for b in range(4)] for i in range(n)]).mean(0)
    gR, gY = gA + gG, gT + gC
    pairs = [(i, j) for i in range(1, n) for j in range(i)]
    obs = []
    for i, j in pairs:
        a, b = X[i], X[j]
        ag = ((a == A) & (b == G)) | ((a == G) & (b == A))
        tc = ((a == T) & (b == C)) | ((a == C) & (b == T))
        tv = ((a == A) | (a == G)) != ((b == A) | (b == G))
        p1, p2, q = (w * ag).sum() / W, (w * tc).sum() / W, (w * tv).sum() / W
        obs.append((p1, p2, q, 1 - p1 - p2 - q))
    obs = np.array(obs)

    def nll(x):
        k1, k2 = np.exp(x[:2])
        b = np.exp(x[2:])
        e2 = np.exp(-2 * b)
        P1 = 2 * gA * gG / gR * (gR + gY * e2 - np.exp(-2 * (k1 * gR + gY) * b))
        P2 = 2 * gT * gC / gY * (gY + gR * e2 - np.exp(-2 * (k2 * gY + gR) * b))
        Q = 2 * gR * gY * (1 - e2)
        P = np.clip(np.array([P1, P2, Q, 1 - P1 - P2 - Q]).T, 1e-300, None)
        return -(obs * np.log(P)).sum()

    d0 = np.maximum(obs[:, :3].sum(1), 1e-6)
    x0 = np.concatenate([[np.log(2.0), np.log(2.0)], np.log(d0 / (8 * gA * gG + 8 * gT * gC + 4 * gR * gY))])
    r = minimize(nll, x0, method="L-BFGS-B", options={"maxiter": 20000, "maxfun": 10**6, "ftol": 1e-15,
                                                       "gtol": 1e-10})
    k1, k2 = np.exp(r.x[:2])
    d = (4 * gA * gG * k1 + 4 * gT * gC * k2 + 4 * gR * gY) * np.exp(r.x[2:])
    return pairs, d, k1, k2, -r.fun


X = write_fasta()
n, L = X.shape
pairs, d, k1, k2, lnL = fit(X, np.ones(L))
rng = np.random.default_rng(SEED)
reps = np.array([fit(X, np.bincount(rng.integers(0, L, L), minlength=L).astype(float))[1] for _ in range(REPS)])
var = reps.var(0, ddof=1)
print(f"# scipy {__import__('scipy').__version__}, numpy {np.__version__}; {REPS} replicates, seed {SEED}")
print(f"K1 {k1:.10g}")
print(f"K2 {k2:.10g}")
print(f"lnL {lnL:.12g}")
print("# i j distance bootstrap_variance (0-based taxa, i > j)")
for (i, j), dist, v in zip(pairs, d, var):
    print(f"{i} {j} {dist:.10g} {v:.10g}")
