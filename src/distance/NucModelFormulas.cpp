/*
 * Turns the 4x4 table of state pairs of two sequences into a distance, with a variance where the
 * formula has one. The substitution models follow one route: settle pairs without differences,
 * derive proportions and base frequencies from the table, reject logarithm or power arguments too
 * close to zero, then let Done or Pick build the result and turn a non-finite distance into a
 * failure. Tajima-Nei, Kimura, Tamura and Tamura-Nei functions without Hetero in their names
 * expect a table from FoldPairTable; the Hetero ones, LogDet and the two-state distances expect
 * the ordered table. No function keeps state between calls.
 */
#include "distance/NucModelFormulas.h"

#include <cmath>
#include <limits>

#include "distance/SeqDistBase.h"

namespace kest {

namespace {

constexpr int A = NucStateA, T = NucStateT, C = NucStateC, G = NucStateG;
// Loops that add up frequencies run over this list, while the arrays they fill stay indexed by
// state code. LogDetDist also uses its order for the rows and columns of its matrix.
constexpr int Bases[4] = {A, T, C, G};

const char* const JukesCantorMsg = "Jukes-Cantor distance incalculable.";
const char* const TajimaNeiMsg = "Tajima-Nei distance incalculable.";
const char* const KimuraMsg = "Kimura (1980) distance incalculable.";
const char* const KimuraGammaMsg =
    "Kimura (1980) distance incalculable. Please check your option parameters.";
const char* const TamuraGcMsg = "G+C content is 0% or 100% for a given pair.";
const char* const TamuraMsg = "Tamura-distance incalculable for some pairs.";
const char* const TamuraNeiMsg = "Tamura-Nei distance could not be computed";
const char* const LogDetMsg = "LogDet distance could not be computed";
const char* const RatioMsg =
    "The transition/transversion ratio cannot be computed for a pair without transversions.";
const char* const EmbryoMsg = "Two-state distance incalculable: no compared site holds A or T.";

enum TComp { kD, kS, kV, kR, kBad };

// gdNone and gdAll both mean the whole distance. An unknown component becomes kBad, which Pick and
// PDistance report as an internal error instead of falling back to the whole distance.
TComp CompOf(TDistType c) {
  switch (c) {
    case gdNone:
    case gdAll:
      return kD;
    case gdNucTsOnly:
      return kS;
    case gdNucTvOnly:
      return kV;
    case gdNucRatioTsTv:
      return kR;
    default:
      return kBad;
  }
}

// Distance and Variance keep the InvalidDistValue set by the constructor, so a failed result never
// carries a usable number.
TNucFormulaResult Fail(int code, const char* msg) {
  TNucFormulaResult r;
  r.ErrorCode = code;
  r.ErrorMsg = msg;
  return r;
}

// A value that the formula could not give as a finite number fails with the model's code; a variance that
// is not finite is left out.
TNucFormulaResult Done(double distance, double variance, bool wantVar, int code, const char* msg) {
  // This check catches the divisions that the formulas leave unguarded. A ratio for a pair without
  // transversions, for instance, divides by ln 1 = 0 and arrives here as infinity or NaN.
  if (!std::isfinite(distance)) return Fail(code, msg);
  TNucFormulaResult r;
  r.Distance = distance;
  r.Variance = wantVar && std::isfinite(variance) ? variance : InvalidDistValue;
  return r;
}

TNucFormulaResult Zero(const TNucFormulaInput& in) {
  TNucFormulaResult r;
  r.Distance = 0.0;
  r.Variance = in.WantVariance ? 0.0 : InvalidDistValue;
  return r;
}

// Identical compared sites give 0 for every part but the ratio, which is 0/0.
bool NoDifferences(const TNucFormulaInput& in) {
  // Callers test this before their frequency checks, so an identical pair made of A and T alone
  // gets distance 0 instead of the G+C failure.
  return in.Nd == 0 && CompOf(in.Component) != kR;
}

double Delta(std::initializer_list<double> v) {
  return DeltaVarianceOf(v.begin(), static_cast<int>(v.size()));
}

// P1 is the share of A-G differences, P2 that of T-C differences, P their sum and Q the share of
// the four remaining kinds of difference, all relative to the common sites.
struct TFolded {
  double P, Q, P1, P2;
  double g[4];  // indexed by state code
};

// The table must be folded already: t[A][G] is read as the count of both directions. On an ordered
// table P1, P2 and Q would miss the differences below or above the diagonal.
TFolded FoldedQuantities(const TNucPairTable& t, double L) {
  TFolded f{};
  f.P1 = t.t[A][G] / L;
  f.P2 = t.t[T][C] / L;
  f.P = f.P1 + f.P2;
  f.Q = (t.t[A][T] + t.t[A][C] + t.t[G][T] + t.t[G][C]) / L;
  for (int k : Bases) {
    // An identical site holds the base twice and a difference holds it once, hence the 2 and the
    // division by 2L. With L = 10, 3 A-A sites and 2 sites where A meets another base, the
    // frequency of A is (6 + 2) / 20 = 0.4.
    double sum = 2.0 * t.t[k][k];
    for (int m : Bases)
      if (m != k) sum += t.t[k][m];
    f.g[k] = sum / (2.0 * L);
  }
  return f;
}

struct THetero {
  double x[4], y[4];  // base frequencies of the first and the second sequence, by state code
  double P, Q, P1, P2;
};

// Rows belong to the first sequence and columns to the second, so row sums give x and column sums
// give y. Both directions of each difference are added here, and a folded table would therefore
// double P and Q.
THetero HeteroQuantities(const TNucPairTable& t, double L) {
  THetero h{};
  for (int k : Bases) {
    double row = 0, col = 0;
    for (int m : Bases) {
      row += t.t[k][m];
      col += t.t[m][k];
    }
    h.x[k] = row / L;
    h.y[k] = col / L;
  }
  h.P1 = (t.t[A][G] + t.t[G][A]) / L;
  h.P2 = (t.t[T][C] + t.t[C][T]) / L;
  h.P = h.P1 + h.P2;
  h.Q = (t.t[A][T] + t.t[T][A] + t.t[A][C] + t.t[C][A] + t.t[G][T] + t.t[T][G] + t.t[G][C] + t.t[C][G]) / L;
  return h;
}

// The caller computes all four components, and just the chosen one is tested by Done. A ratio that
// divides by zero thus does no harm when the whole distance was asked for.
TNucFormulaResult Pick(const TNucFormulaInput& in, double d, double vd, double s, double vs, double v,
                       double vv, double r, double vr, int code, const char* msg) {
  switch (CompOf(in.Component)) {
    case kD:
      return Done(d, vd, in.WantVariance, code, msg);
    case kS:
      return Done(s, vs, in.WantVariance, code, msg);
    case kV:
      return Done(v, vv, in.WantVariance, code, msg);
    case kR:
      return Done(r, vr, in.WantVariance, code, msg);
    default:
      return Fail(DistErrInternal, "Unsupported distance component.");
  }
}

// Tamura 3-parameter formulas given c, w1, w2 and the proportions; variances only when wanted.
TNucFormulaResult TamuraCore(const TNucFormulaInput& in, double c, double w1, double w2, double P, double Q,
                             bool gamma, bool ratioIsSOverV, bool withVariance) {
  // Below 0.01 the logarithm or the negative power grows so steeply that small sampling changes
  // dominate the distance, so such a pair fails. Zero and negative arguments are stopped by the
  // same test.
  if (w1 < 0.01 || w2 < 0.01) return Fail(DistErrTamura, TamuraMsg);
  const double L = in.L;
  const bool wv = withVariance && in.WantVariance;
  if (!gamma) {
    const double l1 = std::log(w1), l2 = std::log(w2);
    const double d = -c * l1 - 0.5 * (1 - c) * l2;
    const double s = -c * l1 + 0.5 * c * l2;
    const double v = -0.5 * l2;
    // Both forms are the same ratio: s / v with s = -c l1 + c l2 / 2 and v = -l2 / 2 simplifies to
    // 2c l1 / l2 - c. The flag changes the way of calculation, not the quantity.
    const double r = ratioIsSOverV ? s / v : 2 * c * l1 / l2 - c;
    double vd = 0, vs = 0, vv = 0, vr = 0;
    if (wv) {
      const double c1 = 1 / w1, c2 = 1 / w2;
      // Delta takes a derivative followed by its proportion, for each proportion, and L last. Here
      // w1 = 1 - P/c - Q, so the derivative of d in P is 1/w1, and the one in Q is c/w1 + (1 -
      // c)/w2. This holds for the c and w1 of TamuraUniformOrGamma; the hetero caller asks for no
      // variance.
      vd = Delta({c1, P, c * (c1 - c2) + c2, Q, L});
      vs = Delta({c1, P, c * (c1 - c2), Q, L});
      vv = Q * (1 - Q) / (w2 * w2 * L);
      const double r1 = -2 * c1 / l2;
      vr = Delta({r1, P, c * (r1 + 4 * c2 * l1 / (l2 * l2)), Q, L});
    }
    if (!withVariance) vd = vs = vv = vr = InvalidDistValue;
    return Pick(in, d, vd, s, vs, v, vv, r, vr, DistErrTamura, TamuraMsg);
  }
  const double a = in.GammaPara, ia = in.InvGammaPara;
  const double x1 = std::pow(w1, -ia), x2 = std::pow(w2, -ia);
  // The constants make the sum vanish without change: with x1 = x2 = 1 the bracket is 2c + (1 - c)
  // - c - 1 = 0. The same check holds for s and v below.
  const double d = (a / 2) * (2 * c * x1 + (1 - c) * x2 - c - 1);
  const double s = (a / 2) * (2 * c * x1 - c * x2 - c);
  const double v = (a / 2) * (x2 - 1);
  const double r = ratioIsSOverV ? s / v : c * (2 * x1 - x2 - 1) / (x2 - 1);
  double vd = 0, vs = 0, vv = 0, vr = 0;
  if (wv) {
    const double y1 = std::pow(w1, -ia - 1), y2 = std::pow(w2, -ia - 1);
    vd = Delta({y1, P, y2 + c * (y1 - y2), Q, L});
    vs = Delta({y1, P, c * (y1 - y2), Q, L});
    vv = y2 * y2 * Q * (1 - Q) / L;
    const double den = 0.5 * a * (x2 - 1);
    vr = Delta({y1 / den, P, (c * (y1 - y2) - r * y2) / den, Q, L});
  }
  if (!withVariance) vd = vs = vv = vr = InvalidDistValue;
  return Pick(in, d, vd, s, vs, v, vv, r, vr, DistErrTamura, TamuraMsg);
}

// Tamura-Nei with the frequencies and the three w values given; the uniform and gamma variants.
struct TTnParts {
  // k1 weighs the A-G term, k2 the T-C term and k3 the transversion term. TamuraNeiFrequencies
  // fills the frequencies and the k values; its caller must add P1, P2, Q and the w values before
  // TamuraNeiCore runs.
  double gA, gG, gT, gC, gR, gY, k1, k2, k3, w1, w2, w3, P1, P2, Q;
};

TNucFormulaResult TamuraNeiCore(const TNucFormulaInput& in, const TTnParts& p, bool gamma, bool clipRatio,
                                bool withVariance) {
  if (p.w1 < 0.01 || p.w2 < 0.01 || p.w3 < 0.01) return Fail(DistErrTamuraNei, TamuraNeiMsg);
  const double L = in.L;
  const double gRY2 = 2 * p.gR * p.gY;
  const bool wv = withVariance && in.WantVariance;
  double d, s, v, r, vd = 0, vs = 0, vv = 0, vr = 0;
  if (!gamma) {
    const double l1 = std::log(p.w1), l2 = std::log(p.w2), l3 = std::log(p.w3);
    d = -p.k1 * l1 - p.k2 * l2 - p.k3 * l3;
    // The whole distance is s + v, so s takes over the l3 term less the part that v holds. Its
    // weight k3 - gRY2 is negative, which lets s drop slightly below 0: with four equal
    // frequencies, no transitions and Q = 0.1, s = -0.5 ln 0.9 + 0.25 ln 0.8, about -0.003.
    s = -p.k1 * l1 - p.k2 * l2 - (p.k3 - gRY2) * l3;
    v = -gRY2 * l3;
    if (clipRatio) {
      // Clipping affects just the ratio and its variance; s and v themselves are returned
      // unclipped. A slightly negative s gives ratio 0, while a positive s over v = 0 becomes
      // infinite and fails in Done.
      const double sc = s < 0 ? 0.0 : s, vc = v < 0 ? 0.0 : v;
      r = sc == 0 ? 0.0 : sc / vc;
    } else {
      r = s / v;
    }
    if (wv) {
      const double c1 = 1 / p.w1, c2 = 1 / p.w2, c3 = 1 / p.w3;
      const double kq = p.k3 / gRY2;
      const double c4 = c1 * p.k1 / (2 * p.gR) + c2 * p.k2 / (2 * p.gY) + c3 * kq;
      const double qs = c1 * p.k1 / (2 * p.gR) + c2 * p.k2 / (2 * p.gY) + c3 * (kq - 1);
      vd = Delta({c1, p.P1, c2, p.P2, c4, p.Q, L});
      vs = Delta({c1, p.P1, c2, p.P2, qs, p.Q, L});
      vv = c3 * c3 * p.Q * (1 - p.Q) / L;
      const double sc = clipRatio && s < 0 ? 0.0 : s, vc = clipRatio && v < 0 ? 0.0 : v;
      // Quotient rule for r = s / v: the derivative of v in Q is c3, and v does not depend on P1
      // or P2, so those two terms are simply divided by v.
      vr = Delta({c1 / vc, p.P1, c2 / vc, p.P2, (qs - c3 * sc / vc) / vc, p.Q, L});
    }
  } else {
    const double a = in.GammaPara, ia = in.InvGammaPara;
    const double x1 = std::pow(p.w1, -ia), x2 = std::pow(p.w2, -ia), x3 = std::pow(p.w3, -ia);
    // Equals k1 + k2 + k3 because gR + gY = 1, so d is 0 when all three powers are 1. Taking gRY2
    // out of it does the same for s.
    const double e = 2 * (p.gA * p.gG + p.gT * p.gC + p.gR * p.gY);
    d = a * (p.k1 * x1 + p.k2 * x2 + p.k3 * x3 - e);
    s = a * (p.k1 * x1 + p.k2 * x2 + (p.k3 - gRY2) * x3 - (e - gRY2));
    v = gRY2 * a * (x3 - 1);
    r = s / v;
    if (wv) {
      const double y1 = std::pow(p.w1, -ia - 1), y2 = std::pow(p.w2, -ia - 1), y3 = std::pow(p.w3, -ia - 1);
      const double base = y1 * p.k1 / (2 * p.gR) + y2 * p.k2 / (2 * p.gY);
      const double qd = base + y3 * p.k3 / gRY2;
      // Derivative of s in Q: the third term's weight is k3/(2 gR gY) - 1 = -(gA gG/gR² + gT gC/gY²).
      const double qg = base - y3 * (p.gA * p.gG / (p.gR * p.gR) + p.gT * p.gC / (p.gY * p.gY));
      vd = Delta({y1, p.P1, y2, p.P2, qd, p.Q, L});
      vs = Delta({y1, p.P1, y2, p.P2, qg, p.Q, L});
      vv = y3 * y3 * p.Q * (1 - p.Q) / L;
      vr = Delta({y1 / v, p.P1, y2 / v, p.P2, (qg - y3 * s / v) / v, p.Q, L});
    }
  }
  if (!withVariance) vd = vs = vv = vr = InvalidDistValue;
  return Pick(in, d, vd, s, vs, v, vv, r, vr, DistErrTamuraNei, TamuraNeiMsg);
}

}  // namespace

TNucFormulaResult::TNucFormulaResult() : Distance(InvalidDistValue), Variance(InvalidDistValue) {}

// The list holds derivative and proportion in turn and ends with the number of sites, so its
// length must be odd; any other length gives NaN, which Done leaves out. The result is (sum of p
// d² - (sum of p d)²) / L. For {1, 0.1, 1, 0.1, 100} that is (0.2 - 0.04) / 100 = 0.0016, the
// binomial variance of a proportion of 0.2.
double DeltaVarianceOf(const double* values, int count) {
  if (count < 1 || count % 2 == 0) return std::numeric_limits<double>::quiet_NaN();
  double sumSq = 0, sum = 0;
  for (int k = 0; k + 1 < count; k += 2) {
    sumSq += values[k + 1] * values[k] * values[k];
    sum += values[k + 1] * values[k];
  }
  return (sumSq - sum * sum) / values[count - 1];
}

// Each off-diagonal cell receives the sum of both directions, and the diagonal stays as it is: 3
// A-G and 2 G-A sites put 5 into both cells. Sums are read from t, not from f, so a cell already
// written cannot enter twice. Folding a folded table would double the differences again.
TNucPairTable FoldPairTable(const TNucPairTable& t) {
  TNucPairTable f = t;
  for (int x = 0; x < 4; ++x)
    for (int y = x + 1; y < 4; ++y) f.t[x][y] = f.t[y][x] = t.t[x][y] + t.t[y][x];
  return f;
}

// ---- p-distance, counts, Jukes-Cantor ----

TNucFormulaResult PDistance(const TNucPairTable& folded, const TNucFormulaInput& in) {
  const TFolded f = FoldedQuantities(folded, in.L);
  const double P = f.P, Q = f.Q, L = in.L;
  switch (CompOf(in.Component)) {
    case kD:
      return Done(P + Q, (P + Q) * (1 - P - Q) / L, in.WantVariance, DistErrInternal, RatioMsg);
    case kS:
      return Done(P, P * (1 - P) / L, in.WantVariance, DistErrInternal, RatioMsg);
    case kV:
      return Done(Q, Q * (1 - Q) / L, in.WantVariance, DistErrInternal, RatioMsg);
    case kR:
      // The ratio divides by Q, so a pair without transversions is refused here with a message of
      // its own, whether or not it has transitions.
      if (Q <= 0) return Fail(DistErrInternal, RatioMsg);
      return Done(P / Q, Delta({1 / Q, P, -P / (Q * Q), Q, L}), in.WantVariance, DistErrInternal, RatioMsg);
    default:
      return Fail(DistErrInternal, "Unsupported distance component.");
  }
}

TNucFormulaResult NoOfDiffDistance(const TNucPairTable& folded, const TNucFormulaInput& in) {
  TNucFormulaResult r = PDistance(folded, in);
  // The ratio does not change with the number of sites, so it is returned unscaled. A proportion
  // becomes a count through L, and its variance through L²: 0.2 with variance 0.0016 at L = 100
  // becomes 20 with variance 16.
  if (r.Failed() || CompOf(in.Component) == kR) return r;
  r.Distance *= in.L;
  if (IsValidDistValue(r.Variance)) r.Variance *= in.L * in.L;
  return r;
}

TNucFormulaResult JukesCantorDist(const TNucFormulaInput& in) {
  const double p = in.Nd / in.L;
  // The logarithm needs p below 0.75; stopping at 0.74 keeps w at about 0.013 or more. For 30
  // differences at 100 sites, p = 0.3 and w = 0.6, which gives -0.75 ln 0.6, about 0.383. The
  // component in the input is not looked at.
  if (p > 0.74) return Fail(DistErrJukesCantor, JukesCantorMsg);
  if (in.Nd == 0) return Zero(in);
  const double w = 1 - p / 0.75;
  return Done(-0.75 * std::log(w), p * (1 - p) / (w * w * in.L), in.WantVariance, DistErrJukesCantor,
              JukesCantorMsg);
}

// Replaces -ln w by a (w^(-1/a) - 1), which approaches -ln w as the gamma parameter a grows. The
// limit on p is the same as in the uniform case.
TNucFormulaResult JukesCantorGammaDist(const TNucFormulaInput& in) {
  const double p = in.Nd / in.L;
  if (p > 0.74) return Fail(DistErrJukesCantor, JukesCantorMsg);
  if (in.Nd == 0) return Zero(in);
  const double w = 1 - p / 0.75, a = in.GammaPara, ia = in.InvGammaPara;
  return Done(0.75 * a * (std::pow(w, -ia) - 1), p * (1 - p) * std::pow(w, -2 * (ia + 1)) / in.L,
              in.WantVariance, DistErrJukesCantor, JukesCantorMsg);
}

// ---- Tajima-Nei ----

TNucFormulaResult TajimaNeiDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  if (in.Nd == 0) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  const double p = in.Nd / in.L;
  double sumG2 = 0;
  for (int k : Bases) sumG2 += f.g[k] * f.g[k];
  // b starts as half of 1 - sumG2 and gains p² / (2h) below, so it is the mean of two estimates of
  // the saturation level. Without the h term it would stay at half its size and the distance could
  // fail much too early.
  double b = 0.5 * (1 - sumG2);
  // A base the pair lacks has no differences either: its terms of h are 0, not a reason to drop h, which
  // would halve b for every pair without, say, G.
  double h = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = x + 1; y < 4; ++y) {
      if (!(f.g[x] > 0) || !(f.g[y] > 0)) continue;
      const double q = folded.t[x][y] / in.L;
      h += q * q / (2 * f.g[x] * f.g[y]);
    }
  if (h > 0) b += p * p / (2 * h);
  // Written as !(b > 0) so that a NaN fails as well. The limit of 0.99 keeps w at 0.01 or more.
  if (!(b > 0) || p / b > 0.99) return Fail(DistErrTajimaNei, TajimaNeiMsg);
  const double w = 1 - p / b;
  return Done(-b * std::log(w), p * (1 - p) / (w * w * in.L), in.WantVariance, DistErrTajimaNei,
              TajimaNeiMsg);
}

