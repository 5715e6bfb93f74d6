/*
 * Lets the ancestral-state exporters read a likelihood analyzer through their general source
 * interface: counts and state probabilities are forwarded to the analyzer, while names come from
 * the list given at construction. The analyzer is held by reference, so it must outlive this
 * object.
 */
#include "results/MLAncStateSource.h"

#include "core/KestErrors.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "tree/TreeData.h"
#include "treebuild/TreeComputer.h"

namespace kest {

TMLAnalyzerAncStateSource::TMLAnalyzerAncStateSource(TMLTreeAnalyzer& Analyzer,
                                                     std::vector<std::string> Names)
    : FAnalyzer(Analyzer), FNames(std::move(Names)) {
  if (!FAnalyzer.MLTree)
    throw EKestError("APPLICATION ERROR: ancestral states asked of an analysis without ML tree");
}

int32_t TMLAnalyzerAncStateSource::NoOfSeqs() const {
  return FAnalyzer.NoOfSeqs();
}

int64_t TMLAnalyzerAncStateSource::NoOfSites() const {
  return FAnalyzer.NoOfSites();
}

// An index outside the list gives an empty string: with 3 names, -1 and 3 both do.
std::string TMLAnalyzerAncStateSource::SeqName(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(FNames.size()) ? FNames[static_cast<size_t>(i)] : std::string();
}

bool TMLAnalyzerAncStateSource::GetAncStateProb(std::vector<TAncStateRec>& states, int64_t node,
                                                int64_t site) {
  return FAnalyzer.GetAncStateProb(states, node, site);
}

// Builds a fresh tree for each call, so labelling many nodes repeats that work.
std::string TMLAnalyzerAncStateSource::ParentOfLabel(int32_t node) const {
  return kest::ParentOfLabel(*TreeData(), node);
}

std::unique_ptr<TTreeData> TMLAnalyzerAncStateSource::TreeData() const {
  auto tree = std::make_unique<TTreeData>(FAnalyzer.NoOfSeqs(), true, true, false);
  FAnalyzer.MLTree->GetTreeData(*tree);
  return tree;
}

}  // namespace kest
