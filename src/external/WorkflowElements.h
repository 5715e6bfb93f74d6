#pragma once
// The links of a workflow chain: inputs that name data files, calculations that turn a node's
// analysis-options text into a request and dispatch it, the aligner element, and the outputs that present
// the finished analysis.
#include <memory>
#include <string>
#include <vector>

#include "analysis/ProcessPack.h"
#include "core/StringList.h"
#include "external/D_Align.h"
#include "external/Workflow.h"

namespace kest {

class TAnalysisInfo;

class TWorkflowInputDataElement : public TWorkflowElement {
 public:
  explicit TWorkflowInputDataElement(std::string name) : TWorkflowElement(std::move(name)) {}
  void SetResult(TWorkflowResult obj) override;
  // True when FileName exists; the done event fires only then (a missing file would start the next
  // analysis on nothing).
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowInputDataElement"; }
  void SetFileName(const std::string& name) {
    if (FileName != name) FileName = name;
  }
  std::string FileName;
};

class TNewickInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  TNewickInputDataElement(std::string name, std::string treeFile);
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  std::string ClassName() const override { return "TNewickInputDataElement"; }
  std::string GetInputDataFilename() const override { return DataFileName; }
  std::string DataFileName;
};

// Groups and calibrations feed calculations through their IDs: they check their file and let the chain on.
class TGroupsInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  TGroupsInputDataElement(std::string name, std::string groupsFile);
  bool Execute() override;
  std::string ClassName() const override { return "TGroupsInputDataElement"; }
  std::string GetInputDataFilename() const override { return DataFileName; }
  std::string DataFileName;
};

class TCalibrationsInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  TCalibrationsInputDataElement(std::string name, std::string calibrationsFile);
  bool Execute() override;
  std::string ClassName() const override { return "TCalibrationsInputDataElement"; }
  std::string GetInputDataFilename() const override { return DataFileName; }
  std::string DataFileName;
};

class TDistMatrixInputDataElement : public TWorkflowInputDataElement {
 public:
  TDistMatrixInputDataElement(std::string name, const TStringList& settings);
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  std::string ClassName() const override { return "TDistMatrixInputDataElement"; }
  std::unique_ptr<TProcessPack> ProcessPack;
};

// Opens an alignment file as the active data.
class TAlignmentInputDataElement : public TWorkflowInputDataElement {
 public:
  TAlignmentInputDataElement(std::string name, const TStringList* settings, IProgressReceiver* progress);
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  bool ShowResultForms() override;
  std::string ClassName() const override { return "TAlignmentInputDataElement"; }
  std::unique_ptr<TProcessPack> ProcessPack;

 protected:
  void ApplyGeneticCode();
  // The data file titles and captions name, when the opened file is one of the program's own: the user's.
  void NameTheUsersFile() const;
  std::string UsersFileName;
};

class TWorkflowAlignmentElement : public TAlignmentInputDataElement, public IAlignmentElement {
 public:
  TWorkflowAlignmentElement(std::string name, const TStringList& settings, const std::string& inputFile,
                            TSnTokenCode dataKind, bool containsCodingNuc, IProgressReceiver* progress);
  ~TWorkflowAlignmentElement() override;
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowAlignmentElement"; }
  // IAlignmentElement
  void KeepAligner(TD_Align& aligner) override { FAligner = &aligner; }
  void SetFailed(const std::string& message) override;
  void AlignmentDone(TD_Align& sender) override;

  TD_Align* FAligner = nullptr;  // the shared aligner; freed with the element
  TSnTokenCode DataKind = snNucleotide;
  bool ContainsCodingNuc = false;
  std::string TempAlignmentFile;
  std::string InputFileName;
};

class TFileIteratorElement : public TWorkflowInputDataElement,
                             public ISetsIterationIndex,
                             public IHasItemCount {
 public:
  TFileIteratorElement(std::string name, const std::vector<std::string>& files);
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  std::string ClassName() const override { return "TFileIteratorElement"; }
  void SetIterationIndex(int index) override;
  int GetItemCount() const override { return static_cast<int>(Files.size()); }
  std::string CurrentFile() const;
  int Index = 0;
  std::vector<std::string> Files;
};

class TNativeCalculation : public TWorkflowElement, public IReceivesInputData {
 public:
  TNativeCalculation(std::string name, const TStringList& settings, IProgressReceiver* progress);
  ~TNativeCalculation() override;
  void SetResult(TWorkflowResult obj) override;
  bool Execute() override;
  std::string ClassName() const override { return "TNativeCalculation"; }
  virtual void AfterResult() {}
  void SetInputData(TAnalysisInfo* info, TWorkflowElement* from) override;
  virtual void SetInputFile(TWorkflowElement& element);
  // The element's own finished analysis, handed to a window that keeps it; null when there is none.
  std::unique_ptr<TAnalysisInfo> TakeAnalysisInfo();

