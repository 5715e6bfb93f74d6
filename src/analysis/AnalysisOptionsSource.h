#pragma once
// How the analysis info reads the options dialog: prepare the layout, run the dialog (a window, or accepted
// at once without one), then ask for the choices by role. The options dialog implements it, and so does the
// headless TAnalysisPrefDlgCore over the same layout model.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisSettings.h"
#include "core/DistTreeDlgOption.h"
#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TAnalysisPrefModel;
class TDistPack;
class TProcessPack;
class TTreePack;

// How the dialog closed: "OK", "cancel", "retry" (show it again), "ignore" (settings stored only).
enum TPrefModalResult { pmrNone, pmrOk, pmrCancel, pmrRetry, pmrIgnore };

// Settings keyed by their names, in row order; the receiver owns them.
using TNamedSettings = std::vector<std::pair<std::string, std::unique_ptr<TAnalysisSetting>>>;

class IAnalysisOptionsSource {
 public:
  virtual ~IAnalysisOptionsSource() = default;

  // The layout's inputs (operation, data kind, sites, taxa, site labels) are set here before running.
  virtual TAnalysisPrefModel& Layout() = 0;
  // The request that opened the dialog (not owned; may be null).
  virtual void SetRequest(TProcessPack* request) = 0;
  // Builds the layout and lets the user choose; a window shows itself modally, the headless one accepts.
  virtual TPrefModalResult ShowModalOptions() = 0;
  // Builds the layout and runs the OK handler without showing anything: false when a check refused.
  virtual bool AcceptAtOnce() = 0;
  // Builds the layout and runs the save-settings handler (prototype mode).
  virtual TPrefModalResult SaveSettingsAtOnce() = 0;
  virtual bool IsToolWizardMode() const = 0;

  virtual TDistTreeDlgOption Operation() const = 0;
  // The subsampling variant moves the operation after the dialog closed.
  virtual void SetOperation(TDistTreeDlgOption op) = 0;
  virtual const TDistPack& DistPack() const = 0;
  virtual const TTreePack& TreePack() const = 0;

  // Values of named settings; the first of a name among the layout's rows wins.
  virtual bool HasRow(const std::string& name) const = 0;
  // The row's shown value; empty without the row.
  virtual std::string GetRowText(const std::string& name) const = 0;
  virtual std::string GetPickListValue(const std::string& name) const = 0;
  virtual int GetIntegerSettingValue(const std::string& name) const = 0;
  virtual double GetFloatSettingValue(const std::string& name) const = 0;
  // Raises "invalid boolean pick list setting: ..." for a value that is no yes/no word.
  virtual bool GetBooleanPickListValue(const std::string& name) const = 0;

  // Data subset.
  virtual bool IsCompleteDeletion() const = 0;
  virtual bool IsPartialDeletion() const = 0;
  virtual bool IsPairwiseDeletion() const = 0;
  virtual int GetSiteCoverageCutoff() const = 0;
  // Bits 1, 2, 4, 8: first, second, third and noncoding positions; 0 without the row.
  virtual int GetCodonPositions() const = 0;
  virtual bool HasSiteLabelsRow() const = 0;
  virtual bool IsSitesWithSelectedLabels() const = 0;
  virtual bool IsUnlabelledSites() const = 0;
  virtual bool IsLabelChecked(char label) const = 0;
  virtual bool IsRecodeBases() const = 0;
  virtual std::string GetRecodeScheme() const = 0;
  virtual bool IsTransposeData() const = 0;

  // Search, resources and clocks.
  virtual int GetNumberOfThreads() const = 0;
  virtual int GetMLInitialTreeMethod() const = 0;
  virtual TClockLevel GetClockLevel() const = 0;
  virtual double GetMaxRelativeRateRatio() const = 0;
  virtual double GetBranchSwapFilter() const = 0;
  // The "Adaptive"/"User-defined" choices of the little-bootstrap panels.
  virtual std::string NumSamplesChoice() const = 0;
  virtual std::string NumReplicatesChoice() const = 0;
  virtual std::string PercentSitesChoice() const = 0;

  // The summary lines of the chosen options (AnalysisPrefsChosen).
  virtual TStringList GetOptionsSummary() const = 0;
  // Copies of the layout's settings, detached from the dialog's store of remembered values.
  virtual TNamedSettings TransferSettings() = 0;
};

// The options dialog the program created at start-up; null until one is installed.
IAnalysisOptionsSource* SharedAnalysisOptions();
// Installs the shared dialog (not owned; nullptr removes it). Returns the previous one.
IAnalysisOptionsSource* SetSharedAnalysisOptions(IAnalysisOptionsSource* source);

// The tumour-clone module's own options dialog, shown modally once: how it closed. The module installs it;
// returns the previous one.
using TOstrivaneOptionsPrompt = std::function<TPrefModalResult()>;
TOstrivaneOptionsPrompt SetOstrivaneOptionsPrompt(TOstrivaneOptionsPrompt prompt);
TPrefModalResult ShowOstrivaneOptionsPrompt();

}  // namespace kest