TNucFormulaResult TajimaNeiGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  if (in.Nd == 0) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  const double p = in.Nd / in.L;
  // The gamma form takes 1 - sum of g² as b and has no h term, so its b generally differs from
  // that of TajimaNeiDist for the same pair.
  double b = 1;
  for (int k : Bases) b -= f.g[k] * f.g[k];
  if (!(b > 0) || p / b > 0.99) return Fail(DistErrTajimaNei, TajimaNeiMsg);
  const double w = 1 - p / b, a = in.GammaPara, ia = in.InvGammaPara;
  return Done(a * b * (std::pow(w, -ia) - 1), std::pow(w, -2 * (ia + 1)) * p * (1 - p) / in.L,
              in.WantVariance, DistErrTajimaNei, TajimaNeiMsg);
}

namespace {

TNucFormulaResult TajimaNeiHeteroCore(const TNucPairTable& ordered, const TNucFormulaInput& in, bool gamma) {
  if (in.Nd == 0) return Zero(in);
  const THetero h = HeteroQuantities(ordered, in.L);
  const double p = in.Nd / in.L;
  // bh uses the mean frequencies of the two sequences and scales the distance; B is the chance
  // that bases drawn from each sequence differ and serves as the saturation level for p. With
  // equal compositions the two are the same.
  double bh = 1, B = 1;
  for (int k : Bases) {
    bh -= 0.25 * (h.x[k] + h.y[k]) * (h.x[k] + h.y[k]);
    B -= h.x[k] * h.y[k];
  }
  if (!(B > 0) || p / B > 0.99) return Fail(DistErrTajimaNei, TajimaNeiMsg);
  const double w = 1 - p / B;
  const double d = gamma ? in.GammaPara * bh * (std::pow(w, -in.InvGammaPara) - 1) : -bh * std::log(w);
  return Done(d, InvalidDistValue, false, DistErrTajimaNei, TajimaNeiMsg);
}

}  // namespace

