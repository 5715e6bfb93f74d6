#!/usr/bin/python3
"""A second, independent RizIvoz computation in plain Python, and the seeded rate-varying trees it runs on.

Run once: /usr/bin/python3 rizivoz_reference.py > rate_varying.txt
50 trees of 8 to 40 ingroup taxa whose branches evolve at log-normal rates, with some zero-length branches
and sister lineages more than 20-fold apart; the outgroup leaf "OUT" is the root's second child. Each tree
gets two calibrations on the two sides of the ingroup root that no single time factor satisfies.
Output per tree: "tree <newick>"; "cal <clade> <min> <max>" twice; then for the relative run ("rel") and the
anchored run ("anc"): "<run> <clade or leaf name> <height> <rate> <Vh> <minh> <maxh>" per ingroup node, and
"ancfactor <TimeFactor> <TimeFactorLow> <TimeFactorHigh>".
"""
import math

import numpy as np

EPS = 1e-12
Z = 1.96
RATIO = 20.0


class Node:
    def __init__(self, name=None):
        self.name = name
        self.kids = []
        self.anc = None
        self.blen = 0.0
        self.rate = 1.0
        self.height = 0.0
        self.h0 = 0.0
        self.ha0 = 0.0
        self.vb = 0.0
        self.vr = 0.0
        self.Vh = 0.0
        self.vh0 = 0.0
        self.vh1 = 0.0
        self.vh2 = 0.0
        self.minh = 0.0
        self.maxh = 0.0
        self.marked = False
        self.calibrated = False
        self.cmin = 0.0  # constraint times
        self.cmax = 0.0

    leaf = property(lambda self: not self.kids)
    a = property(lambda self: self.kids[0])
    b = property(lambda self: self.kids[1])

    def sibling(self):
        p = self.anc
        return p.b if p.a is self else p.a

    def nodes(self):
        yield self
        for k in self.kids:
            yield from k.nodes()

    def post(self):
        for k in self.kids:
            yield from k.post()
        yield self

    def clade(self):
        return ",".join(sorted(n.name for n in self.nodes() if n.leaf))


def parse(text):
    pos = 0

    def sub():
        nonlocal pos
        if text[pos] == "(":
            pos += 1
            node = Node()
            while True:
                child = sub()
                child.anc = node
                node.kids.append(child)
                if text[pos] == ",":
                    pos += 1
                    continue
                pos += 1  # ")"
                break
        else:
            start = pos
            while text[pos] not in ":,)":
                pos += 1
            node = Node(text[start:pos])
        if text[pos] == ":":
            pos += 1
            start = pos
            while text[pos] not in ",);":
                pos += 1
            node.blen = max(0.0, float(text[start:pos]))
        return node

    return sub()


def stretch(q, x):
    s = q.anc.height - x - q.h0
    if s < EPS:
        return
    x = x * (q.height - q.h0) / s
    q.height += x
    if q.blen < EPS:
        q.rate = q.anc.rate
    else:
        span = q.anc.height - q.height
        q.rate = 0.0 if span < EPS else q.blen / span
    if not q.leaf:
        stretch(q.a, x)
        stretch(q.b, x)


def relative_heights(p):
    for k in p.kids:
        if not k.leaf:
            relative_heights(k)
        else:
            k.height = k.h0
    A, B = p.a, p.b
    dA = A.height + A.blen - A.h0
    dB = B.height + B.blen - B.h0
    if dA <= EPS and dB <= EPS:
        H = max(A.h0, B.h0)
    elif dA <= EPS:
        H = max(B.h0 + dB / 2, A.h0)
    elif dB <= EPS:
        H = max(B.h0, A.h0 + dA / 2)
    else:
        hi, lo = max(A.h0, B.h0), min(A.h0, B.h0)
        D = hi - lo
        H = hi + (math.sqrt(4 * dA * dB + D * D) - D) / 2
        r = math.sqrt(RATIO)
        if A.h0 + dA < B.h0 + dB and dB / (H - B.h0) > r:
            H = B.h0 + dB / r
        elif A.h0 + dA > B.h0 + dB and dA / (H - A.h0) > r:
            H = A.h0 + dA / r
    p.height = H
    stretch(A, H - (A.h0 + dA))
    stretch(B, H - (B.h0 + dB))


