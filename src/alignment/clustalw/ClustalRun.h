#pragma once
// One in-process multiple alignment, stage by stage: pairwise distances, the rooted guide tree with weights
// and groups, and progressive profile alignment. Computes in integers, truncating toward zero; rows are
// addressed from 1 (position 0 is unused) and end with kRowEnd. The worker thread drives it; tests run the
// stages directly.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "alignment/clustalw/ClustalMatrices.h"

namespace kest {

class TTreeData;

inline int32_t FloorLog2(int32_t v) {
  int32_t d = 0;
  while (v > 1) v >>= 1, ++d;
  return d;
}

struct TClustalWSettings {
  double DNAGapOpen = 15.0;
  double DNAGapExtend = 6.66;
  double ProteinGapOpen = 10.0;
  double ProteinGapExtend = 0.2;
  double DNAPairwiseGapOpen = 15.0;
  double DNAPairwiseGapExtend = 6.66;
  double ProteinPairwiseGapOpen = 10.0;
  double ProteinPairwiseGapExtend = 0.1;
  int32_t GapSeparationDistance = 4;
  int32_t DivergentCutoff = 30;
  double TransitionWeight = 0.5;
  std::string ProteinMatrix = "gonnet";
  std::string DNAMatrix = "iub";
  bool UseNegativeMatrix = false;
  bool ResidueSpecificPenalty = true;
  bool HydrophilicPenalty = true;
  bool EndGapSeparation = false;
  bool IsNucleotide = true;
};

// Rows and profiles are addressed from 1, position 0 being a boundary; a build without NDEBUG (the Debug
// test build) or with KEST_CHECKED_INDEXING stops on any position outside them.
#if !defined(NDEBUG) || defined(KEST_CHECKED_INDEXING)
inline constexpr bool kCheckedIndexing = true;
#else
inline constexpr bool kCheckedIndexing = false;
#endif

template <class T>
class TOneBased : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  T& operator[](size_t p) { return std::vector<T>::operator[](Checked(p)); }
  const T& operator[](size_t p) const { return std::vector<T>::operator[](Checked(p)); }

 private:
  size_t Checked(size_t p) const {
    if constexpr (kCheckedIndexing)
      if (p >= this->size())
        throw std::out_of_range("aligner position " + std::to_string(static_cast<ptrdiff_t>(p)) +
                                " outside 0.." + std::to_string(this->size()) + "-1");
    return p;
  }
};

using TCodeRow = TOneBased<uint8_t>;

// A node of the rooted guide tree; -1 links are absent.
struct TGuideNode {
  int32_t Left = -1;
  int32_t Right = -1;
  int32_t Parent = -1;
  double BranchLength = 0;
  bool Leaf = false;
  int32_t LeafCount = 0;
};

// Per-profile-alignment working data of one set of rows.
struct TProfileSet {
  std::vector<TCodeRow> Rows;  // codes at 1..L, padded with kAlignerGap, then kProfileRowEnd
  std::vector<int32_t> Weights;
  int32_t Length = 0;
};

// Profile rows 0..L+1 of 35 integers: 0..23 residue codes, 30 and 31 the gap codes, 32 open, 33 ext.
using TProfile = TOneBased<std::array<int32_t, 35>>;
inline constexpr int32_t kOpenEntry = 32;
inline constexpr int32_t kExtEntry = 33;

// Gap counts per column (0-based) and the open and ext entries of the profile (Length + 2 rows).
std::vector<int32_t> ProfileGapPenalties(const TProfileSet& set, int32_t G, int32_t X,
                                         const TClustalWSettings& settings, TProfile& profile);
void ScoreProfile(TProfile& profile, const TProfileSet& set, const std::vector<int32_t>& gaps,
                  const TScoreMatrix& S);
void CountProfile(TProfile& profile, const TProfileSet& set);

// One edit of an alignment: a pair aligned, or a run of rows of the first (Del) or columns of the second
// (Add) against gaps.
struct TEdit {
  enum TKind : uint8_t { Match, Del, Add } Kind;
  int32_t Count;
};

// Aligns profile 1's columns 1..L1 with profile 2's 1..L2 in linear space; sets the alignment's score.
std::vector<TEdit> AlignProfiles(const TProfile& p1, const TProfile& p2, int32_t L1, int32_t L2,
                                 int32_t& score);

// The split of a divide-and-conquer alignment at the middle row: the first column maximising the sum of the
// forward and reverse scores (a tie moves only onto a column where the upper score does not end in a
// vertical gap and the lower one does), then, from the last column down, a split through a vertical gap
// (both gap scores plus gapBonus(j)) when strictly better. Returns the split's score.
template <class F>
int32_t ChooseSplit(const std::vector<int32_t>& CC, const std::vector<int32_t>& DD,
                    const std::vector<int32_t>& RR, const std::vector<int32_t>& SS, int32_t N, F gapBonus,
                    int32_t& midj, bool& gapSplit) {
  int32_t midh = CC[0] + RR[0];
  midj = 0;
  gapSplit = false;
  for (int32_t j = 0; j <= N; ++j) {
    const int32_t h = CC[j] + RR[j];
    if (h > midh || (h == midh && CC[j] != DD[j] && RR[j] == SS[j])) {
      midh = h;
      midj = j;
    }
  }
  for (int32_t j = N; j >= 0; --j) {
    const int32_t h = DD[j] + SS[j] + gapBonus(j);
    if (h > midh) {
      midh = h;
      midj = j;
      gapSplit = true;
    }
  }
  return midh;
}