TNucFormulaResult TajimaNeiHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TajimaNeiHeteroCore(ordered, in, false);
}

TNucFormulaResult TajimaNeiHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TajimaNeiHeteroCore(ordered, in, true);
}

// ---- Kimura 2-parameter ----

TNucFormulaResult Kimura2ParaDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  if (NoDifferences(in)) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  const double P = f.P, Q = f.Q, L = in.L;
  const double w1 = 1 - 2 * P - Q, w2 = 1 - 2 * Q;
  if (w1 < 0.01 || w2 < 0.01) return Fail(DistErrKimura, KimuraMsg);
  const double l1 = std::log(w1), l2 = std::log(w2);
  // s and v add up to d, and r is s / v written out. With P = 0.1 and Q = 0.1, w1 = 0.7 and w2 =
  // 0.8, so d = 0.178 + 0.056, about 0.234.
  const double d = -0.5 * l1 - 0.25 * l2, s = -0.5 * l1 + 0.25 * l2, v = -0.5 * l2, r = l1 / l2 - 0.5;
  double vd = 0, vs = 0, vv = 0, vr = 0;
  if (in.WantVariance) {
    const double c1 = 1 / w1, c2 = 1 / w2;
    vd = Delta({c1, P, (c1 + c2) / 2, Q, L});
    vs = Delta({c1, P, (c1 - c2) / 2, Q, L});
    vv = Q * (1 - Q) / (w2 * w2 * L);
    const double r1 = -2 * c1 / l2;
    vr = Delta({r1, P, 0.5 * (r1 + 4 * c2 * l1 / (l2 * l2)), Q, L});
  }
  return Pick(in, d, vd, s, vs, v, vv, r, vr, DistErrKimura, KimuraMsg);
}