def rate_pass(q):
    span = q.anc.height - q.height
    q.rate = q.anc.rate if (q.blen < EPS or span < EPS or q.marked) else q.blen / span
    for k in q.kids:
        rate_pass(k)


def lineage_variances(p):
    def t(c):
        return 0.0 if (c.rate < EPS or c.blen < EPS) else (c.vb + c.vr) / c.rate ** 2
    p.vh1 = p.a.Vh + t(p.a)
    p.vh2 = p.b.Vh + t(p.b)
    p.Vh = (p.vh1 + p.vh2) / 4


def ancestor_shares(q):
    if q.leaf or q.marked or q.height - q.ha0 < EPS:
        return
    P = q.anc
    S = P.height - q.ha0
    T = q.height - q.ha0
    D = S - T
    w = (q.vb + q.vr) / q.rate ** 2
    s = min(1.0, T * T / (S * S))
    rs = q.sibling().rate
    other = P.vh2 if P.a is q else P.vh1
    q.vh0 = s * P.vh0 + s * (other + w * rs / q.rate) / 4
    q.Vh = q.Vh * (rs / q.rate) * (T + 2 * D) ** 2 / (4 * S * S)
    ancestor_shares(q.a)
    ancestor_shares(q.b)


def shrink(q, hp):
    if q.leaf or q.marked or q.anc.height - q.ha0 < EPS:
        return
    a = min(1.0, (hp - q.height) / (hp - q.ha0)) ** 2
    b = min(1.0, (q.height - q.ha0) / (q.anc.height - q.ha0)) ** 2
    other = q.anc.vh2 if q.anc.a is q else q.anc.vh1
    q.vh0 = b * q.anc.vh0 + b * other / 4
    q.Vh *= a
    q.vh1 *= a
    q.vh2 *= a
    shrink(q.a, hp)
    shrink(q.b, hp)


def dispersion(rates):
    n = len(rates)
    if n <= 3:
        m = sum(rates) / n
        return m, (sum(r * r for r in rates) / n - m * m) / (m * m)
    x = sorted(rates)
    q = n // 4
    total = sum(x[q:n - q])
    if q == 1:
        total += 0.75 * (x[q - 1] + x[n - q])
        half = (0.75 * x[n - q - 1] + 0.25 * x[n - q] - 0.75 * x[q - 1] - 0.25 * x[q]) / 2
    elif q == 2:
        total += 0.5 * (x[q - 1] + x[n - q])
        half = (x[n - q - 1] - x[q]) / 4
    else:
        total += 0.25 * (x[q - 1] + x[n - q])
        half = (0.25 * x[n - q - 2] + 0.75 * x[n - q - 1] - 0.75 * x[q] - 0.25 * x[q + 1]) / 2
    sigma = half / 0.6755
    m = total / (n / 2)
    return m, sigma * sigma / (m * m)


