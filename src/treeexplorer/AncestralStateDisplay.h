#pragma once
// What the tree explorer writes at the nodes for one site of an ancestral-state analysis: the parsimony
// state sets (all letters, one extended letter, unambiguous letters only) and the likelihood states (all
// likely ones, the most probable, the confident one), when states can be shown at all, and the short-lived
// navigators that find the next or previous site at which a branch changes state.
#include <cstdint>
#include <string>
#include <vector>

#include "ml/tree/AncStateRec.h"
#include "results/AncStatesExport.h"
#include "treeexplorer/AncStateMode.h"

namespace kest {

class TComputeParsimInfo;
class TTreeData;

// One node's text from its bit-coded parsimony set (nucleotide or amino-acid letters).
std::string MPStateText(uint32_t set, bool nucleotides, TAncStateMode mode);
// Texts of nodes 0 .. 2n-2 of the tree at the 0-based site; the tree is handed to the computer first.
std::vector<std::string> MPStateTexts(TComputeParsimInfo& info, const TTreeData& tree, int32_t site,
                                      TAncStateMode mode);
// One node's text at the 0-based site: "-" when the source has no states for it.
std::string MLStateText(TAncStateSource& source, int64_t node, int32_t site, TAncStateMode mode);

// For each node of the shown tree (0-based, tree numbering) the node of the source tree that splits the
// taxa into the same sides, or -1 (a root placed elsewhere). Both trees have the same taxa in one order.
std::vector<int32_t> MatchNodesBySides(const TTreeData& shown, const TTreeData& source);

// The likelihood states as the shown tree numbers its nodes, whatever root the window gave it.
class TShownTreeAncStateSource : public TAncStateSource {
 public:
  TShownTreeAncStateSource(TAncStateSource& source, std::vector<int32_t> nodeMap);
  int32_t NoOfSeqs() const override;
  int64_t NoOfSites() const override;
  std::string SeqName(int32_t i) const override;
  bool GetAncStateProb(TAncStateRecArray& states, int64_t node, int64_t site) override;
  std::string ParentOfLabel(int32_t node) const override;
  int32_t SourceNode(int64_t node) const;

 private:
  TAncStateSource& FSource;
  std::vector<int32_t> FMap;
};

// The text and probability of a node at a 1-based site for the spreadsheet exports; states receives the
// sorted probabilities. probability is -1 when no state qualifies.
void GetMLAncState(TAncStateSource& source, int64_t node, int64_t site, TAncStateRecArray& states,
                   TAncStateMode mode, double& probability, std::string& text);

// Whether the window can show states: never for a subsampling analysis; else with at least one procedure,
// the rectangular traditional style, no condensed display and a tree of the collection (not the consensus).
struct TAncStateAvailability {
  bool Subsampling = false;
  bool AnyProcedure = false;
  bool Traditional = true;
  bool Rectangular = true;
  bool Condensed = false;
  int32_t TreeIndex = 1;
};
bool AncStatesAvailable(const TAncStateAvailability& a);

// Nodes are 0-based indices of the tree's numbering; site is the shown site's 1-based number; the answer is
// a 1-based site number strictly after (or before) it, or -1.
class IAncestralStatesNavigation {
 public:
  virtual ~IAncestralStatesNavigation() = default;
  virtual int64_t NextChangeSite(int64_t node, int64_t ancestor, int64_t site) = 0;
  virtual int64_t PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) = 0;
};

class TAbstractAncestralStatesNavigation : public IAncestralStatesNavigation {};

// Compares state-set texts: an ambiguous set differs from each of its members. The computer must hold the
// shown tree.
class TMPAncestralStatesNavigation : public TAbstractAncestralStatesNavigation {
 public:
  TMPAncestralStatesNavigation(TComputeParsimInfo& info, bool useIupacCodes);
  int64_t NextChangeSite(int64_t node, int64_t ancestor, int64_t site) override;
  int64_t PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) override;
  bool UseIupacCodes;

 private:
  bool Differs(int64_t node, int64_t ancestor, int32_t site);
  // The set of the site last computed.
  std::string GetStateText(int64_t node) const;
  TComputeParsimInfo& FInfo;
  mutable std::vector<uint32_t> FSets;
};

// Compares the most probable states only.
class TMLAncestralStatesNavigation : public TAbstractAncestralStatesNavigation {
 public:
  explicit TMLAncestralStatesNavigation(TAncStateSource* source);
  int64_t NextChangeSite(int64_t node, int64_t ancestor, int64_t site) override;
  int64_t PreviousChangeSite(int64_t node, int64_t ancestor, int64_t site) override;

 private:
  bool Differs(int64_t node, int64_t ancestor, int64_t site);
  TAncStateSource* FSource;
  TAncStateRecArray FNodeStates, FAncStates;
};

}  // namespace kest