TNucFormulaResult Kimura2ParaGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  if (NoDifferences(in)) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  const double P = f.P, Q = f.Q, L = in.L;
  const double w1 = 1 - 2 * P - Q, w2 = 1 - 2 * Q;
  if (w1 < 0.01 || w2 < 0.01) return Fail(DistErrKimura, KimuraMsg);
  const double a = in.GammaPara, ia = in.InvGammaPara;
  const double x1 = std::pow(w1, -ia), x2 = std::pow(w2, -ia);
  // A small gamma parameter makes the exponent 1/a large, and the power can overflow even though
  // w1 and w2 passed their limits. The separate message points to the options, not to the
  // sequences.
  if (!std::isfinite(x1) || !std::isfinite(x2)) return Fail(DistErrKimura, KimuraGammaMsg);
  const double d = (a / 2) * (x1 + x2 / 2 - 1.5), s = (a / 2) * (x1 - x2 / 2 - 0.5), v = (a / 2) * (x2 - 1);
  const double r = (x1 - 1) / (x2 - 1) - 0.5;
  double vd = 0, vs = 0, vv = 0, vr = 0;
  if (in.WantVariance) {
    const double y1 = std::pow(w1, -ia - 1), y2 = std::pow(w2, -ia - 1);
    vd = Delta({y1, P, (y1 + y2) / 2, Q, L});
    vs = Delta({y1, P, (y1 - y2) / 2, Q, L});
    vv = y2 * y2 * Q * (1 - Q) / L;
    const double r1 = 2 * y1 * ia / (x2 - 1);
    const double r2 = ia * ((x2 - 1) * (y1 - y2) - 2 * y2 * (x1 - x2 / 2 - 0.5)) / ((x2 - 1) * (x2 - 1));
    vr = Delta({r1, P, r2, Q, L});
  }
  return Pick(in, d, vd, s, vs, v, vv, r, vr, DistErrKimura, KimuraMsg);
}

