#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "core/KestErrors.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

struct TFixture {
  TMLSeqData Data = ReadMLPhylip("sim12amb.phy");
  std::unique_ptr<TTreeData> Tree = TreeFromNewick(ReadNewick("sim12.nwk"), Data.Names);
  THKYModel Model{false, 0, 4};

  explicit TFixture(bool invar = false) : Model(invar, 0, 4) {
    if (invar) Model.InitParamsFromSeqs(Data.Seqs);
    Model.Kappa = 3.2;
    Model.SetFreqs(0.31, 0.28, 0.19, 0.22);
    Model.SetGamma(0.65);
    Model.Invar = invar ? 0.1 : 0.0;
    Model.ParamsReady = true;
  }
  std::unique_ptr<TMLTree> Make(int threads = 1) {
    auto t = std::make_unique<TMLTree>(Data.Seqs, *Tree, Model, false);
    t->SetNoOfThreads(threads);
    t->Initialize(false, true);
    t->ComputeAllL0();
    return t;
  }
};

// An internal branch that is neither a root branch nor fixed.
TMLTreeNode* InnerBranch(TMLTree& t) {
  for (int v = t.NoOfSeqs; v < 2 * t.NoOfSeqs - 2; ++v) {
    TMLTreeNode* x = t.Node[static_cast<size_t>(v)].get();
    if (x->Anc && x->Anc != t.Root && !x->FixedBLen) return x;
  }
  return nullptr;
}

Extended FullLogLikelihood(TMLTree& t) {
  t.ComputeAllProb();
  return t.ComputeLogLikelihood();
}

TEST(MLTreeSteps, BranchStepsClimbToTheOptimum) {
  TFixture f;
  auto tree = f.Make();
  TMLTreeNode* v = InnerBranch(*tree);
  ASSERT_NE(v, nullptr);
  Extended Y = tree->LogLikelihood;
  for (int i = 0; i < 40; ++i) {
    const Extended next = tree->OptimizeBLen(v, 0.001, Y);
    EXPECT_GE(next, Y - 1e-9) << "a step never loses ground";
    Y = next;
  }
  EXPECT_NEAR(Y, FullLogLikelihood(*tree), 1e-9 * std::fabs(Y)) << "the local value is the tree's";
  const Extended best = v->BLen;
  // Golden-section search of the same branch on the whole tree.
  Extended lo = 0, hi = 1.0;
  const Extended g = (std::sqrt(5.0) - 1) / 2;
  auto at = [&](Extended x) {
    v->BLen = x;
    return FullLogLikelihood(*tree);
  };
  for (int i = 0; i < 80; ++i) {
    const Extended a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (at(a) > at(b))
      hi = b;
    else
      lo = a;
  }
  // The probes look ahead of the length (x and x + h), so the steps settle half a probe step short.
  EXPECT_NEAR(best, (lo + hi) / 2, 0.001 * best);
  EXPECT_GT(v->BLenVar, 0) << "a concave curve with a > 5e-5 gives a variance";
}

// The same model without its eigen system: every probe goes through the node's matrices.
class THKYWithoutEigen : public THKYModel {
 public:
  using THKYModel::THKYModel;
  bool GetEigenSystem(TEigenSystem&) const override { return false; }
};

TEST(MLTreeSteps, ProbesInEigenSpaceAgreeWithTheMatrices) {
  TFixture f;
  THKYWithoutEigen plain(false, 0, 4);
  plain.Kappa = f.Model.Kappa;
  plain.SetFreqs(0.31, 0.28, 0.19, 0.22);
  plain.SetGamma(0.65);
  plain.ParamsReady = true;
  auto a = f.Make();
  auto b = std::make_unique<TMLTree>(f.Data.Seqs, *f.Tree, plain, false);
  b->Initialize(false, true);
  b->ComputeAllL0();
  TMLTreeNode* va = InnerBranch(*a);
  TMLTreeNode* vb = b->Node[static_cast<size_t>(va->Index)].get();
  Extended Ya = a->LogLikelihood, Yb = b->LogLikelihood;
  for (int i = 0; i < 5; ++i) {
    Ya = a->OptimizeBLen(va, 0.001, Ya);
    Yb = b->OptimizeBLen(vb, 0.001, Yb);
    EXPECT_NEAR(Ya, Yb, 1e-9 * std::fabs(Ya));
    EXPECT_NEAR(va->BLen, vb->BLen, 1e-6 * vb->BLen);
  }
  EXPECT_NEAR(Yb, FullLogLikelihood(*b), 1e-9 * std::fabs(Yb));
}

