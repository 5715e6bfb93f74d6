#pragma once
// The maximum composite likelihood estimate of all Tamura-Nei distances at once: two rate ratios shared by
// every pair and one branch parameter per pair, fitted by alternating Newton steps, with uniform or gamma
// rates and one composition for all pairs or one per pair.
#include <cstdint>
#include <vector>

#include "core/DistanceMatrix.h"

namespace kest {

class TNucDist;
class TNucBitPlanes;

class TSimultaneousTN {
 public:
  // Reads the owner's sequences and options; weights null: every site once; planes optional.
  TSimultaneousTN(TNucDist& owner, const int32_t* weights, const TNucBitPlanes* planes);
  // Fills target[i][j] (i > j) as the owner's component asks, and the owner's K1, K2 and frequencies.
  // Raises through the owner.
  void Run(PDistanceMatrix target);

  void ComputeTNUniform(PDistanceMatrix target) { Compute(target, false, false); }
  void ComputeTNGamma(PDistanceMatrix target) { Compute(target, true, false); }
  void ComputeTNHetero(PDistanceMatrix target) { Compute(target, false, true); }
  void ComputeTNHeteroGamma(PDistanceMatrix target) { Compute(target, true, true); }

  double CompositeLogLikelihood() const;
  void UpdateRateRatios();
  // The pair's next branch parameter.
  double NewtonStepPair(std::size_t pair) const;

  // The composite log likelihood at the starting values and at the end of the last estimate.
  double StartLogLikelihood = 0;
  double StartK1 = 0, StartK2 = 0;
  double FinalLogLikelihood = 0;
  int Rounds = 0;

 private:
  struct TPair {
    int I, J;
    double P1, P2, Q, O0;  // observed proportions of the four classes
    double D0, B;          // starting distance, branch parameter
    // Composition of the pair: mean purine and pyrimidine frequencies and the cross products of the
    // expected probabilities; SAG, STC, SRY turn b into a distance.
    double GR, GY, CAG, CTC, CRY, SAG, STC, SRY;
  };
  struct TExpected {
    double P1, P2, Q, P0;
    double D1[3], D2[3];            // d/db and d²/db² of p1, p2, q
    double K1d1, K1d2, K2d1, K2d2;  // dp1/dK1, d²p1/dK1², dp2/dK2, d²p2/dK2²
  };

  void CountPairs(PDistanceMatrix target);
  void Compute(PDistanceMatrix target, bool gamma, bool hetero);
  void SetPairComposition(TPair& p) const;
  TExpected Expect(const TPair& p, double b) const;
  // First and second derivative of the pair's log likelihood by b.
  void BranchDerivatives(const TPair& p, double b, double& d1, double& d2) const;
  // Moves one rate ratio along its gradient and curvature without lowering lnL, the composite log
  // likelihood at the ratio's present value; returns the likelihood at the new value.
  double StepRateRatio(double& k, double gradient, double curvature, double lnL);
  double DistanceFactor(const TPair& p) const { return FK1 * p.SAG + FK2 * p.STC + p.SRY; }
  void Progress(std::size_t pairIndex, bool withCancel);
  [[noreturn]] void Cancelled();

  TNucDist& FOwner;
  const int32_t* FWeights;
  const TNucBitPlanes* FPlanes;
  bool FGamma = false;
  bool FHetero = false;
  double FAlpha = 1;
  double FK1 = 1, FK2 = 1;
  double FgA = 0, FgT = 0, FgC = 0, FgG = 0;
  std::vector<double> FSeqFreq[4];  // A, T, C, G per sequence
  std::vector<TPair> FPairs;
  int64_t FLastReportMs = 0;
};

}  // namespace kest
