#pragma once
// The NEXUS text of a time tree: a TAXA block, a TREES block with a translate table, and a bracketed
// annotation after every node (rate, branch length, relative time with its error, divergence time and its
// interval, data coverage) that tree viewers read as node attributes. Only the ingroup clade is written.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace kest {

// What the writer reads of one node of a time tree; indices are positions in the node array, -1 when
// absent. A node lacking either descendant is a tip.
struct TNexusTimeNode {
  int32_t Anc = -1;
  int32_t Des1 = -1;
  int32_t Des2 = -1;
  double blen = 0;
  double rate = 0;
  long double height = 0;
  long double Vh = 0;
  double DataCoverage = 0;
  bool IsOutgroup = false;
  bool IsTip() const { return Des1 < 0 || Des2 < 0; }
};

// A node index to a time (divergence time or a bound of its interval).
using TNodeTimeFunc = std::function<long double(int32_t)>;

class TNexusWriter {
 public:
  TNexusWriter() = default;

  // Root is the index of the tree's root; its first descendant is the ingroup clade. Entry i of the nodes
  // for i below the taxon count is taxon i's tip.
  void Initialize(int32_t root, std::vector<TNexusTimeNode> nodes, const std::vector<std::string>& names,
                  int32_t noOfTaxa);
  void InitializeWithTimes(int32_t root, std::vector<TNexusTimeNode> nodes, long double timeFactor,
                           const std::vector<std::string>& names, int32_t noOfTaxa);

  std::unique_ptr<TStringList> BuildNexusStrings();

  std::string CIName = "rizivoz";
  bool ExportDataCoverage = false;
  bool ExportRates = false;
  bool ExportRizIvozStdErr = false;
  bool IsTipDated = false;
  TNodeTimeFunc DivTimeFunc;
  TNodeTimeFunc CILowerFunc;
  TNodeTimeFunc CIUpperFunc;

  bool HasTimes() const { return FHasTimes; }
  bool Initialized() const { return FInitialized; }
  long double TimeFactor() const { return FTimeFactor; }

 private:
  std::string NodeNewick(int32_t node) const;
  std::string Annotation(int32_t node) const;
  std::string BranchLength(int32_t child) const;

  int32_t FRoot = -1;
  std::vector<TNexusTimeNode> FNodes;
  std::vector<std::string> FNames;
  std::vector<std::string> FIngroupNames;
  std::vector<int32_t> FIngroupNumbers;
  int32_t FNoOfTaxa = 0;
  long double FTimeFactor = 1.0L;
  bool FHasTimes = false;
  bool FInitialized = false;
  TStringList FLines;
};

// One node of an ordinary tree for a NEXUS tree file: nodes 0 to n-1 are the tips of taxa 0 to n-1;
// Label (a support value) is written after an internal node.
struct TNexusTreeNode {
  int32_t Des1 = -1;
  int32_t Des2 = -1;
  double BLen = 0;
  std::string Label;
};

// A NEXUS file of one tree: a TAXA block, a TREES block with a translate table, and the tree with numbered
// taxa, its branch lengths (when asked for) written to read back as the very values.
std::unique_ptr<TStringList> BuildNexusTreeFile(const std::vector<std::string>& names,
                                                const std::vector<TNexusTreeNode>& nodes, int32_t root,
                                                bool withLengths, bool rooted);

// A taxon name as a NEXUS word: blanks become "_"; a name holding NEXUS punctuation is quoted, a quote
// doubled, so that it cannot end the list or attach a label to the wrong taxon.
std::string NexusTaxonWord(const std::string& name);

}  // namespace kest