// A pass changes every branch; the value it carries along must stay the tree's own (the vectors that a change
// makes stale are recomputed before they are read again).
TEST(MLTreeSteps, BranchPassCarriesTheTreesOwnValue) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    TFixture f;
    auto tree = f.Make(threads);
    for (int v = 0; v < 2 * tree->NoOfSeqs - 1; ++v) tree->Node[static_cast<size_t>(v)]->BLen *= 3;
    tree->ComputeAllProb();
    tree->LogLikelihood = tree->ComputeLogLikelihood();
    tree->Delta = 1e-4;
    tree->MaxIter = 1;
    const Extended start = tree->LogLikelihood;
    tree->OptimizeBLens(nullptr, 0, "");
    EXPECT_GT(tree->LogLikelihood, start + 1);
    EXPECT_NEAR(tree->LogLikelihood, FullLogLikelihood(*tree), 1e-9 * std::fabs(start));
  }
}

TEST(MLTreeSteps, FixedBranchesZeroBranchesAndLongBranches) {
  TFixture f;
  auto tree = f.Make();
  TMLTreeNode* v = InnerBranch(*tree);
  v->FixedBLen = true;
  const Extended before = v->BLen;
  EXPECT_EQ(tree->OptimizeBLen(v, 0.001, -123.0), -123.0);
  EXPECT_EQ(tree->OptimizeBLenForSearch(v, f.Model, 0.001, -123.0), -123.0);
  EXPECT_EQ(v->BLen, before);
  v->FixedBLen = false;

  // From 0 the probes reach positive lengths.
  v->BLen = 0;
  v->BLenVar = 0;
  Extended Y = 0;
  for (int i = 0; i < 4; ++i) Y = tree->OptimizeBLen(v, 1e-5, Y);
  EXPECT_GT(v->BLen, 0);
  EXPECT_EQ(v->BLenVar, 0.0) << "no variance for a step scale of 1e-5";

  // Too long: where the Newton step would more than halve the branch, the damped step halves it; the
  // search step goes the whole way, or halfway where the whole way loses, and never stays put.
  int halved = 0;
  for (Extended x0 : {0.04, 0.05, 0.06, 0.08}) {
    SCOPED_TRACE(x0);
    v->BLen = x0;
    const Extended Y0 = FullLogLikelihood(*tree);
    tree->OptimizeBLen(v, 0.001, Y0);
    if (v->BLen != x0 / 2) continue;
    ++halved;
    v->BLen = x0;
    tree->ComputeNodeProb(v);
    const Extended Y = tree->OptimizeBLenForSearch(v, f.Model, 0.001, FullLogLikelihood(*tree));
    EXPECT_NE(v->BLen, x0);
    EXPECT_GT(Y, Y0);
  }
  EXPECT_GT(halved, 0);
}

// The tree-length steps on scripted log likelihoods.
class TScriptedLengthTree : public TMLTree {
 public:
  using TMLTree::TMLTree;
  std::deque<Extended> Script;
  int Evaluations = 0;
  Extended ComputeLogLikelihood() override {
    ++Evaluations;
    const Extended v = Script.front();
    Script.pop_front();
    return v;
  }
};