def variances(root):
    ing = root.a
    for n in root.nodes():
        if not n.leaf:
            n.marked = False
        n.vr = 0.0
    r = ing.rate
    for n in ing.nodes():
        n.rate /= r
        n.height *= r
    rho = 0.0
    root.vh0 = 0.0
    inner = [n for n in ing.post() if not n.leaf]
    for p in inner:
        lineage_variances(p)
    ancestor_shares(ing)
    for p in inner:
        p.vr = 0.0
        if p.height - p.h0 > EPS:
            h2 = p.height ** 2
            p.a.vr = (p.vh1 + (p.vh0 + p.vh2) / 4) / h2
            p.b.vr = (p.vh2 + (p.vh0 + p.vh1) / 4) / h2
    rates, vrs = [], []
    for p in inner:
        if all(k.blen > EPS and k.rate < 10 for k in p.kids):
            rates += [p.a.rate, p.b.rate]
            vrs += [p.a.vr, p.b.vr]
    if rates:
        vbar = sum(vrs) / len(vrs)
        _, c = dispersion(rates)
        if c <= vbar:
            for n in ing.nodes():
                n.vr = 0.0
        else:
            rho = c - vbar
            for n in ing.nodes():
                n.vr = rho * n.blen ** 2
    for p in inner:
        lineage_variances(p)
    ancestor_shares(ing)
    capped = False
    for p in inner:
        if p.calibrated:
            s = p.Vh + p.vh0
            t = ((p.maxh - p.minh) / (2 * Z)) ** 2
            if t < s:
                f = t / s
                p.Vh *= f
                p.vh0 *= f
                p.vh1 *= f
                p.vh2 *= f
                p.marked = True
                capped = True
    if capped:
        for p in inner:
            keep = (p.Vh, p.vh1, p.vh2)
            lineage_variances(p)
            if p.marked:
                p.Vh, p.vh1, p.vh2 = keep
                shrink(p.a, p.height)
                shrink(p.b, p.height)
        ancestor_shares(ing)
    for p in inner:
        if p is not ing:
            p.Vh += p.vh0
    if not ing.marked:
        A, B = ing.a, ing.b
        ing.Vh = (A.Vh + B.Vh + (math.sqrt(A.vb) + math.sqrt(B.vb)) ** 2 + rho * (A.blen + B.blen) ** 2) / 4


def shallow(root, internal):
    for n in root.nodes():
        n.marked = False
    for n in [root] + list(root.b.nodes()):
        n.marked = True
    ing = root.a
    use = [n for n in internal if not n.marked and n is not ing]

    def fit(filtered):
        pts = [(n.height - n.h0, n.height - n.h0 + Z * math.sqrt(n.Vh)) for n in use]
        if filtered:
            pts = [(x, y) for x, y in pts if x * x > EPS]
        cnt = len(pts) or 1
        sx = sum(p[0] for p in pts)
        sy = sum(p[1] for p in pts)
        sxx = sum(p[0] ** 2 for p in pts)
        sxy = sum(p[0] * p[1] for p in pts)
        den = sxx - sx * sx / cnt
        b = 1.0 if abs(float(np.float32(den))) <= EPS else (sxy - sx * sy / cnt) / den
        return sy / cnt - b * sx / cnt, b

    a, b = fit(True)
    x0 = ing.height - ing.h0
    for n in use:
        x = n.height - n.h0
        if x < x0 and a + b * x < x + Z * math.sqrt(n.Vh):
            x0 = x
    a2, b2 = fit(False)
    for q in use:
        x = q.height - q.h0
        if x >= x0:
            continue
        ms = []
        p = q.anc
        while p is not None:
            xp = p.height - p.h0
            if xp >= x0:
                zs = Z * math.sqrt(p.Vh)
                ms.append((math.sqrt(xp * xp + zs * zs) + zs) / (a2 + b2 * xp))
            if p.calibrated or p is ing:
                break
            p = p.anc
        m = sum(ms) / len(ms) if ms else 1.0
        y = a2 + b2 * x
        if abs(y) <= EPS:
            q.Vh = 0.0
        else:
            u = m * y / 2 - x * x / (2 * m * y)
            v = (u / Z) ** 2
            q.Vh = (math.sqrt(v) + math.sqrt(q.Vh)) ** 2 / 4


def bounds(n):
    a = Z * math.sqrt(n.Vh)
    b = n.height - n.h0
    c = math.sqrt(a * a + b * b)
    return n.h0 + c + a, n.h0 + c - a


def propagate(root):
    for q in root.a.nodes():
        p = q.anc
        if p is root:
            continue
        if p.height < p.maxh + EPS and p.maxh < q.maxh:
            q.maxh = p.maxh
    for q in root.a.post():
        if not q.leaf:
            q.minh = max(q.minh, q.a.minh, q.b.minh)


