#pragma once
// The seam through which the tree explorer starts the time-tree wizard on the tree it shows: the explorer
// hands the wizard its analysis, a copy of its trees and itself as host; the wizard answers through the host.
// The wizard installs its factory at program start; tests install a scripted one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kest {

class TAnalysisInfo;
class TCalibrations;
class TTreeBox;
class TTreeList;

// The explorer as host of a wizard it started. Called on the GUI thread from the wizard's handlers. The host
// never destroys the wizard inside one of these calls; it hides it and frees it once the call has returned.
class IVaduzazeWizardHost {
 public:
  virtual ~IVaduzazeWizardHost() = default;
  // The answer to the calibration-type question: 0 internal-node constraints, 1 sample times of tips. The
  // host opens its calibration editor; on Done it moves the wizard to step 7 (6 in developer mode), on
  // Cancel back to step 3. The "Cancel" answer (2) stays in the wizard and does not come here.
  virtual void BeginCalibration(int calibrationType) = 0;
  // Execute in tree-explorer mode: the host computes and shows the time tree from the analysis (its
  // MaxRateRatio as the wizard's settings step left it) and its own calibrations.
  virtual void LaunchRizIvoz() = 0;
  // Quit in tree-explorer mode: the host unlocks its RizIvoz command. The wizard closes its window after.
  virtual void QuitRizIvozWizard() = 0;
  // The outgroup changed in the wizard: the analysis's group names (its taxa's group lines).
  virtual void GroupNamesChanged(const std::vector<std::string>& groupNames) = 0;
  // The explorer's window: parent of the wizard's window and dialogs.
  virtual QWidget* HostWindow() = 0;
};

// A running wizard as the host drives it. Destroying it closes and frees the wizard window and controller;
// it never frees the analysis it was given.
class IVaduzazeWizardSession {
 public:
  virtual ~IVaduzazeWizardSession() = default;
  // The window's SetWizardStep: 8 and 9 quit, 10 hides the outgroup panel, others show that step.
  virtual void SetWizardStep(int step) = 0;
  virtual int WizardStep() const = 0;
  virtual void ShowWizard() = 0;  // shows and raises the wizard window
  virtual void HideWizard() = 0;
  virtual QWidget* WizardWindow() = 0;
  // From here on the wizard does not touch the analysis it was given.
  virtual void DetachAnalysis() = 0;
};

// What the explorer hands a wizard it starts (tree-explorer mode).
struct TVaduzazeWizardRequest {
  IVaduzazeWizardHost* Host = nullptr;
  // The explorer's analysis: the wizard reads it and sets its outgroup and MaxRateRatio, never frees it.
  TAnalysisInfo* Info = nullptr;
  // A copy of the shown box's tree list, rooted as shown; the wizard owns it (its host tree list).
  std::unique_ptr<TTreeList> Trees;
  // The shown box, read only.
  const TTreeBox* TreeBox = nullptr;
  // The box's taxon names in tip order, and the outgroup's names among them (empty: none marked).
  std::vector<std::string> TaxonNames;
  std::vector<std::string> Outgroup;
  // The explorer's calibrations; null when it has none.
  const TCalibrations* Calibrations = nullptr;
  // 3 when the shown tree has an outgroup, else 2.
  int FirstStep = 2;
};

using TVaduzazeWizardFactory =
    std::function<std::unique_ptr<IVaduzazeWizardSession>(TVaduzazeWizardRequest&)>;

// Replaces the installed factory; an empty one uninstalls it.
void InstallVaduzazeWizard(TVaduzazeWizardFactory factory);
bool VaduzazeWizardInstalled();
// Null when no wizard is installed or the factory refused.
std::unique_ptr<IVaduzazeWizardSession> StartVaduzazeWizard(TVaduzazeWizardRequest& request);

}  // namespace kest
