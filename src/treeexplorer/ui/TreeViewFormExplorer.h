/*
 * Lets code that knows only ITreeExplorerWindow drive a TTreeViewForm. The adapter keeps a
 * reference to the form and no other data, so what a call changes lies in the form. Analysis,
 * parsimony data, dated tree and tree list arrive as unique_ptr, which means the caller gives up
 * ownership with the call. Openers and importers report success as a bool, and SaveSession has an
 * error text besides.
 */
#pragma once
// The tree explorer as the display set-up and the openers see it: each call goes to the window's own
// operation, or to its action of that name when the window has one.
#include "results/TreeExplorerWindow.h"

namespace kest {

// A forward declaration is enough for the reference held here; code that calls members on the
// result of Form() has to include the form's own header.
class TTreeViewForm;

class TTreeViewFormExplorer : public ITreeExplorerWindow {
 public:
  explicit TTreeViewFormExplorer(TTreeViewForm& form) : F(form) {}
  TTreeViewForm& Form() const { return F; }

  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) override;
  void SetAnalysisInfoWithDivTimes(std::unique_ptr<TAnalysisInfo> info,
                                   std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) override;
  void SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info) override;
  void ShowWindow() override;
  void AutoSizeTree(bool rebuild) override;
  void SetIgnoreMouse(bool ignore) override;
  void ActionAncStateShowAllExecute() override;
  void ShowStateLabelsAtTipsOnly() override;
  void ActionLinearizedExecute() override;
  void ActionRootByOutgroupExecute() override;
  void ActionTopologyExecute() override;
  bool ShowsTopologyOnly() const override;
  void CaptionHideActionExecute() override;
  void ActionDataCoverageDisplayExecute() override;
  void OfferMPBranchLengths() override;
  void ShowGeneDupMarkers(bool geneDupsFound, bool speciationsFound) override;
  void RootGeneTreeAt(int node) override;
  void RepaintTree() override;
  void SetVorelSite(int site) override;
  void LoadSpeciesImages(const std::string& folder) override;
  void ImportIQTreeResults(const std::string& treeFile, const std::string& consensusFile) override;
  bool SaveSession(const std::string& fileName, std::string& error) override;
  bool OpenSession(const std::string& fileName) override;
  bool ImportNewickFile(const std::string& fileName, bool unroot) override;
  bool ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout, const std::string& fileName) override;
  bool ExecuteOpenFileDialog(std::string& fileName) override;
  void RefreshAfterOpen() override;
  void SetCaption(const std::string& caption) override;
  std::string Caption() const override;
  void Free() override;

 private:
  void Trigger(const char* name);
  // Not owned: the form has to outlive this adapter.
  TTreeViewForm& F;
};

}  // namespace kest
