#pragma once
// TSubstitutionModel: the abstract base of every substitution model of the likelihood engine. It holds the
// state space, equilibrium frequencies, rate categories, invariant proportion and site weights, and
// summarises the aligned sequences: a code per site, per-site coverage, counts, and start values for rate
// variation.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Cancellable.h"
#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"
#include "core/StringList.h"
#include "ml/matrix/ExtMatrix.h"

namespace kest {

class TMLTree;
class TMLTreeNode;

// Site codes: 0 or more an unambiguous state; these for the rest.
constexpr int32_t kSiteVariable = -1;
constexpr int32_t kSiteGap = -2;
constexpr int32_t kSiteOther = -3;

// Per-sequence pair counts, Count x N x N, zero-filled: [i][x][y] counts the sites where the sequence at
// position i of the similarity order has state x and its partner state y.
struct TPairCounts {
  int32_t Count = 0;
  int32_t N = 0;
  std::vector<int32_t> Data;
  int32_t& At(int i, int x, int y) { return Data[(static_cast<size_t>(i) * N + x) * N + y]; }
  int32_t At(int i, int x, int y) const { return Data[(static_cast<size_t>(i) * N + x) * N + y]; }
};
void AllocPairCounts(TPairCounts& A, int32_t Count, int32_t N);
void FreePairCounts(TPairCounts& A, int32_t Count, int32_t N);

using TModelProgressEvent = std::function<void(int32_t Progress, const std::string& Status)>;

// The spectral form of a model's matrices: P(d) = V diag(exp(Lambda d)) VInv at distance d, S x S row-major.
struct TEigenSystem {
  int32_t S = 0;
  std::vector<double> Lambda, V, VInv;
};

class TSubstitutionModel : public TCancellable {
 public:
  TSubstitutionModel(bool UseInvar, int32_t NoOfRates);
  ~TSubstitutionModel() override = default;

  Extended Delta = 1e-5;
  int32_t MaxIter = 20;
  // The threads of the model's sequence summary and distance matrices.
  int32_t NoOfThreads = 1;
  // Index 1..NoOfSites; entry 0 is not used.
  std::vector<int32_t> SiteStates;
  // Index 1..NoOfSites: bit x set when every character of the site allows state x (a gap or an unknown
  // character allows all, an ambiguity code its own states). The invariant class gives a site the summed
  // frequencies of these states: an ambiguity code can rule a constant site's state out, and a site without
  // any unambiguous character may still be invariant.
  std::vector<uint32_t> SiteStateSets;
  std::atomic<bool> Cancelled{false};
  int64_t TotalNoOfSites = 0;
  // Index 1..NoOfSites: sequences with an unambiguous state at the site.
  std::vector<int32_t> Coverage;
  int32_t NoOfRates = 1;
  int32_t NoOfStates = 0;
  std::vector<Extended> Rate;
  std::vector<Extended> Freq;
  uint8_t SeqDataType = 0;  // 0 nucleotide, 1 amino acid
  bool UseInvar = false;
  Extended Invar = 0;
  int32_t NoOfInvarSites = 0;
  int32_t SiteCoverage = 0;
  int32_t NoOfGapSites = 0;
  // Weight of site s at index s (1..NoOfSites); not owned; nullptr is weight 1 everywhere.
  const std::vector<int32_t>* BootTable = nullptr;
  // The likelihood tree leaves the sites of weight 0 out of its configurations and patterns: for a table
  // whose zeros stay where they are for the tree's life (a bootstrap replicate's).
  bool SkipWeightlessSites = false;
  int64_t NoOfSites = 0;
  int64_t NoOfCountedStates = 0;
  int64_t NoOfCommonSites = 0;
  bool ParamsReady = false;
  TModelProgressEvent OnProgress;