TEST(MLTreeSteps, TreeLengthFactors) {
  TFixture f;
  TScriptedLengthTree tree(f.Data.Seqs, *f.Tree, f.Model, false);
  std::vector<Extended> start;
  for (int i = 0; i < 23; ++i) start.push_back(tree.Node[static_cast<size_t>(i)]->BLen);
  auto lengthsAre = [&](Extended factor) {
    for (int i = 0; i < 23; ++i)
      if (std::fabs(tree.Node[static_cast<size_t>(i)]->BLen - factor * start[static_cast<size_t>(i)]) >
          1e-14 * (1 + start[static_cast<size_t>(i)]))
        return false;
    return true;
  };
  tree.Delta = 0.01;
  tree.LogLikelihood = -100;

  // A curve whose Newton factor is negative: refused, nothing scaled by it.
  tree.Script = {-99.0, -100.99999, -100.0};
  EXPECT_EQ(tree.OptimizeTreeLengthStep(), 1.0);
  EXPECT_TRUE(lengthsAre(1.0));
  EXPECT_EQ(tree.LogLikelihood, -100.0);

  // A concave curve: f = 1 + 60 / 2000; when the scaled tree is worse the step is undone.
  tree.Script = {-99.5, -100.7, -101.0, -100.0};
  EXPECT_EQ(tree.OptimizeTreeLengthStep(), 1.0);
  EXPECT_TRUE(lengthsAre(1.0));
  tree.Script = {-99.5, -100.7, -99.0};
  EXPECT_NEAR(tree.OptimizeTreeLengthStep(), 1.03, 1e-12);
  EXPECT_TRUE(lengthsAre(1.03));
  EXPECT_EQ(tree.LogLikelihood, -99.0);

  // Stops after MaxIter steps; the variances take the square of the product of the factors.
  for (int i = 0; i < 23; ++i) tree.Node[static_cast<size_t>(i)]->BLenVar = 0.01;
  tree.MaxIter = 2;
  tree.Script = {-98.5, -99.7, -98.0, -97.5, -98.7, -97.0};
  tree.Evaluations = 0;
  tree.OptimizeTreeLength();
  EXPECT_EQ(tree.Evaluations, 6);
  EXPECT_EQ(tree.LogLikelihood, -97.0);
  EXPECT_NEAR(tree.Node[0]->BLenVar, 0.01 * 1.03 * 1.03 * 1.03 * 1.03, 1e-14);

  tree.Delta = 1.0;
  tree.Evaluations = 0;
  EXPECT_EQ(tree.OptimizeTreeLengthStep(), 1.0) << "no step of 100 %";
  EXPECT_EQ(tree.Evaluations, 0);
}

TEST(MLTreeSteps, RetryOfTheInitialRateParameters) {
  TFixture plain;
  auto tree = plain.Make();
  const Extended before = tree->LogLikelihood;
  tree->TryInitialRateParams();
  EXPECT_EQ(tree->LogLikelihood, before) << "no invariant class, nothing to retry";

  TFixture withInvar(true);
  withInvar.Model.SetGamma(5.0);
  withInvar.Model.Invar = 0.4;
  auto t2 = withInvar.Make();
  const Extended start = t2->LogLikelihood;
  t2->TryInitialRateParams();
  EXPECT_GE(t2->LogLikelihood, start);
  if (withInvar.Model.Invar == 0) {
    EXPECT_EQ(withInvar.Model.Gamma, withInvar.Model.GammaNoInvar);
    EXPECT_EQ(t2->LogLikelihood, FullLogLikelihood(*t2));
  } else {
    EXPECT_EQ(withInvar.Model.Gamma, 5.0);
  }
}

TEST(MLTreeSteps, ModelOptimisationWithThePool) {
  Extended lnL[2], gamma[2];
  for (int k = 0; k < 2; ++k) {
    TFixture f;
    f.Model.FixedGamma = false;
    f.Model.MaxIter = 4;
    auto tree = f.Make(k == 0 ? 1 : 4);
    tree->OptimizeModelParams();
    EXPECT_EQ(tree->L0L1Thread, nullptr);
    lnL[k] = tree->LogLikelihood;
    gamma[k] = f.Model.Gamma;
  }
  EXPECT_EQ(lnL[0], lnL[1]);
  EXPECT_EQ(gamma[0], gamma[1]);

  TFixture f;
  f.Model.FixedGamma = false;
  auto tree = f.Make(4);
  tree->OnProgress = [](int32_t, const std::string&) { return true; };
  EXPECT_THROW(tree->OptimizeModelParams(), EAbort);
  EXPECT_EQ(tree->L0L1Thread, nullptr) << "the pool is stopped on the way out";
}

}  // namespace
}  // namespace kest
