#pragma once
// The likelihood analyzer as the ancestral-state exporters read it: its ML tree's nodes, tips first and the
// root last, with the states most probable first.
#include <memory>
#include <string>
#include <vector>

#include "results/AncStatesExport.h"

namespace kest {

class TMLTreeAnalyzer;

class TMLAnalyzerAncStateSource : public TAncStateSource {
 public:
  // The analyzer must have its ML tree; names one per sequence.
  TMLAnalyzerAncStateSource(TMLTreeAnalyzer& Analyzer, std::vector<std::string> Names);
  int32_t NoOfSeqs() const override;
  int64_t NoOfSites() const override;
  std::string SeqName(int32_t i) const override;
  bool GetAncStateProb(std::vector<TAncStateRec>& states, int64_t node, int64_t site) override;
  std::string ParentOfLabel(int32_t node) const override;
  // The ML tree in the numbering of the states, for the exporters' tree view.
  std::unique_ptr<TTreeData> TreeData() const;

 private:
  TMLTreeAnalyzer& FAnalyzer;
  std::vector<std::string> FNames;
};

}  // namespace kest
