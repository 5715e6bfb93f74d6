#pragma once
// Parsimony statistics of one fixed tree, site by site over whole coded rows: the tree length, CI, RI and
// RC for all and for informative sites, the most-parsimonious state sets of every node at a site, and
// branch lengths averaged over all equally parsimonious reconstructions.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "treebuild/MPTree.h"

namespace kest {

class TTreeData;

// What the averaging over reconstructions asks of whoever runs it: progress rows, the Stop button, its
// questions and the path-limit prompt. The defaults show nothing and never stop.
class TAvgBranchLengthsControl {
 public:
  virtual ~TAvgBranchLengthsControl() = default;
  virtual void SetStatus(const std::string& /*name*/, const std::string& /*value*/) {}
  virtual void SetPercent(int32_t /*percent*/) {}
  virtual bool StopRequested() { return false; }
  virtual void ClearStopRequest() {}
  // Yes/No; true for Yes.
  virtual bool Confirm(const std::string& /*question*/) { return true; }
  virtual void ShowMessage(const std::string& /*text*/) {}
  // The path-limit prompt, loaded with numPaths: 1 continues at the site, 3 goes to the next site, any
  // other value leaves everything unchanged. numPaths and askAgain come back as the user left them.
  virtual int32_t AskPathLimit(int64_t& /*numPaths*/, bool& /*askAgain*/) { return 1; }
};

// Index values of ComputeTreeIndices; a consistency index without steps to divide by is NaN (shown as
// not applicable, see ParsimIndexText).
struct TParsimTreeIndices {
  double CI = 0, RI = 0, RC = 0;
  double InfoCI = 0, InfoRI = 0, InfoRC = 0;
};

// "n/a" for an index that cannot be computed, otherwise the value with the digits asked for.
std::string ParsimIndexText(double value, int32_t digits = 3);

class TComputeParsimInfo {
 public:
  TComputeParsimInfo() = default;

  int32_t CurrentSite = -1;
  int64_t MaxPathsPerSite = 50000000;
  // The path limit every averaging starts with.
  int64_t InitialMaxPathsPerSite = 50000000;
  bool AskAgain = true;
  bool AvgBranchLengthsDone = false;
  int32_t NoOfSites = -1;

  void SetTreeData(const TTreeData& tree);
  void SetSeqs(TParsimRows rows);
  void SetIsNucData(bool nuc);
  bool IsNucData() const { return FIsNucData; }
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  const TParsimRows& Seqs() const { return FSeqs; }

  int32_t ComputeTreeLength();
  TParsimTreeIndices ComputeTreeIndices();
  // Final state sets of nodes 0 .. 2n-2 at the site (all zero without data).
  void ComputeSiteAncStates(int32_t site, std::vector<uint32_t>& dest);
  // One average per branch (nodes 0 .. 2n-3); a stop keeps the sites finished before it.
  void ComputeAverageBranchLengths(std::vector<double>& dest, TAvgBranchLengthsControl& control);

  // Loaded-site state, exposed for the exporters.
  bool IsConstantSite() const { return FIsConstantSite; }
  bool HasData() const { return FHasData; }
  // -1 without data, 0 for a constant site, else the site's Fitch changes.
  int32_t SiteTreeLength(int32_t site);

 private:
  void SetSite(int32_t site);
  void DownPass();
  void UpPass();
  bool IsInformativeSite() const;
  // s, g and m of the loaded site; false when it does not count.
  bool SiteIndexInfo(int32_t site, int64_t& s, int64_t& g, int64_t& m);
  uint32_t AllStates() const;
  void BuildCandidates();
  bool EnumerateSite(TAvgBranchLengthsControl& control);
  void ScorePath(int32_t v);
  bool NextPath();

  bool FIsNucData = true;
  int32_t FNoOfStates = 4;
  int32_t FNoOfOTUs = 0;
  int32_t FRoot = -1;
  TParsimRows FSeqs;
  std::vector<std::pair<int32_t, int32_t>> FNodePairs;
  std::vector<double> FBLens;
  std::vector<int32_t> FPostOrder;
  std::vector<uint32_t> FSiteStates, FDownSets, FUpSets, FFinalSets;
  bool FIsConstantSite = false;
  bool FHasData = false;
  int64_t FChangeCount = 0;
  // Averaging over reconstructions.
  std::vector<std::vector<uint32_t>> FCandidateStates;
  std::vector<int32_t> FChoiceIndex;
  int64_t FPathChanges = 0;
  int64_t FMinPathChanges = 0;
  int64_t FEquivocalPathsFound = 0;
  bool FPathCounted = false;
  std::vector<int64_t> FPathBranchChanges, FSiteBranchChanges;
  std::vector<double> FAvgBranchLengths;
  int64_t FCallCounter = 0;
};

}  // namespace kest