def relative(root):
    internal = [n for n in root.nodes() if not n.leaf]
    for n in root.nodes():
        n.marked = False
        n.rate = 1.0
    ing = root.a
    relative_heights(ing)
    ing.rate = 1.0
    rate_pass(ing.a)
    rate_pass(ing.b)
    A, B = root.a, root.b
    c = A.blen + B.blen
    e = (A.height + B.height + c) / 2
    if c >= abs(A.height - B.height):
        A.blen, B.blen, root.height = e - A.height, e - B.height, e
    elif A.height > B.height:
        A.blen, B.blen, root.height = 0.0, c, A.height
    else:
        A.blen, B.blen, root.height = c, 0.0, A.height + c
    for n in root.nodes():
        n.calibrated = False
        n.marked = n.leaf
    variances(root)
    shallow(root, internal)
    for n in internal:
        n.maxh, n.minh = bounds(n)
    propagate(root)


def floor_of(c):
    return c.minh if c.calibrated else c.ha0


def cstretch(q, x):
    s = q.anc.height - x - q.ha0
    if abs(x) < EPS or abs(s) < EPS:
        return
    x = x * (q.height - q.ha0) / s
    if q.maxh > EPS and q.height + x > q.maxh:
        x = q.maxh - q.height
    elif q.height > EPS and q.height + x < q.minh:
        x = q.minh - q.height
    if abs(x) < EPS:
        return
    old = q.height
    q.height = old + x
    q.rate = q.rate * old / q.height
    if not q.leaf:
        cstretch(q.a, x)
        cstretch(q.b, x)


def constrained(p):
    for k in p.kids:
        if k.leaf:
            k.rate = 1.0
        else:
            constrained(k)
    A, B = p.a, p.b
    fA, fB = floor_of(A), floor_of(B)

    def lin(c, f):
        return c.height - f if c.rate < EPS else c.height + c.blen / c.rate - f
    LA, LB = lin(A, fA), lin(B, fB)
    if LA > EPS and LB > EPS and max(LA, LB) / min(LA, LB) < RATIO:
        hi, lo = max(fA, fB), min(fA, fB)
        D = hi - lo
        H = hi + (math.sqrt(4 * LA * LB + D * D) - D) / 2
    else:
        if LA > LB:
            H = max(fA + LA / RATIO, fB)
        elif LA < LB:
            H = max(fB + LB / RATIO, fA)
        else:
            H = max(fA + LA / RATIO, fB + LB / RATIO)
        A.marked = True
    old = p.height
    p.height = H
    if abs(H - old) > EPS:
        cstretch(A, H - (LA + fA))
        cstretch(B, H - (LB + fB))
    p.rate = math.sqrt(A.rate * B.rate)
    if p.maxh > EPS and H > p.maxh:
        p.height = p.maxh
    elif p.minh > EPS and H < p.minh:
        p.height = p.minh
    if abs(p.height - H) > EPS:
        dh = p.height - H
        cstretch(A, dh)
        cstretch(B, dh)
        p.rate = p.rate * H / p.height


def factors(internal):
    cal = [n for n in internal if n.calibrated and n.height > EPS]
    lo = max(n.cmin / n.height for n in cal)
    positive = [n.cmax / n.height for n in cal if n.cmax / n.height > EPS]
    hi = min(positive) if positive else 0.0
    if hi < EPS:
        raise ValueError("Invalid divergence time constraints")
    return lo, hi


def check_constraints(root):
    def walk(q):
        if not q.leaf and q.anc is not None and q.cmax < EPS and q.anc.cmax > EPS:
            q.cmax = q.anc.cmax
        for k in q.kids:
            walk(k)
        if not q.leaf:
            q.cmin = max(q.cmin, q.a.cmin, q.b.cmin)
            passed = [k.cmax for k in q.kids if k.blen < EPS and k.cmax > EPS]
            if passed:
                q.cmax = max(max(passed), q.cmin)
    walk(root)
    root.cmax = 0.0
    for n in root.nodes():
        if not n.leaf and n.cmax > EPS and n.cmax < n.cmin:
            raise ValueError("Invalid divergence time constraints")


