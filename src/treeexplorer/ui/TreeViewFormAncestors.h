#pragma once
// The tree explorer's ancestral states: the display procedures it installs on its boxes, the Ancestors
// menu and its actions, the site choice and the change stepping of the side panels, and the exports.
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "treedraw/TreeBox.h"
#include "treeexplorer/AncStateExportTables.h"
#include "treeexplorer/AncestralStateDisplay.h"
#include "treeexplorer/ui/TreeExplorerHost.h"

class QAction;
class QFileDialog;
class QMenu;

namespace kest {

class TMLAnalyzerAncStateSource;
class TMLTreeAnalyzer;

class TTreeViewFormAncestors : public QObject, public IAncestralStatesView {
  Q_OBJECT
 public:
  // Builds the actions and the Ancestors menu of the window.
  explicit TTreeViewFormAncestors(ITreeExplorerHost& form);
  ~TTreeViewFormAncestors() override;
  QMenu* AncestorsMenu() const { return FMenu; }
  QMenu* CharStatePopupMenu() const { return FCharStateMenu; }
  // A right click on the tree: the display modes join the tree's pop-up menu while states are shown.
  void PrepareCharStatePopup(QMenu& treePopup);

  // Fills the procedure slots from the parsimony data or the likelihood analyzer the window holds.
  void InstallParsimonyProcs();
  void SetupMLAncestralStates();
  bool AncStatesAvailable() const override;
  // The likelihood states of a node (1-based) at a site (0-based), most probable first (the information
  // window's). False without likelihood states or when they cannot be had.
  bool NodeStateProbs(int32_t node, int32_t site, TAncStateRecArray& states) override;
  void NodeStatesAt(TTreeBox& box, TAncStateMode mode, int32_t node, int32_t site,
                    std::string& states) override;
  // A session read in brings its own analyzer: the slots are filled again, and its states shown when
  // the analysis inferred them.
  void SessionLoaded();
  void UpdateAncStateActions();
  // Binds the ancestors panel and the quick-tools site box to the window.
  void WireFrames() override;
  void SyncAncestorsFrame() override;

  void ActionAncStateShowAllExecute(QObject* sender = nullptr);
  void ActionAncStateShowMostExecute();
  void ActionAncStateHideAmbiguousExecute();
  void ActionAncStateShowNoneExecute();
  void ActionAncStateExtendedExecute();
  void ActionAncStateFontExecute();
  void AncestorsSiteNumSEditChange(QObject* sender);
  // The boxes and panels show the site numbered number, or the first after it (the last when none is).
  void ShowSiteNumber(int32_t number);
  void NextAncStateChangeClick(QObject* sender);
  void PreviousAncStateChangeClick(QObject* sender);
  int64_t FindNextAncStateChange();
  int64_t FindPreviousAncStateChange();
  std::string AncStateModeName() const;
  // The mode of the current display action, for the caption.
  TAncStateMode AncStateMode() const override;
  QAction* CurrentAncStateAction() const { return FCurrentAction; }

  void ActionActStateExportMostProbableSequenceExecute();
  void ActionActStateExportCurrentSiteExecute();
  void ActionAncStateExportAllSitesExecute();
  void ActionActStateExportChangesListExecute();
  void ActionActStateExportMostProbableSequenceCurrentNodeExecute();
  void ActionAncStateExportPredictLivingSequenceExecute();
  void ActionAncStateExportTextExportExecute();
  // The most probable sequences as FASTA: saved to the file, or shown in the editor without a name.
  void ExportMostProbableSequences(const std::string& fileName);
  std::unique_ptr<TStringList> BuildMostProbableSequences();

  TAncStateProc AncStateAllProc, AncStateExtendedProc, AncStateMostProbableProc, AncStateHideAmbiguousProc;
  // The FASTA cut-off of the most probable sequences; -1 keeps every state.
  double ProbabilityCutoff = -1;

 private:
  void ShowMode(QAction* action, const TAncStateProc& proc);
  // Empties the slots and forgets the analyzer they were made for.
  void ResetProcs();
  void AfterModeChange(bool uncheckDivTimes);
  std::vector<TTreeBox*> StateBoxes() const;
  bool HoldsRizIvozTree() const;
  bool IsML() const;
  bool IsAminoAcid() const;
  // The analyzer's states in the numbering of the tree the box shows.
  TShownTreeAncStateSource& ShownSource(const TTreeData& shown);
  TShownTreeAncStateSource& ShownSource();
  TAncExportTree ExportTree() const;
  std::string BaseName() const;
  int32_t SiteNumber(int32_t index) const;
  std::vector<int32_t> SiteNumbers() const;
  std::vector<std::string> StateNames();
  int64_t FindChange(bool next);
  void StepToChange(QObject* sender, bool next);
  void SetSiteAll(int32_t index);
  void ShowLines(const TStringList& lines, const std::string& caption, int kind, const std::string& fileName);
  void SaveTable(TExcelWrite& xls, int kind, const std::string& fileName);

  ITreeExplorerHost& F;
  QMenu* FMenu = nullptr;
  QMenu* FCharStateMenu = nullptr;
  QAction* FCurrentAction = nullptr;
  std::unique_ptr<TMLAnalyzerAncStateSource> FMLSource;
  std::unique_ptr<TTreeData> FMLTree;
  std::unique_ptr<TShownTreeAncStateSource> FShown;
  const TMLTreeAnalyzer* FMLAnalyzer = nullptr;
};

// The window's save dialog: a "Desc|*.ext|..." filter, and a change of file type makes the type's extension
// the default one and takes the extension off the name.
void InstallFileTypeHandler(QFileDialog& dialog, const std::string& filter);

}  // namespace kest
