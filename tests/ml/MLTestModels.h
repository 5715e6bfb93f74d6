#pragma once
// Small stand-ins for the ML tests: a Jukes-Cantor model on the rate-variation base, a likelihood tree that
// replays scripted log likelihoods, and a real two-sequence likelihood tree.
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/MLTree.h"

namespace kest::test {

class TJCTestModel : public TGammaRateVariationModel {
 public:
  TJCTestModel(bool useInvar, Extended gamma, int32_t rates)
      : TGammaRateVariationModel(useInvar, gamma, rates) {
    NoOfStates = 4;
    Freq.assign(4, 0.25);
  }
  void ComputeProbOfChange(TExtMatrix& P, Extended d) override {
    const Extended e = std::exp(-4.0 * d / 3.0);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) P[i][j] = i == j ? 0.25 + 0.75 * e : 0.25 - 0.25 * e;
  }
  void ComputeProbOfChangeWithGamma(TExtMatrix& P, Extended d) override {
    const Extended e = std::pow(1.0 + 4.0 * d / (3.0 * Gamma), -Gamma);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) P[i][j] = i == j ? 0.25 + 0.75 * e : 0.25 - 0.25 * e;
  }
  std::string GetName() const override { return Name; }
  std::string Name = "JC";
};

// Replays log likelihoods in order and records the model's state at each evaluation.
class TScriptedTree : public TMLTree {
 public:
  explicit TScriptedTree(TGammaRateVariationModel& model) : FModel(model) {}
  std::deque<Extended> Script;
  // Used once the script is exhausted.
  Extended Fallback = -1000;
  int Evaluations = 0, MatrixUpdates = 0;
  std::vector<Extended> GammaSeen, InvarSeen, FirstRateSeen;

  void SetCancelled(bool) override {}
  void ComputeAllProb() override { ++MatrixUpdates; }
  Extended ComputeLogLikelihood() override {
    ++Evaluations;
    GammaSeen.push_back(FModel.Gamma);
    InvarSeen.push_back(FModel.Invar);
    FirstRateSeen.push_back(FModel.Rate[0]);
    if (Script.empty()) return Fallback;
    const Extended v = Script.front();
    Script.pop_front();
    return v;
  }

 private:
  TGammaRateVariationModel& FModel;
};

// The likelihood of two sequences joined by one branch of length D under the model's rate categories and
// invariant class: a real target for the parameter steps.
class TPairTree : public TMLTree {
 public:
  TPairTree(TGammaRateVariationModel& model, std::string a, std::string b, Extended d)
      : FModel(model),
        FA(std::move(a)),
        FB(std::move(b)),
        FD(d),
        FNode(0, true, 2, 0, model.NoOfRates, 4, 0) {}
  void SetCancelled(bool) override {}
  void ComputeAllProb() override { FModel.ComputeNodeProbOfChange(FNode, FD); }
  Extended ComputeLogLikelihood() override {
    Extended sum = 0;
    for (size_t s = 0; s < FA.size(); ++s) {
      const int x = FModel.StateCode(FA[s]), y = FModel.StateCode(FB[s]);
      Extended l = 0;
      for (int c = 0; c < FModel.NoOfRates; ++c) l += 0.25 * FNode.Prob[static_cast<size_t>(c)][x][y];
      l = l / FModel.NoOfRates * (1.0 - FModel.Invar);
      if (FModel.UseInvar && x == y) l += FModel.Invar * 0.25;
      sum += std::log(l);
    }
    return sum;
  }

 private:
  TGammaRateVariationModel& FModel;
  std::string FA, FB;
  Extended FD;
  TMLTreeNode FNode;
};

}  // namespace kest::test
