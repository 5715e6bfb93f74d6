#pragma once
// The time-tree wizard's controller: it owns the analysis and its calibrations while the user goes from
// tree and data through outgroup and calibrations to the settings, then prepares the data subset and hands
// the analysis to the dating threads. Its window shows the steps it reports and supplies the dialogs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TAnalysisInfo;
class TCalibrations;
class TProcessPack;
class TRuntimeProgress;
class TTreeList;
class TTreeRun;
class TVaduzazeWizard;

enum TWizardStep : uint8_t {
  wsLoadTree = 0,
  wsLoadSeqData = 1,
  wsOutgroup = 2,
  wsCalibrations = 3,
  wsSettings = 6,
  wsLaunch = 7,
  wsFinished = 8,  // the calibrations-only wizard is done
  wsAborted = 9,   // the user stopped at launch
  wsHideOutgroup = 10
};

// What needs a window: the window installs these, tests script them.
struct TVaduzazeWizardDialogs {
  // A Newick file to open; folder is where the dialog starts.
  std::function<bool(const std::string& title, const std::string& folder, std::string& file)> ChooseTreeFile;
  // The taxa/groups dialog on the active data, in its outgroup mode; true on OK.
  std::function<bool()> EditOutgroupTaxa;
  // The outgroup list dialog; true on OK with the names the user left in the outgroup.
  std::function<bool(const std::vector<std::string>& ingroup, const std::vector<std::string>& outgroup,
                     std::vector<std::string>& chosen)>
      ChooseOutgroupFromList;
  // A modal tree explorer on a copy of the trees: on OK the trees come back with the chosen outgroup marked
  // (the launch roots them on it).
  std::function<bool(const TTreeList& trees, TTreeList& rerooted, std::vector<std::string>& outgroup)>
      ChooseOutgroupInTreeExplorer;
  // Opens the calibration editor over the trees (sample times when asked); it answers through
  // CalibrationsAccepted or CalibrationsCancelled.
  std::function<void(TVaduzazeWizard& wizard, const TStringList& sampleTimeLines)> OpenCalibrationEditor;
  // Tree-explorer mode: the non-modal calibration-type question; it answers through CalibrationTypeChosen.
  std::function<void(TVaduzazeWizard& wizard)> AskCalibrationType;
};

class TVaduzazeWizard {
 public:
  TVaduzazeWizard();
  ~TVaduzazeWizard();
  TVaduzazeWizard(const TVaduzazeWizard&) = delete;
  TVaduzazeWizard& operator=(const TVaduzazeWizard&) = delete;

  void SetOperation(TDistTreeDlgOption operation);
  void SetWizardSystem(uint8_t value) { WizardSystem = value; }
  void SetWizardKind(uint8_t value) { WizardKind = value; }
  void SetCalibrationType(uint8_t value) { CalibrationType = value; }
  void SetCalibrations(const TCalibrations& calibrations);
  // The request the main window's command made; the wizard keeps it for the analyses it creates.
  void SetProcessPack(std::unique_ptr<TProcessPack> pack);
  // Tree-explorer mode: the host's analysis (borrowed, never freed here) and a copy of its trees.
  void SetHost(TAnalysisInfo* info, std::unique_ptr<TTreeList> trees);

  // The steps; each reports the next one through OnStep and returns true when it succeeded.
  void InitAnalysisInfo();
  bool LoadSequenceData();
  bool LoadTree();
  bool SpecifyOutgroupTaxa();
  bool SpecifyOutgroupFromList();
  bool SpecifyOutgroupInTreeExplorer();
  bool SpecifyCalibrations();
  bool SetAnalysisPreferences();
  bool LaunchAnalysis();

  // The calibration editor's answers.
  void CalibrationsAccepted(const TCalibrations& calibrations);
  void CalibrationsCancelled();
  // The calibration-type question's answer: 0 internal nodes, 1 sample times, 2 Cancel.
  void CalibrationTypeChosen(int button);

  void Reset(bool keepEmpty);
  void ResolveCalibrations();
  bool HasOutgroup() const;
  bool CheckOutgroupAndIngroup(std::string& message);
  void BuildRootedNewick();
  bool SampleTimesFromTaxonDates(TStringList& lines) const;
  static uint8_t OperationToCalibrationType(TDistTreeDlgOption operation);

  TDistTreeDlgOption Operation = dtdoRizIvozML;
  std::string RootedNewick;
  uint8_t CalibrationType = 0;
  uint8_t WizardSystem = 0;  // 0 data and tree file, 1 tree with branch lengths, 2 calibrations only
  uint8_t WizardKind = 0;    // 0 vaduzaze, 1 rate correlation test, 2 EP
  bool TreeExplorerMode = false;
  // Tree-explorer mode: the calibration type the user chose, with this wizard.
  std::function<void(uint8_t calibrationType, TVaduzazeWizard& wizard)> OnCalibrationTypeChosen;
  std::function<void(const TStringList& names)> OnGroupNames;
  std::function<void(uint8_t step)> OnStep;
  TVaduzazeWizardDialogs Dialogs;

  TAnalysisInfo* AnalysisInfo() const { return FInfo; }
  TCalibrations& Calibrations() const { return *FCalibrations; }
  TTreeList* HostTreeList() const { return FHostTreeList.get(); }
  // The folder of the last tree file: the next file dialog starts there.
  const std::string& TreeFolder() const { return FTreeFolder; }
  void SetTreeFolder(const std::string& folder) { FTreeFolder = folder; }

 private:
  void Step(uint8_t step) {
    if (OnStep) OnStep(step);
  }
  void AfterTreeLoaded();
  void InferOutgroup();
  void OutgroupChanged();
  void SyncHostOutgroup();
  bool AcceptChosenOutgroup();
  uint8_t StepAfterOutgroup() const;
  TTreeList& Trees() const;
  // Launchers (VaduzazeWizardLaunch.cpp).
  bool LaunchRizIvozBLens();
  bool LaunchDeduRodaBLens();
  bool LaunchRizIvozLS();
  bool LaunchEPCalculation();
  bool LaunchDeduRodaML();
  bool LaunchRizIvozML();
  std::unique_ptr<TCalibrations> TakeCalibrations();
  void PrepareMLRun(TTreeRun& run, bool askIdentical);
  TTreeRun TakeRun();
  void FreeAnalysis();

  std::unique_ptr<TCalibrations> FCalibrations;
  std::unique_ptr<TAnalysisInfo> FOwnedInfo;
  TAnalysisInfo* FInfo = nullptr;  // the owned one, or the host's
  std::unique_ptr<TRuntimeProgress> FProgress;
  std::unique_ptr<TTreeList> FHostTreeList;
  std::unique_ptr<TProcessPack> FPack;
  std::string FTreeFolder;
};

}  // namespace kest