// ---- Tamura 3-parameter ----

namespace {

TNucFormulaResult TamuraUniformOrGamma(const TNucPairTable& folded, const TNucFormulaInput& in, bool gamma) {
  if (NoDifferences(in)) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  const double theta = f.g[G] + f.g[C];
  const double c = 2 * theta * (1 - theta);
  // c is 0 when the pair holds no G or C, or nothing else, and w1 divides by it.
  if (c <= 0) return Fail(DistErrTamura, TamuraGcMsg);
  return TamuraCore(in, c, 1 - f.P / c - f.Q, 1 - 2 * f.Q, f.P, f.Q, gamma, false, true);
}

TNucFormulaResult TamuraHeteroCore(const TNucPairTable& ordered, const TNucFormulaInput& in, bool gamma) {
  if (NoDifferences(in)) return Zero(in);
  const THetero h = HeteroQuantities(ordered, in.L);
  const double t1 = h.x[G] + h.x[C], t2 = h.y[G] + h.y[C];
  // This is 2θ(1 - θ) for the mean G+C content θ = (t1 + t2) / 2. den below is its counterpart for
  // two different contents: t1 = 0.4 and t2 = 0.6 give c = 0.5 but den = 0.52, while equal
  // contents make them the same.
  const double c = (t1 + t2) * (1 - (t1 + t2) / 2);
  if (c <= 0) return Fail(DistErrTamura, TamuraGcMsg);
  const double den = t1 * (1 - t2) + t2 * (1 - t1);
  if (!(den > 0)) return Fail(DistErrTamura, TamuraMsg);
  return TamuraCore(in, c, 1 - h.P / den - h.Q, 1 - 2 * h.Q, h.P, h.Q, gamma, true, false);
}

}  // namespace