  std::string TreeFileName;
  TAnalysisInfo* AnalysisInfo = nullptr;  // the previous analysis's until the own one arrives
  std::unique_ptr<TProcessPack> ProcessPack;

 protected:
  // Writes info's first tree to a new temporary Newick file (prefix "Kest_workflow_") and returns it.
  std::string WriteTreeFile(TAnalysisInfo& info, bool withSupport, bool withLengths);
  std::unique_ptr<TAnalysisInfo> FOwnInfo;
  bool FResultArrived = false;
};

class TWorkflowTreeSearchElement : public TNativeCalculation {
 public:
  using TNativeCalculation::TNativeCalculation;
  ~TWorkflowTreeSearchElement() override;
  std::string ClassName() const override { return "TWorkflowTreeSearchElement"; }
  void SetInputData(TAnalysisInfo* info, TWorkflowElement* from) override;
  void AfterResult() override;
  std::string TempTreeFile;

 private:
  // The analysis of the workflow's distance step whose matrix this tree is built from.
  const TAnalysisInfo* FDistanceSource = nullptr;
};

class TWorkflowDistEstimationElement : public TNativeCalculation {
 public:
  using TNativeCalculation::TNativeCalculation;
  std::string ClassName() const override { return "TWorkflowDistEstimationElement"; }
  void AfterResult() override;
};

class TWorkflowOutputDataElement : public TWorkflowElement, public IReceivesInputData {
 public:
  explicit TWorkflowOutputDataElement(std::string name) : TWorkflowElement(std::move(name)) {}
  void SetResult(TWorkflowResult) override { NotifyDone(); }
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowOutputDataElement"; }
  void SetInputData(TAnalysisInfo* info, TWorkflowElement* from) override;
  void NotifyDone() { NotifyElementDone(); }
  TAnalysisInfo* InputInfo = nullptr;

 protected:
  TNativeCalculation* FSource = nullptr;
};

class TWorkflowOutputTreeElement : public TWorkflowOutputDataElement {
 public:
  // With a file name the trees are also written there as Newick before they are shown.
  explicit TWorkflowOutputTreeElement(std::string name, std::string newickFile = {})
      : TWorkflowOutputDataElement(std::move(name)), NewickFile(std::move(newickFile)) {}
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowOutputTreeElement"; }
  std::string NewickFile;
};

class TWorkflowOutputDistancesElement : public TWorkflowOutputDataElement {
 public:
  using TWorkflowOutputDataElement::TWorkflowOutputDataElement;
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowOutputDistancesElement"; }
  void SetInputData(TAnalysisInfo* info, TWorkflowElement* from) override;
  class TDistCommandResultsWrapper* ResultsWrapper = nullptr;
};

class TWorkflowOutputSpreadsheetElement : public TWorkflowOutputDataElement {
 public:
  TWorkflowOutputSpreadsheetElement(std::string name, std::string fileName, int exportKind);
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowOutputSpreadsheetElement"; }
  int ExportKind = 9;
  std::string FileName;
};

class TWorkflowOutputCaptionExpertElement : public TWorkflowOutputDataElement {
 public:
  using TWorkflowOutputDataElement::TWorkflowOutputDataElement;
  bool Execute() override;
  std::string ClassName() const override { return "TWorkflowOutputCaptionExpertElement"; }
};

// Hooks the window layer installs for what elements present: the model-selection results (window or
// export) of a finished model test. Without one nothing is presented.
struct TWorkflowPresenters {
  // kind 1: the results window; else the export kind written to fileName. False when nothing was shown.
  std::function<bool(TAnalysisInfo& info, int exportKind, const std::string& fileName)> ModelTest;
  // The file written by a spreadsheet output, in the system's default program.
  std::function<void(const std::string& fileName)> OpenFile;
  // The distance results of info in their window; false when nothing was shown.
  std::function<bool(TAnalysisInfo& info)> ShowDistances;
  // The distance results of info become the active distance data; false when they could not.
  std::function<bool(TAnalysisInfo& info)> LoadDistances;
};
TWorkflowPresenters& WorkflowPresenters();

// Results of requests whose owner is a workflow element reach the element's SetResult, aligners reach
// their element; installed once.
void InstallWorkflowResultRouting();

// A workflow's runs ask the data type and the coding of an input file once: later runs of the session
// reuse the answers. The designer forgets them when it closes.
void ForgetWorkflowDataAnswers();

// A new file name in the private temporary folder: prefix, a serial number, the extension.
std::string NewWorkflowTempFile(const std::string& prefix, const std::string& extension);

}  // namespace kest
