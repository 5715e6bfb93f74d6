#pragma once
// The state and actions behind the external-tool wizard: data and an optional tree, the IQ-TREE 2 settings
// shown on the analysis options dialog, the input files of a local run and its ending, the server run on
// the gateway, and the codon-selection upload.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "external/WizardHost.h"

namespace kest {

class TAnalysisInfo;
class TAnalysisPrefDlgCore;
class TApplinkOptionsManager;
class TIQTreeLink;
class TIQTreeLinkThread;
class TProcessPack;
class TRuntimeProgress;

// The section of a prototype-mode options file that holds the IQ-TREE entries, after the dialog's text.
inline constexpr const char* kIQTreeOptionsSection = "[ IQTreeOptions ]";
// Asks the dialog for a .kao name for the request and writes its text, the section line and every entry;
// false when cancelled or when writing failed (shown).
bool SaveIQTreeOptionsFile(TAnalysisPrefDlgCore& dialog, TProcessPack* request,
                           const std::vector<std::string>& options);

// The IQ-TREE documentation page (a setting).
std::string IQTreeDocumentationUrl();

// Steps reported to the window.
enum : int { wsLoadTree = 0, wsLoadData = 1, wsServerChosen = 4, wsSettings = 6, wsLaunch = 7, wsQuit = 9 };

class TAnalysisWizard {
 public:
  TAnalysisWizard();
  ~TAnalysisWizard();
  TAnalysisWizard(const TAnalysisWizard&) = delete;
  TAnalysisWizard& operator=(const TAnalysisWizard&) = delete;

  void SetExternalApp(uint8_t app) { ExternalApp = app; }
  void SetOperation(TDistTreeDlgOption operation) { Operation = operation; }
  void LoadData();
  void LoadTree();
  void ChooseSettings();
  void SelectLocal();
  void SelectServer();
  void Launch();
  void ClearUserTree();
  void FreeAnalysisInfo();
  bool IsCodonSelection() const { return Operation == dtdoMLCodonOmega; }

  TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo.get(); }
  void EnsureAnalysisInfo();

  std::vector<std::string> Description;  // name=value rows
  TDistTreeDlgOption Operation = dtdoMLIQTree;
  bool PresetData = false;
  uint8_t ExternalApp = 1;  // 0 codon-selection web service, 1 IQ-TREE 2
  std::string DataType;
  std::vector<std::string> Options;
  std::unique_ptr<TApplinkOptionsManager> OptionsManager;
  bool RunLocal = true;
  bool RunOnServer = false;
  std::unique_ptr<TIQTreeLink> ValidationLink;
  bool Created = true;
  bool Embedded = false;
  std::unique_ptr<TProcessPack> Request;
  std::function<void(int step)> OnStep;
  bool IsTreeSearch = true;
  bool TreeSkipped = false;

 private:
  void Step(int step) {
    if (OnStep) OnStep(step);
  }
  bool ConfigureIQTree();
  void LaunchLocalIQTree();
  void LaunchServerIQTree();
  std::string WriteAlignmentInput(TIQTreeLink& link);
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
};

// The ending of a local run on the GUI thread: the failure message (none when stopped), or the results
// in the tree window (tree inference) or the report in the editor (model selection).
void IQTreeRunDone(TIQTreeLinkThread& thread, std::unique_ptr<TRuntimeProgress> progress);

}  // namespace kest
