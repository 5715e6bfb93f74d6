/*
 * Computes the distance of a pair of nucleotide sequences in two steps: it counts the state pairs
 * into PairCounts, then gives that table to the formula that DistModel, IsGamma and IsHetero
 * select. Without site weights the counting runs on bit planes, which BeginPairLoop builds once
 * and clones share through FPlanes; with weights, or without planes, the scalar counter scans the
 * sequences. BeginComputation must run before BeginPairLoop when the data change, because planes
 * that exist are kept. The simultaneous estimate bypasses the pair formulas and leaves the work to
 * TSimultaneousTN.
 */
#include "distance/NucDist.h"

#include <string>

#include "analysis/DistPack.h"
#include "distance/NucSimultaneousTN.h"

namespace kest {

TNucDist::TNucDist() {
  PairCounts.Clear();
}

std::unique_ptr<TSeqDistBase> TNucDist::Clone() const {
  auto c = std::make_unique<TNucDist>();
  c->Assign(*this);
  // Copies the pointer, not the planes, so a clone made after BeginPairLoop does not build its
  // own; the planes are const and can be read by several computers.
  c->FPlanes = FPlanes;
  return c;
}

void TNucDist::BeginComputation() {
  // Planes left from earlier sequences would make BeginPairLoop return early, and the pairs would
  // then be counted on the old data.
  FPlanes.reset();
}

void TNucDist::BeginPairLoop() {
  if (HasSiteWeights() || FPlanes) return;
  auto planes = std::make_shared<TNucBitPlanes>();
  planes->Build(*Sequences, NoOfSeqs, NoOfSites);
  FPlanes = std::move(planes);
}

void TNucDist::ComputePairDistance(int i, int j) {
  LastErrorCode = 0;
  LastErrorMsg.clear();
  PairDistance = InvalidDistValue;
  const auto* a = reinterpret_cast<const uint8_t*>((*Sequences)[i].data());
  const auto* b = reinterpret_cast<const uint8_t*>((*Sequences)[j].data());
  const int32_t* weights = SiteWeights();
  SitesToScan = weights ? FreqTableLength : NoOfSites;

  const bool counted = (!weights && FPlanes) ? CountNucPairsBitPlanes(*FPlanes, i, j, PairCounts)
                                             : CountNucPairsScalar(a, b, SitesToScan, weights, PairCounts);
  if (!counted) RaiseDistError(DistErrInvalidState, "Improperly reading in FSequences.");
  if (DistModel == gdTestRandom) {
    for (auto& c : BaseCounts) c = 0;
    // Each sequence is counted on its own, so a base that stands opposite a code of 4 or more is
    // still counted here.
    for (int k = 0; k < SitesToScan; ++k) {
      if (a[k] < 4) ++BaseCounts[a[k]];
      if (b[k] < 4) ++BaseCounts[b[k]];
    }
  }
  int64_t same = 0, nd = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) (x == y ? same : nd) += PairCounts.t[x][y];
  // L is summed from the ordered table; after folding, each difference stands in two cells and
  // would count twice.
  const int64_t L = same + nd;
  if (CommonSitesAsDistance(L, i, j, ",")) return;

  TNucFormulaInput in;
  in.L = static_cast<double>(L);
  in.Nd = static_cast<double>(nd);
  in.GammaPara = GammaPara;
  in.InvGammaPara = InvGammaPara;
  in.Component = DistComponent;
  in.WantVariance = VarType == gdAnalyticalVar;
  const auto holds = [&](TDistType t) { return DistPack != nullptr && DistPack->DoesContain(t); };