TNucFormulaResult TamuraDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  return TamuraUniformOrGamma(folded, in, false);
}

TNucFormulaResult TamuraGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  return TamuraUniformOrGamma(folded, in, true);
}

TNucFormulaResult TamuraHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TamuraHeteroCore(ordered, in, false);
}

TNucFormulaResult TamuraHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TamuraHeteroCore(ordered, in, true);
}

// ---- Tamura-Nei ----

namespace {

// Frequencies and k values; false when a base class is missing (a zero denominator).
bool TamuraNeiFrequencies(double gA, double gG, double gT, double gC, TTnParts& p) {
  p.gA = gA;
  p.gG = gG;
  p.gT = gT;
  p.gC = gC;
  p.gR = gA + gG;
  p.gY = gT + gC;
  if (!(p.gR > 0) || !(p.gY > 0)) return false;
  p.k1 = 2 * gA * gG / p.gR;
  p.k2 = 2 * gT * gC / p.gY;
  // k1 is 0 when A or G is missing, k2 when T or C is missing. Both are later divisors, so pairs
  // lacking one of the four bases cannot be computed by this model.
  if (!(p.k1 > 0) || !(p.k2 > 0)) return false;
  p.k3 = 2 * (p.gR * p.gY - gA * gG * p.gY / p.gR - gT * gC * p.gR / p.gY);
  return true;
}

TNucFormulaResult TamuraNeiUniformOrGamma(const TNucPairTable& folded, const TNucFormulaInput& in,
                                          bool gamma) {
  if (NoDifferences(in)) return Zero(in);
  const TFolded f = FoldedQuantities(folded, in.L);
  TTnParts p{};
  if (!TamuraNeiFrequencies(f.g[A], f.g[G], f.g[T], f.g[C], p)) return Fail(DistErrTamuraNei, TamuraNeiMsg);
  p.P1 = f.P1;
  p.P2 = f.P2;
  p.Q = f.Q;
  p.w1 = 1 - p.P1 / p.k1 - p.Q / (2 * p.gR);
  p.w2 = 1 - p.P2 / p.k2 - p.Q / (2 * p.gY);
  p.w3 = 1 - p.Q / (2 * p.gR * p.gY);
  return TamuraNeiCore(in, p, gamma, !gamma, true);
}

TNucFormulaResult TamuraNeiHeteroCore(const TNucPairTable& ordered, const TNucFormulaInput& in, bool gamma) {
  if (NoDifferences(in)) return Zero(in);
  const THetero h = HeteroQuantities(ordered, in.L);
  TTnParts p{};
  if (!TamuraNeiFrequencies((h.x[A] + h.y[A]) / 2, (h.x[G] + h.y[G]) / 2, (h.x[T] + h.y[T]) / 2,
                            (h.x[C] + h.y[C]) / 2, p))
    return Fail(DistErrTamuraNei, TamuraNeiMsg);
  const double xR = h.x[A] + h.x[G], xY = h.x[T] + h.x[C], yR = h.y[A] + h.y[G], yY = h.y[T] + h.y[C];
  const double dAG = h.x[A] * h.y[G] + h.y[A] * h.x[G];
  const double dTC = h.x[T] * h.y[C] + h.y[T] * h.x[C];
  const double dRY = xR * yY + xY * yR;
  // Positive mean frequencies do not ensure this: if the first sequence holds both A and G and the
  // second neither, k1 is positive but dAG is 0.
  if (!(dAG > 0) || !(dTC > 0) || !(dRY > 0)) return Fail(DistErrTamuraNei, TamuraNeiMsg);
  p.P1 = h.P1;
  p.P2 = h.P2;
  p.Q = h.Q;
  // With equal frequencies in both sequences dAG is 2 gA gG and dRY is 2 gR gY, so the three w
  // values become those of TamuraNeiUniformOrGamma.
  p.w1 = 1 - p.gR * p.P1 / dAG - p.Q / (2 * p.gR);
  p.w2 = 1 - p.gY * p.P2 / dTC - p.Q / (2 * p.gY);
  p.w3 = 1 - p.Q / dRY;
  return TamuraNeiCore(in, p, gamma, false, false);
}

}  // namespace

