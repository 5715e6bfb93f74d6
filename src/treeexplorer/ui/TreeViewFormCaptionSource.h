#pragma once
// The tree explorer's own caption properties, as the caption templates read them under "TTreeViewForm".
#include "core/PropertySource.h"
#include "treeexplorer/ui/TreeExplorerHost.h"

namespace kest {

class TTreeViewFormCaptionSource : public IPropertySource {
 public:
  explicit TTreeViewFormCaptionSource(const ITreeExplorerHost& form) : F(form) {}
  std::string PropertyClassName() const override { return "TTreeViewForm"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

  double MolecularClockTest = 0;
  std::string CodonsUsed;

 private:
  const ITreeExplorerHost& F;
};

}  // namespace kest
