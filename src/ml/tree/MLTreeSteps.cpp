// Local steps of the likelihood tree's optimisation: a Newton step on one branch, on a common factor of all
// branches, a retry of the rate parameters and the model's own optimisation with the worker pool.
#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "ml/tree/MLTree.h"

namespace kest {

Extended TMLTree::LocalLogLikelihood(TMLTreeNode* v, TSubstitutionModel& m, bool* Underflow) {
  m.ComputeNodeProbOfChange(*v, v->BLen);
  TMLTreeNode* p = v->Anc;
  const bool ok = ComputeL1(p);
  if (Underflow) *Underflow = !ok;
  return NodeLogLikelihood(p, m);
}

Extended TMLTree::ProbeOffset(const TMLTreeNode* v, Extended a) const {
  const Extended h = a * std::max(v->BLen, MinBLen());
  return h > 1e-8 ? h : 1e-8;
}

// The Newton step of one branch from probes at x0 + h and x0 + h/2; records the length's variance when the
// curvature allows. With halveLargeSteps (the fit's step) a step of more than half the length goes only
// halfway to zero, and a convex curve is climbed.
Extended TMLTree::NewtonBLen(TMLTreeNode* v, Extended a, Extended h, Extended Y0, Extended Y1, Extended Y2,
                             bool halveLargeSteps) {
  const Extended x0 = v->BLen;
  const Extended C = Y2 - Y1 - (Y1 - Y0);
  if (C == 0) return x0;
  // On a curve that is not concave the Newton step heads for a minimum, and a branch stepped there would be
  // put back for good: the fit goes uphill instead, halving towards zero or doubling away from it. (The
  // search's trial lengths keep the plain step; the tree it keeps is fitted afterwards.)
  if (C > 0 && halveLargeSteps) return Y2 > Y0 ? std::max(2 * x0, x0 + h) : x0 / 2;
  const Extended D = h * (Y2 - Y0) * 0.25 / C;
  if (D > x0) return Y2 > Y0 ? x0 + h : (Y1 > Y0 ? x0 + h / 2 : 0.0);
  if (halveLargeSteps && D > x0 / 2) return x0 / 2;
  if (a > 5e-5 && C < 0) v->BLenVar = -h * h / C;
  return x0 - D;
}

Extended TMLTree::OptimizeBLen(TMLTreeNode* v, Extended a, Extended Y) {
  if (v->FixedBLen || !v->Anc) return Y;
  const Extended x0 = v->BLen, var0 = v->BLenVar;
  // The three probes of the Newton step are taken in the pass that prepares the branch.
  const Extended h = ProbeOffset(v, a);
  const Extended lengths[3] = {x0, x0 + h, x0 + h / 2};
  Extended y[3];
  PrepareBranch(v, *Model, lengths, 3, y);
  CheckAbort();
  const Extended Y0 = y[0];
  v->BLen = NewtonBLen(v, a, h, Y0, y[2], y[1], true);
  Extended Y1new = BranchLogLikelihood(v->BLen);
  CheckAbort();
  // A Newton step past zero on a curve that flattens below x0 ends at zero; when zero is worse the branch
  // would stay where it is for good, so the damped half step is tried before giving up.
  if (Y1new < Y0 && v->BLen == 0 && x0 > 0) {
    v->BLen = x0 / 2;
    Y1new = BranchLogLikelihood(v->BLen);
    CheckAbort();
  }
  if (Y1new < Y0) {
    v->BLen = x0;
    v->BLenVar = var0;
    Y1new = Y0;
  }
  FinishBranch(v, v->BLen != x0);
  return Y1new;
}

Extended TMLTree::OptimizeBLenForSearch(TMLTreeNode* v, TSubstitutionModel& m, Extended a, Extended Y) {
  if (v->FixedBLen || !v->Anc) return Y;
  const Extended x0 = v->BLen, var0 = v->BLenVar;
  const Extended Y0 = Y;
  const Extended h = ProbeOffset(v, a);
  const Extended lengths[2] = {x0 + h, x0 + h / 2};
  Extended y[2];
  PrepareBranch(v, m, lengths, 2, y);
  CheckAbort();
  const Extended x = NewtonBLen(v, a, h, Y0, y[1], y[0], false);
  v->BLen = x;
  // The search reads the parent's L1 vectors and their underflow at the new length.
  bool underflow = false;
  Extended Ynew = LocalLogLikelihood(v, m, &underflow);
  const Extended minimum = MinBLen();
  if (underflow && x < minimum) {
    v->BLen = minimum;
    v->BLenVar = 0;
    Ynew = LocalLogLikelihood(v, m);
  }
  // Undone at once, a step that overshoots would leave the branch where it started for good.
  if (Y0 > Ynew && v->BLen != x0) {
    v->BLen = (x0 + v->BLen) / 2;
    Ynew = LocalLogLikelihood(v, m);
  }
  if (Y0 > Ynew) {
    v->BLen = x0;
    v->BLenVar = var0;
    Ynew = LocalLogLikelihood(v, m);
  }
  MarkAncestorsStale(v->Anc);
  CheckAbort();
  return Ynew;
}

void TMLTree::ScaleAllBLens(Extended Factor) {
  for (int32_t i = 0; i <= 2 * NoOfSeqs - 2; ++i) Node[static_cast<size_t>(i)]->BLen *= Factor;
}

Extended TMLTree::OptimizeTreeLengthStep() {
  const Extended b = Delta;
  const Extended Y0 = LogLikelihood;
  // A relative step outside (0, 1) would scale by zero or a negative number.
  if (!(b > 0 && b < 1)) return 1.0;
  ScaleAllBLens(1 + b);
  ComputeAllProb();
  const Extended Yplus = ComputeLogLikelihood();
  ScaleAllBLens((1 - b) / (1 + b));
  ComputeAllProb();
  const Extended Yminus = ComputeLogLikelihood();
  const Extended g = (Yplus - Y0 - (Y0 - Yminus)) / b / b;
  const Extended f = g == 0 ? 1.0 : 1 - ((Yplus - Yminus) / b * 0.5) / g;
  if (!(f > 0) || !std::isfinite(f)) {
    // A factor that is not positive is refused before anything is scaled by it.
    ScaleAllBLens(1 / (1 - b));
    ComputeAllProb();
    SetLogLikelihood(ComputeLogLikelihood());
    return 1.0;
  }
  ScaleAllBLens(f / (1 - b));
  ComputeAllProb();
  SetLogLikelihood(ComputeLogLikelihood());
  if (LogLikelihood < Y0) {
    ScaleAllBLens(1 / f);
    ComputeAllProb();
    SetLogLikelihood(ComputeLogLikelihood());
    return 1.0;
  }
  return f;
}

void TMLTree::OptimizeTreeLength() {
  Extended total = 1;
  int32_t steps = 0;
  Extended before;
  do {
    before = LogLikelihood;
    total *= OptimizeTreeLengthStep();
    CheckAbort();
    ++steps;
  } while (!(std::fabs(LogLikelihood - before) < Delta) && steps < MaxIter);
  for (int32_t i = 0; i <= 2 * NoOfSeqs - 2; ++i) Node[static_cast<size_t>(i)]->BLenVar *= total * total;
}

void TMLTree::TryInitialRateParams() {
  TGammaRateVariationModel& m = *Model;
  // Without a moment estimate there is nothing to try.
  if (m.NoOfRates <= 1 || !m.UseInvar || !(m.GammaNoInvar > 0)) return;
  const Extended gamma0 = m.Gamma, invar0 = m.Invar;
  m.SetGamma(m.GammaNoInvar);
  m.Invar = 0;
  ComputeAllProb();
  const Extended Y = ComputeLogLikelihood();
  if (Y < LogLikelihood) {
    m.SetGamma(gamma0);
    m.Invar = invar0;
    ComputeAllProb();
    LogLikelihood = ComputeLogLikelihood();
  } else {
    LogLikelihood = Y;
  }
}

void TMLTree::OptimizeModelParams() {
  const bool own = !L0L1Thread;
  if (own) StartL0L1Thread();
  try {
    TModelProgressEvent progress;
    if (OnProgress && !NoProgress) progress = [this](int32_t p, const std::string& s) { DoProgress(p, s); };
    Model->OptimizeParameters(*this, progress);
  } catch (...) {
    if (own) StopL0L1Thread(false);
    throw;
  }
  if (own) StopL0L1Thread(true);
}

}  // namespace kest