TNucFormulaResult TamuraNeiDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  return TamuraNeiUniformOrGamma(folded, in, false);
}

TNucFormulaResult TamuraNeiGammaDist(const TNucPairTable& folded, const TNucFormulaInput& in) {
  return TamuraNeiUniformOrGamma(folded, in, true);
}

TNucFormulaResult TamuraNeiHeteroDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TamuraNeiHeteroCore(ordered, in, false);
}

TNucFormulaResult TamuraNeiHeteroGammaDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  return TamuraNeiHeteroCore(ordered, in, true);
}

// ---- LogDet, two-state distances, random identity ----

double Determinant4(const double m[4][4]) {
  double a[4][4];
  double scale[4];
  for (int i = 0; i < 4; ++i) {
    double big = 0;
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m[i][j];
      big = std::max(big, std::fabs(m[i][j]));
    }
    if (big < 1e-15) return 0.0;
    scale[i] = 1.0 / big;
  }
  double sign = 1.0;
  for (int j = 0; j < 4; ++j) {
    int pivot = j;
    double best = -1;
    for (int i = j; i < 4; ++i) {
      const double v = scale[i] * std::fabs(a[i][j]);
      if (v > best) {
        best = v;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < 4; ++k) std::swap(a[pivot][k], a[j][k]);
      std::swap(scale[pivot], scale[j]);
      sign = -sign;
    }
    // A tiny pivot replaces an exact zero so that the elimination can go on; the determinant of a
    // singular matrix then comes out close to 0 instead of NaN.
    if (a[j][j] == 0.0) a[j][j] = 1e-15;
    for (int i = j + 1; i < 4; ++i) {
      const double factor = a[i][j] / a[j][j];
      for (int k = j; k < 4; ++k) a[i][k] -= factor * a[j][k];
    }
  }
  return sign * a[0][0] * a[1][1] * a[2][2] * a[3][3];
}