  bool haveResult = true;
  TNucFormulaResult r;
  switch (DistModel) {
    case gdNoOfDiff:
      if (holds(gdDisparityIndexTest) || holds(gdDisparityIndex) || holds(gdCompositionDistance)) {
        ComputeCompositionPairStatistic(in.Nd, in.L, 4, NucStateN, a, b);
        // r stays unfilled on this path, so the block after the switch must not store it.
        haveResult = false;
      } else {
        r = NoOfDiffDistance(FoldPairTable(PairCounts), in);
      }
      break;
    case gdPropDist:
      r = PDistance(FoldPairTable(PairCounts), in);
      break;
    case gdJukesCantor:
      r = IsGamma ? JukesCantorGammaDist(in) : JukesCantorDist(in);
      break;
    case gdTajimaNei:
      // The hetero formulas need the ordered table, since its row and column sums give each
      // sequence its own base frequencies; folding would make the two equal.
      if (IsHetero)
        r = IsGamma ? TajimaNeiHeteroGammaDist(PairCounts, in) : TajimaNeiHeteroDist(PairCounts, in);
      else
        r = IsGamma ? TajimaNeiGammaDist(FoldPairTable(PairCounts), in)
                    : TajimaNeiDist(FoldPairTable(PairCounts), in);
      break;
    case gdKimura2para:
      r = IsGamma ? Kimura2ParaGammaDist(FoldPairTable(PairCounts), in)
                  : Kimura2ParaDist(FoldPairTable(PairCounts), in);
      break;
    case gdTamura:
      if (IsHetero)
        r = IsGamma ? TamuraHeteroGammaDist(PairCounts, in) : TamuraHeteroDist(PairCounts, in);
      else
        r = IsGamma ? TamuraGammaDist(FoldPairTable(PairCounts), in)
                    : TamuraDist(FoldPairTable(PairCounts), in);
      break;
    case gdTamuraNei:
      if (IsHetero)
        r = IsGamma ? TamuraNeiHeteroGammaDist(PairCounts, in) : TamuraNeiHeteroDist(PairCounts, in);
      else
        r = IsGamma ? TamuraNeiGammaDist(FoldPairTable(PairCounts), in)
                    : TamuraNeiDist(FoldPairTable(PairCounts), in);
      break;
    case gdLogDet:
      r = LogDetDist(PairCounts, in);
      break;
    case gdEmbryoWhole:
    case gdEmbryoExpression:
    case gdEmbryoWtd:
      r = EmbryoDist(PairCounts, in, DistModel);
      break;
    case gdTestRandom:
      r = RandomIdentityDist(BaseCounts, in);
      break;
    case gdAlleleFreqDist:
      ComputeCompositionPairStatistic(in.Nd, in.L, 4, NucStateN, a, b);
      haveResult = false;
      break;
    default:
      // A model this computer does not know must not pass as a matrix of invalid values.
      RaiseDistError(DistErrInternal, "Unsupported distance model for nucleotide sequences.");
  }
  if (haveResult) {
    if (r.Failed()) {
      LastErrorCode = r.ErrorCode;
      LastErrorMsg = r.ErrorMsg;
    } else {
      PairDistance = r.Distance;
      if (in.WantVariance) PairVariance = r.Variance;
    }
  }
  // Stands outside the haveResult block so that the paths that skip r are checked for an error
  // code too.
  if (LastErrorCode > 0) {
    PairDistance = InvalidDistValue;
    RaiseDistError(LastErrorCode, LastErrorMsg);
  }
}

void TNucDist::DoSimultaneousAnalysis(PDistanceMatrix target, bool) {
  // The estimator gets a raw pointer, so this local owner is declared before it and outlives it.
  // Planes built here are not stored in FPlanes.
  std::shared_ptr<const TNucBitPlanes> planes = FPlanes;
  if (!HasSiteWeights() && !planes) {
    auto built = std::make_shared<TNucBitPlanes>();
    built->Build(*Sequences, NoOfSeqs, NoOfSites);
    planes = std::move(built);
  }
  TSimultaneousTN estimator(*this, SiteWeights(), HasSiteWeights() ? nullptr : planes.get());
  try {
    estimator.Run(target);
  } catch (const EDistComputationError&) {
    PairDistance = InvalidDistValue;
    throw;
  }
  // Reached only after Run succeeds; after an exception these three fields keep the values of an
  // earlier estimate.
  SimultaneousStartLnL = estimator.StartLogLikelihood;
  SimultaneousFinalLnL = estimator.FinalLogLikelihood;
  SimultaneousRounds = estimator.Rounds;
}

}  // namespace kest
