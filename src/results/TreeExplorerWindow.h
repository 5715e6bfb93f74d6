#pragma once
// What the tree display set-up and the openers ask of a tree explorer window. The window is built above
// this folder and installs its factory at start-up; tests install a recording one.
#include <functional>
#include <memory>
#include <string>

namespace kest {

class TAnalysisInfo;
class TComputeParsimInfo;
class TLittleBootstrapsVaduzaze;
class TTreeList;

class ITreeExplorerWindow {
 public:
  virtual ~ITreeExplorerWindow() = default;

  // Attaches a finished analysis (the window owns it from here on) and sets up every box from its lists.
  virtual void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) = 0;
  // The same with the little-bootstraps time tree on a tab of its own (the window owns both).
  virtual void SetAnalysisInfoWithDivTimes(std::unique_ptr<TAnalysisInfo> info,
                                           std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) = 0;
  // Sequences of a parsimony analysis, kept by the window for branch lengths and ancestral states.
  virtual void SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info) = 0;
  virtual void ShowWindow() = 0;
  virtual void AutoSizeTree(bool rebuild) = 0;
  virtual void SetIgnoreMouse(bool ignore) = 0;
  virtual void ActionAncStateShowAllExecute() = 0;
  // The current box writes its state labels beside the tips only.
  virtual void ShowStateLabelsAtTipsOnly() = 0;
  virtual void ActionLinearizedExecute() = 0;
  virtual void ActionRootByOutgroupExecute() = 0;
  // Toggles the current tree between topology and branch lengths.
  virtual void ActionTopologyExecute() = 0;
  virtual bool ShowsTopologyOnly() const = 0;
  virtual void CaptionHideActionExecute() = 0;
  // The current box's coverage display reset, then its action switches it on.
  virtual void ActionDataCoverageDisplayExecute() = 0;
  // The parsimony branch-length question, after the window is shown.
  virtual void OfferMPBranchLengths() = 0;
  // Gene duplications: the current box draws the flagged nodes' markers (speciation markers when any was
  // found) and no branch values.
  virtual void ShowGeneDupMarkers(bool geneDupsFound, bool speciationsFound) = 0;
  // Roots the shown gene tree above its display node (1-based), where the user rooted it.
  virtual void RootGeneTreeAt(int node) = 0;
  virtual void RepaintTree() = 0;
  // Remote-service ancestral analyses: the ancestral-state panels show site number site first.
  virtual void SetVorelSite(int site) = 0;
  // The species pictures of the folder beside the taxa they show.
  virtual void LoadSpeciesImages(const std::string& folder) = 0;
  // The tree and (when the file exists) the consensus tree of a finished IQ-TREE 2 run; raises when either
  // file does not import.
  virtual void ImportIQTreeResults(const std::string& treeFile, const std::string& consensusFile) = 0;

  // False with the reason when the file could not be written.
  virtual bool SaveSession(const std::string& fileName, std::string& error) = 0;
  virtual bool OpenSession(const std::string& fileName) = 0;
  virtual bool ImportNewickFile(const std::string& fileName, bool unroot) = 0;
  // The window owns the list from here on.
  virtual bool ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout,
                            const std::string& fileName) = 0;
  // The window's open-file dialog; false when cancelled.
  virtual bool ExecuteOpenFileDialog(std::string& fileName) = 0;
  virtual void RefreshAfterOpen() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // Frees the window (later, when it is on screen).
  virtual void Free() = 0;
};

struct TTreeExplorerFree {
  void operator()(ITreeExplorerWindow* w) const {
    if (w) w->Free();
  }
};
using TTreeExplorerPtr = std::unique_ptr<ITreeExplorerWindow, TTreeExplorerFree>;

class TWorkflowElement;
// How a tree window joins the forms of the workflow element that owns its request; the workflows install it.
using TTreeWindowWorkflowRegistrar =
    std::function<void(TWorkflowElement& owner, ITreeExplorerWindow& window)>;
// Returns the registrar installed before.
TTreeWindowWorkflowRegistrar SetTreeWindowWorkflowRegistrar(TTreeWindowWorkflowRegistrar registrar);

using TTreeExplorerFactory = std::function<ITreeExplorerWindow*()>;
// Returns the factory installed before.
TTreeExplorerFactory SetTreeExplorerFactory(TTreeExplorerFactory factory);
// Raises "The tree explorer is not available in this build" without a factory.
TTreeExplorerPtr NewTreeExplorerWindow();

}  // namespace kest