TNucFormulaResult LogDetDist(const TNucPairTable& ordered, const TNucFormulaInput& in) {
  double F[4][4];
  double x[4] = {}, y[4] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Rows and columns are reordered alike, which leaves the determinant unchanged.
      F[r][c] = ordered.t[Bases[r]][Bases[c]] / in.L;
      x[r] += F[r][c];
      y[c] += F[r][c];
    }
  const double det1 = Determinant4(F);
  double det2 = 1, sumPi2 = 0;
  for (int k = 0; k < 4; ++k) {
    det2 *= x[k] * y[k];
    const double pi = (x[k] + y[k]) / 2;
    sumPi2 += pi * pi;
  }
  // A base that one sequence lacks makes det2 zero, so the pair fails even if it is identical.
  // With all four bases present, an identical pair has det1 equal to the square root of det2, and
  // the two logarithms cancel to 0.
  if (det1 < 1e-15 || det2 < 1e-15) return Fail(DistErrLogDet, LogDetMsg);
  return Done(((1 - sumPi2) / 3) * (-std::log(det1) + 0.5 * std::log(det2)), InvalidDistValue, false,
              DistErrLogDet, LogDetMsg);
}

TNucFormulaResult EmbryoDist(const TNucPairTable& t, const TNucFormulaInput& in, TDistType model) {
  const double diff = static_cast<double>(t.t[A][T] + t.t[T][A]);
  const double both = static_cast<double>(t.t[A][A] + t.t[A][T] + t.t[T][A] + t.t[T][T]);
  // Sites where both hold T are left out of the divisor of e. With 2 A-A, 1 A-T, 1 T-A and 6 T-T
  // sites and L = 10, e = 2/4 = 0.5 and w = 2/10 = 0.2, so the weighted form gives 0.35. When all
  // sites are T-T, rest is 0 and e is set to 0.
  const double rest = in.L - static_cast<double>(t.t[T][T]);
  const double e = rest == 0 ? 0.0 : diff / rest;
  if (model == gdEmbryoExpression) return Done(e, InvalidDistValue, false, DistErrInternal, EmbryoMsg);
  if (both <= 0) return Fail(DistErrInternal, EmbryoMsg);
  const double w = diff / both;
  return Done(model == gdEmbryoWhole ? w : (w + e) * 0.5, InvalidDistValue, false, DistErrInternal,
              EmbryoMsg);
}

TNucFormulaResult RandomIdentityDist(const int64_t baseCounts[4], const TNucFormulaInput& in) {
  const double n = static_cast<double>(baseCounts[0] + baseCounts[1] + baseCounts[2] + baseCounts[3]);
  double sum = 0;
  for (int k = 0; k < 4; ++k) sum += (baseCounts[k] / n) * (baseCounts[k] / n);
  // Observed identity less the identity expected from the pooled base frequencies: 0.75 identical
  // sites with four equal frequencies give 0.75 - 0.25 = 0.5. The value is negative when the pair
  // agrees less often than expected, and without any counted base the NaN from 0/0 fails in Done.
  return Done((in.L - in.Nd) / in.L - sum, InvalidDistValue, false, DistErrInternal,
              "Identity beyond random expectation incalculable.");
}

}  // namespace kest