// One progressive step as the profile alignment saw it: both profiles, the members of each side (0-based
// sequences) and the chosen path with its score. For diagnostics beside a peer.
struct TProfileStep {
  const TProfile& P1;
  const TProfile& P2;
  int32_t L1, L2;
  const std::vector<int32_t>& Side1;
  const std::vector<int32_t>& Side2;
  const std::vector<TEdit>& Edits;
  int32_t Score;
};

class TClustalRun {
 public:
  explicit TClustalRun(const TClustalWSettings& settings);
  ~TClustalRun();

  // Loads and codes the rows (at least two); recomputes the nucleotide flag from the first row.
  bool SetSequences(const std::vector<std::string>& rows);
  // Kept only when it has exactly n taxa; the pairwise stage is then skipped.
  bool SetGuideTree(const TTreeData& tree);
  bool HasGuideTree() const { return FTree != nullptr; }
  const TClustalWSettings& Settings() const { return FSettings; }
  int32_t Count() const { return FN; }

  // Call-backs: terminate request, bar ticks, the divergence question (true continues), internal error.
  std::function<bool()> Terminated;
  std::function<void()> PairwiseTick;
  std::function<void()> MultipleTick;
  std::function<bool()> AskDivergent;
  // Called after each profile alignment, before the rows are rebuilt (benches compare steps with a peer's).
  std::function<void(const TProfileStep&)> OnProfileStep;
  // Workers for the pairwise stage: 0 the hardware's count, 1 serial.
  int32_t PairwiseWorkers = 1;
  // Off only in peer comparisons, to see the later stages of a peer whose pairwise matrix is unweighted.
  bool WeightPairwiseTransitions = true;

  // Stage 1: fills D with distances. 1 done, 0 terminated, -1 no matrix.
  int32_t PairwiseAlign();
  // The guide tree from D: one node for two sequences, else neighbour joining.
  void BuildGuideTree();
  // Stages 2 and 3; returns n, or 0 when terminated or the similarity stage failed.
  int32_t ProgressiveAlign();

  // Guide-tree stage pieces (the node form lives between GuideTreeNodes and TreeGroups).
  void GuideTreeNodes();
  void SequenceWeights();
  bool TreeSimilarities();
  void TreeGroups();
  // The held guide tree (before rooting) as Newick with the given names and five decimals.
  std::string GuideTreeNewick(const std::vector<std::string>& names) const;

  // One progressive step; returns the profile score div 100, 0 with an empty group, -1 without a matrix.
  int32_t ProfileAlign(std::vector<int32_t>& groups);

  // The rows as text: gap codes as "-", letters in upper case.
  std::vector<std::string> ResultRows() const;

  // Working state, open to the tests.
  std::vector<TCodeRow> Rows;  // Rows[i] holds sequence i (0-based) at positions 1..Lengths[i]
  std::vector<int32_t> Lengths;
  std::vector<std::vector<double>> D;
  std::vector<int32_t> Weights;
  std::vector<std::vector<int32_t>> Groups;  // entries 1..n used
  std::vector<bool> Aligned;
  std::vector<int32_t> StepScores;  // ProfileAlign's result, step by step
  std::vector<TGuideNode> Nodes;
  int32_t Root = -1;
  bool DistanceTree = false;
  const TTreeData* GuideTree() const { return FTree.get(); }

  // Pairwise distance of two coded rows (positions 1..len) with the run's pairwise matrix and costs; ticks
  // through tick. Returns -1 when terminated.
  double PairDistance(const TCodeRow& a, int32_t la, const TCodeRow& b, int32_t lb,
                      const std::function<void()>& tick) const;
  // Pairwise matrix and gap costs (after PreparePairwise).
  bool PreparePairwise();
  int32_t PairwiseOpen(int32_t minLength) const;
  int32_t PairwiseExtend() const { return FPairExtend; }
  const TScoreMatrix& PairwiseMatrix() const { return FPairS; }
  int32_t PairwiseAverage() const { return FPairAverage; }
  // Ticks per pair pass, and the depth at which finished recursive calls tick.
  int32_t Steps = 1;
  int32_t TickDepth = 0;
  // Sets Steps and TickDepth for the loaded rows and gives both bar maxima.
  void PlanProgress(int32_t& pairwiseMax, int32_t& multipleMax);

 private:
  bool Stopped() const { return Terminated && Terminated(); }
  // Runs body for rows 0..rows-1 and ticks Steps times along them.
  void PassTicks(int32_t rows, const std::function<void(int32_t)>& body,
                 const std::function<void()>& tick) const;
  // PairDistance after its forward pass: the local best score and the cell where it ends.
  double PairDistanceFrom(const TCodeRow& a, int32_t la, const TCodeRow& b, int32_t lb, int32_t best,
                          int32_t endR, int32_t endC, const std::function<void()>& tick) const;
  void RootGuideTree();
  std::vector<int32_t> LeavesBelow(int32_t node) const;
  double PathLength(int32_t leaf, int32_t ancestor) const;
  bool ChooseProfileMatrix(int32_t meanIdentity, int32_t len1, int32_t len2, TScoreMatrix& S, int32_t& G,
                           int32_t& X) const;

  TClustalWSettings FSettings;
  TResidueTables FXref;
  int32_t FN = 0;
  std::unique_ptr<TTreeData> FTree;
  TScoreMatrix FPairS{};
  int32_t FPairAverage = 0;
  int32_t FPairScale = 100;
  int32_t FPairExtend = 0;
  double FPairOpenFactor = 1.0;
  double FPairExtendFactor = 1.0;
};

}  // namespace kest