def anchor(root):
    internal = [n for n in root.nodes() if not n.leaf]
    for n in root.nodes():
        n.calibrated = (not n.leaf) and (n.cmin > EPS or n.cmax > EPS)
    check_constraints(root)
    for n in root.nodes():
        n.minh = n.maxh = 0.0
    lo, hi = factors(internal)
    if hi >= lo:
        tf, tlo, thi = (lo + hi) / 2, lo, hi
    else:
        tf = tlo = thi = hi
    for n in internal:
        n.minh, n.maxh = n.cmin / tf, n.cmax / tf
    if hi < lo:
        ing = root.a
        for n in ing.post():
            n.ha0 = n.h0 if n.leaf else max(floor_of(n.a), floor_of(n.b))
        constrained(ing)
        rate_pass(ing.a)
        rate_pass(ing.b)
        ing.rate = math.sqrt(ing.a.rate * ing.b.rate)
        r = ing.rate
        if abs(r) > EPS:
            for n in ing.nodes():
                n.rate /= r
                n.height *= r
                n.maxh *= r
                n.minh *= r
                n.h0 *= r
                n.ha0 *= r
        if root.height < ing.height:
            root.height = ing.height + ing.blen / ing.rate
        lo, hi = factors(internal)
        tf, tlo, thi = (lo + hi) / 2, lo, hi
        for n in internal:
            n.minh, n.maxh = n.cmin / tf, n.cmax / tf
    variances(root)
    shallow(root, internal)
    for n in root.nodes():
        if n.leaf:
            n.maxh = n.minh = n.height
            continue
        upper, lower = bounds(n)
        if n.calibrated:
            n.maxh = min(upper, n.maxh) if n.maxh > EPS else upper
            n.minh = max(lower, n.minh)
        else:
            n.maxh, n.minh = upper, lower
    propagate(root)
    return tf, tlo, thi


def simulate(rng, n):
    pool = [("t%d" % (i + 1), 0.0) for i in range(n)]
    k = 0
    while len(pool) > 1:
        i, j = sorted(rng.choice(len(pool), 2, replace=False))
        (a, ta), (b, tb) = pool[i], pool[j]
        t = max(ta, tb) + rng.exponential(0.05)
        la = rng.lognormal(0, 0.6) * (t - ta)
        lb = rng.lognormal(0, 0.6) * (t - tb)
        u = rng.random()
        if u < 0.1:
            la = 0.0
        elif u < 0.2:
            lb *= 30  # sisters far more than 20-fold apart
        k += 1
        pool = [p for m, p in enumerate(pool) if m not in (i, j)] + [("(%s:%.17g,%s:%.17g)" % (a, la, b, lb), t)]
    text, t = pool[0]
    return "(%s:0.02,OUT:%.17g);" % (text, t + 0.05)


def dump(tag, root):
    for n in root.a.nodes():
        key = n.name if n.leaf else n.clade()
        print(tag, key, "%.17g %.17g %.17g %.17g %.17g" % (n.height, n.rate, n.Vh, n.minh, n.maxh))


rng = np.random.default_rng(7650)
made = 0
while made < 50:
    text = simulate(rng, int(rng.integers(8, 41)))
    root = parse(text)
    # The root's branches: lengths to the second child, as the computer merges them.
    root.b.blen += root.a.blen
    root.a.blen = 0.0
    ing = root.a
    sides = [k for k in ing.kids if not k.leaf]
    if len(sides) < 2:
        continue
    relative(root)
    c1, c2 = sides
    # Factors [10, 12] and [15, 20]: no single factor fits both.
    c1.cmin, c1.cmax = 10 * c1.height, 12 * c1.height
    c2.cmin, c2.cmax = 15 * c2.height, 20 * c2.height
    print("tree", text)
    print("cal", c1.clade(), "%.17g %.17g" % (c1.cmin, c1.cmax))
    print("cal", c2.clade(), "%.17g %.17g" % (c2.cmin, c2.cmax))
    dump("rel", root)
    tf, tlo, thi = anchor(root)
    dump("anc", root)
    print("ancfactor %.17g %.17g %.17g" % (tf, tlo, thi))
    made += 1