  void SetCancelled(bool Value) override { Cancelled = Value; }
  // Raises EAbort "Operation aborted" when a cancel was requested.
  void CheckCancel() const;
  void SetBootTable(const std::vector<int32_t>* Table) { BootTable = Table; }
  // The sites the data stand for: with weights (a weighted subsample or site patterns) the weighted total,
  // which the constant-site count and the information criteria are measured against.
  int64_t WeightedNoOfSites() const { return BootTable && TotalNoOfSites > 0 ? TotalNoOfSites : NoOfSites; }
  // The upper bound of Invar: the weighted share of the sites that the likelihood gives the invariant class,
  // every site whose code is a state, below the coverage cut-off or not, weighted as the tree weights its
  // patterns. NoOfInvarSites counts the covered ones only and would hold Invar below its optimum.
  Extended InvarClassShare() const;
  Extended GetFreq(int i) const { return Freq[static_cast<size_t>(i)]; }
  // The invariant class's probability of site s before the factor Invar: the frequencies of its allowed
  // states summed (the constant state's frequency when the sets are not known).
  Extended InvarSiteFreq(int64_t s) const;
  // False where InvarSiteFreq(s) is 0 for want of a state that every sequence allows at site s.
  bool MayBeInvariant(int64_t s) const {
    if (s >= 0 && s < static_cast<int64_t>(SiteStateSets.size()))
      return SiteStateSets[static_cast<size_t>(s)] != 0;
    if (s < 0 || s >= static_cast<int64_t>(SiteStates.size())) return false;
    const int32_t x = SiteStates[static_cast<size_t>(s)];
    return x >= 0 && x < NoOfStates;
  }
  Extended GetRate(int i) const;

  virtual void SetParamsFromSeqs(const TStringList& Seqs);
  virtual void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) = 0;
  // P[i][j] := probability of state j after d expected substitutions per site from state i.
  virtual void ComputeProbOfChange(TExtMatrix& P, Extended d) = 0;

  // The node's matrix of every rate category for branch length b.
  void ComputeNodeProbOfChange(TMLTreeNode& Node, Extended b);
  // The eigen system of ComputeProbOfChange where the model has one (false otherwise).
  virtual bool GetEigenSystem(TEigenSystem& E) const {
    (void)E;
    return false;
  }

  // The sequence summary; PairCounts may be null.
  void SummarizeSeqs(const TStringList& Seqs, TPairCounts* PairCounts, int32_t& UsedSites,
                     int32_t& UnchangedSites, Extended& RateSum, Extended& RateSqSum);
  // Order[0..n-1]: a chain in which each sequence is followed by the most similar of those after it.
  void OrderSeqsBySimilarity(const TStringList& Seqs, std::vector<int>& Order) const;
  void SetSiteCoverage(const TStringList& Seqs);
  // The coverage cut-off that keeps the most covered characters while keeping at least half the sites.
  int32_t ComputeSiteCoverage(const TStringList& Seqs);
  int32_t GetNoOfCoveredSites(const TStringList& Seqs);
  Extended GetAverageCoverage(const TStringList& Seqs);
  // Weighted p-distances into the full square D (diagonal untouched; -1 for a pair without a comparable
  // site); false when any pair was compared at fewer than 10 sites.
  bool ComputePDistMatrix(const TStringList& Seqs, PDistanceMatrix D);

  // The state code of a character under this model's data type.
  int32_t StateCode(char c) const;
  // The states a character allows as bits (state x is bit x); every state for a gap or an unknown one.
  uint32_t StateSet(char c) const;

 protected:
  void DoProgress(int32_t Progress, const std::string& Status) const {
    if (OnProgress) OnProgress(Progress, Status);
  }
  int32_t SiteWeight(int64_t s) const;
  bool IsValidLetter(char c) const;
  // count(c, w) for every character of a site of nonzero weight w, the sites read to the first sequence's
  // length.
  template <class F>
  void ForEachWeightedChar(const TStringList& Seqs, F&& count) const {
    const int64_t len = Seqs.Count() > 0 ? static_cast<int64_t>(Seqs[0].size()) : 0;
    for (int64_t s = 1; s <= len; ++s) {
      const int32_t w = SiteWeight(s);
      if (w == 0) continue;
      for (int i = 0; i < Seqs.Count(); ++i) {
        const std::string& seq = Seqs[i];
        if (s <= static_cast<int64_t>(seq.size())) count(seq[static_cast<size_t>(s - 1)], w);
      }
    }
  }
};

}  // namespace kest
