#pragma once
// One branch of a tree as the bipartition of the taxa it separates.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

class TTreeSplit {
 public:
  int32_t AncestorIndex = -1;
  std::vector<int32_t> CladeTaxa;
  std::vector<int32_t> OtherTaxa;
  int32_t NodeIndex = -1;
  bool IsDes1 = false;
  bool IsDes2 = false;
  bool IsLeaf = false;

  void AddCladeTaxon(int32_t index) { CladeTaxa.push_back(index); }
  void AddOtherTaxon(int32_t index) { OtherTaxa.push_back(index); }

  // True when the "1" taxa of the split string are one side and the "0" taxa the other (either way round).
  bool Matches(const std::string& splitString) const;
};

}  // namespace kest
