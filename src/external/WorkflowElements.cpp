#include "external/WorkflowElements.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsFile.h"
#include "analysis/OptionCaptions.h"
#include "analysis/TreePack.h"
#include "analysis/WorkflowOwner.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "data/D_InputSeqData.h"
#include "external/WorkflowOptionsReader.h"
#include "formats/InputDataPrompts.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "tree/TreeList.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

struct TDataAnswer {
  bool HasType = false;
  TInputDataChoice Type;
  int Coding = -1;  // -1 not asked yet
};
std::map<std::string, TDataAnswer>& DataAnswers() {
  static std::map<std::string, TDataAnswer> answers;
  return answers;
}

// While a file opens, its remembered answers stand in for the questions; new answers are kept.
class TRememberedAnswers {
 public:
  explicit TRememberedAnswers(const std::string& file) : FKey(Key(file)) {
    FType = SetDataTypePrompt([this](TInputDataChoice& choice) {
      TDataAnswer& a = DataAnswers()[FKey];
      if (a.HasType) {
        choice = a.Type;
        return true;
      }
      // The question itself is the one installed before.
      TDataTypePrompt mine = SetDataTypePrompt(FType);
      const bool ok = AskInputDataOptions(choice);
      SetDataTypePrompt(std::move(mine));
      if (ok) {
        a.HasType = true;
        a.Type = choice;
      }
      return ok;
    });
    FCoding = SetCodingPrompt([this] {
      TDataAnswer& a = DataAnswers()[FKey];
      if (a.Coding >= 0) return a.Coding == 1;
      TCodingPrompt mine = SetCodingPrompt(FCoding);
      const bool coding = AskCodingData();
      SetCodingPrompt(std::move(mine));
      a.Coding = coding ? 1 : 0;
      return coding;
    });
  }
  ~TRememberedAnswers() {
    SetDataTypePrompt(std::move(FType));
    SetCodingPrompt(std::move(FCoding));
  }
  TRememberedAnswers(const TRememberedAnswers&) = delete;
  TRememberedAnswers& operator=(const TRememberedAnswers&) = delete;

 private:
  static std::string Key(const std::string& file) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::path(file), ec);
    return ec ? file : p.string();
  }
  std::string FKey;
  TDataTypePrompt FType;
  TCodingPrompt FCoding;
};

void RemoveQuietly(const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  fs::remove(name, ec);
}

bool Applicable(const std::string& v) {
  return !v.empty() && v != "Not Applicable";
}

[[noreturn]] void RaiseAbstract(const TWorkflowElement& e) {
  throw EKestError("Abstract method called in " + e.ClassName());
}

}  // namespace

void ForgetWorkflowDataAnswers() {
  DataAnswers().clear();
}

std::string NewWorkflowTempFile(const std::string& prefix, const std::string& extension) {
  static std::atomic<int> serial{0};
  const std::string dir = GetTempDirectory();
  for (;;) {
    const std::string name =
        dir + prefix + std::to_string(getpid()) + "_" + std::to_string(++serial) + extension;
    std::error_code ec;
    if (!fs::exists(name, ec)) return name;
  }
}

TWorkflowPresenters& WorkflowPresenters() {
  static TWorkflowPresenters presenters;
  return presenters;
}

void InstallWorkflowResultRouting() {
  SetOwnerReceiverSource([](TWorkflowElement& owner) -> TAnalysisInfoReceiver {
    std::weak_ptr<bool> alive = owner.Alive();
    TWorkflowElement* element = &owner;
    return [alive, element](TAnalysisInfo& info) {
      // Trees hand their analysis over; a distance window keeps its own.
      const bool handedOver = info.DistResultsWrapper == nullptr;
      const auto a = alive.lock();
      if (!a || !*a) {
        if (handedOver) std::unique_ptr<TAnalysisInfo> drop(&info);
        return;
      }
      element->SetResult(TWorkflowResult::OfInfo(&info));
    };
  });
  SetOwnerFailureReport([](TWorkflowElement& owner, const std::string& message) {
    owner.IsOk = false;
    owner.LastError = message;
    if (owner.OnElementFailed) owner.OnElementFailed(owner, message);
  });
  SetOwnerFormRegistrar([](TWorkflowElement& owner, void* form) { owner.RegisterForm(form); });
  SetAlignmentElementResolver(
      [](TWorkflowElement* owner) -> IAlignmentElement* { return dynamic_cast<IAlignmentElement*>(owner); });
}

// ---- inputs

void TWorkflowInputDataElement::SetResult(TWorkflowResult) {
  RaiseAbstract(*this);
}

bool TWorkflowInputDataElement::Execute() {
  const bool result = FileExists(FileName);
  if (result) NotifyElementDone();
  return result;
}

TNewickInputDataElement::TNewickInputDataElement(std::string name, std::string treeFile)
    : TWorkflowInputDataElement(std::move(name)), DataFileName(std::move(treeFile)) {}

void TNewickInputDataElement::SetResult(TWorkflowResult) {
  throw EKestError("not implemented");
}

bool TNewickInputDataElement::Execute() {
  const bool result = FileExists(DataFileName);
  if (result) NotifyElementDone();
  return result;
}

TGroupsInputDataElement::TGroupsInputDataElement(std::string name, std::string groupsFile)
    : TWorkflowInputDataElement(std::move(name)), DataFileName(std::move(groupsFile)) {}

bool TGroupsInputDataElement::Execute() {
  if (!FileExists(FileName)) throw EKestError("input groups file not found: " + FileName);
  NotifyElementDone();
  return true;
}

TCalibrationsInputDataElement::TCalibrationsInputDataElement(std::string name, std::string calibrationsFile)
    : TWorkflowInputDataElement(std::move(name)), DataFileName(std::move(calibrationsFile)) {}

bool TCalibrationsInputDataElement::Execute() {
  if (!FileExists(FileName)) throw EKestError("input calibrations file not found: " + FileName);
  NotifyElementDone();
  return true;
}

TDistMatrixInputDataElement::TDistMatrixInputDataElement(std::string name, const TStringList& settings)
    : TWorkflowInputDataElement(std::move(name)), ProcessPack(std::make_unique<TProcessPack>()) {
  ProcessPack->Settings.AddStrings(settings);
}

void TDistMatrixInputDataElement::SetResult(TWorkflowResult) {
  throw EKestError("not implemented");
}

bool TDistMatrixInputDataElement::Execute() {
  throw EKestError("not implemented");
}

TAlignmentInputDataElement::TAlignmentInputDataElement(std::string name, const TStringList* settings,
                                                       IProgressReceiver* progress)
    : TWorkflowInputDataElement(std::move(name)), ProcessPack(std::make_unique<TProcessPack>()) {
  if (settings) ProcessPack->Settings.AddStrings(*settings);
  ProcessPack->SetSettingsOnly(true);
  ProcessPack->Owner = this;
  if (progress) ProcessPack->ProgressReceiver = progress;
}

void TAlignmentInputDataElement::ApplyGeneticCode() {
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) return;
  const TStringList& s = ProcessPack->Settings;
  std::string name = s.Values(GeneticCodeTableCaption);
  std::string table = s.Values("Genetic Code");
  if (!Applicable(table) || !Applicable(name)) {
    name = s.Values("Genetic Code (when using cDNA)");
    if (!Applicable(name)) name = s.Values("GeneticCodeTable");
    if (!Applicable(name)) return;
    const int index = FindCodeTable(name);
    if (index < 0) throw EKestError("Unknown genetic code: " + name);
    name = CodeTableNameAt(index);
    table = CodeTableAt(index);
  }
  data->CodeTableName = name;
  data->SetCodeTable(table);
  // Analyses and captions read the code through the active data as well.
  ActiveData().SetCodeTableName(name);
  ActiveData().SetCodeTable(data->CodeTable);
}

bool TAlignmentInputDataElement::Execute() {
  if (!FileExists(FileName)) throw EKestError("input alignment file not found");
  bool opened = false;
  try {
    TRememberedAnswers remembered(FileName);
    opened = DoOpenDataFile(FileName, false);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!opened || !ActiveData().HasActiveSequenceData())
    throw EKestError("failed to open the input alignment file");
  NameTheUsersFile();
  ApplyGeneticCode();
  TD_InputSeqData* data = D_InputSeqData();
  if (data && ProcessPack->At(0) != ppAlign && data->IsNuc && data->IsCoding &&
      ProcessPack->Settings.IndexOfName(SelectCodonPositionsCaption) < 0)
    ProcessPack->Settings.Add("Select Codon Positions=1st, 2nd, 3rd, Non-Coding");
  SetResult(TWorkflowResult::OfSeqData(data));
  return true;
}

void TAlignmentInputDataElement::SetResult(TWorkflowResult obj) {
  if (!obj.SeqData) throw EKestError("expected TD_InputSeqData but got " + obj.ClassName);
  TD_InputSeqData* data = D_InputSeqData();
  if (!data || data->NoOfTaxa <= 0 || data->NoOfSites <= 0)
    throw EKestError("alignment file loader found no data");
  NotifyElementDone();
}

bool TAlignmentInputDataElement::ShowResultForms() {
  if (!FileExists(FileName)) return false;
  try {
    TRememberedAnswers remembered(FileName);
    if (!DoOpenDataFile(FileName, true)) return false;
    NameTheUsersFile();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TAlignmentInputDataElement::NameTheUsersFile() const {
  if (!UsersFileName.empty() && ActiveData().DataFileName() == FileName)
    ActiveData().SetDataFileName(UsersFileName);
}

TWorkflowAlignmentElement::TWorkflowAlignmentElement(std::string name, const TStringList& settings,
                                                     const std::string& inputFile, TSnTokenCode dataKind,
                                                     bool containsCodingNuc, IProgressReceiver* progress)
    : TAlignmentInputDataElement(std::move(name), &settings, progress),
      DataKind(dataKind),
      ContainsCodingNuc(containsCodingNuc),
      InputFileName(inputFile) {
  FileName = inputFile;
  bool coding = false;
  if (!ReadAnalysisOptions(settings, *ProcessPack, coding))
    throw EKestError("failed to parse analysis settings");
}

TWorkflowAlignmentElement::~TWorkflowAlignmentElement() {
  if (FAligner) {
    FAligner = nullptr;
    FreeAligner();
  }
  RemoveQuietly(TempAlignmentFile);
}

bool TWorkflowAlignmentElement::Execute() {
  try {
    FreeAligner();
    LoadAlignerInput(InputFileName, DataKind);
    FAligner = D_Align();
    if (!FAligner) throw EKestError("FAligner is nil");
    ProcessPack->Dispatch();
    return true;
  } catch (const std::exception& e) {
    IsOk = false;
    LastError = e.what();
    return false;
  }
}

void TWorkflowAlignmentElement::SetFailed(const std::string& message) {
  IsOk = false;
  LastError = message;
  if (OnElementFailed) OnElementFailed(*this, message);
}

void TWorkflowAlignmentElement::AlignmentDone(TD_Align& sender) {
  SetResult(TWorkflowResult::OfAligner(&sender));
}

void TWorkflowAlignmentElement::SetResult(TWorkflowResult obj) {
  if (!IsOk) return;
  if (obj.SeqData) {
    TAlignmentInputDataElement::SetResult(obj);
    return;
  }
  TempAlignmentFile = NewWorkflowTempFile("Kest_temp_alignment", ".kst");
  if (!FAligner) throw EKestError("FAligner is nil");
  if (!FAligner->WriteAlignmentFile(TempAlignmentFile, ContainsCodingNuc))
    throw EKestError("the aligner wrote no alignment file");
  // The file the user chose, which the aligner read.
  UsersFileName = !InputFileName.empty() ? InputFileName : FileName;
  InputFileName = FileName;
  FileName = TempAlignmentFile;
  ProcessPack->ProcessTypes[0] = ppKestAlignment;
  TAlignmentInputDataElement::Execute();
}

TFileIteratorElement::TFileIteratorElement(std::string name, const std::vector<std::string>& files)
    : TWorkflowInputDataElement(std::move(name)), Files(files) {}

void TFileIteratorElement::SetResult(TWorkflowResult) {
  throw EKestError("not implemented");
}

std::string TFileIteratorElement::CurrentFile() const {
  return Index >= 0 && Index < static_cast<int>(Files.size()) ? Files[static_cast<size_t>(Index)] : "";
}

void TFileIteratorElement::SetIterationIndex(int index) {
  if (index < 0 || index >= static_cast<int>(Files.size())) throw EKestError("index out of bounds");
  Index = index;
  FileName = Files[static_cast<size_t>(index)];
}

bool TFileIteratorElement::Execute() {
  if (!FileExists(CurrentFile())) throw EKestError("Input file not found: " + CurrentFile());
  NotifyElementDone();
  return true;
}

// ---- calculations

TNativeCalculation::TNativeCalculation(std::string name, const TStringList& settings,
                                       IProgressReceiver* progress)
    : TWorkflowElement(std::move(name)), ProcessPack(std::make_unique<TProcessPack>()) {
  ProcessPack->Settings.AddStrings(settings);
  ProcessPack->Owner = this;
  ProcessPack->SetSettingsOnly(true);
  if (progress) ProcessPack->ProgressReceiver = progress;
  bool coding = false;
  if (!ReadAnalysisOptions(settings, *ProcessPack, coding))
    throw EKestError("failed to parse analysis settings");
}

TNativeCalculation::~TNativeCalculation() {
  FOwnInfo.reset();
  ProcessPack.reset();
}

bool TNativeCalculation::Execute() {
  FResultArrived = false;
  ProcessPack->Dispatch();
  // A running analysis holds its request until it ends; a launcher that refused (and said why) holds none,
  // and no result will come.
  if (!FResultArrived && !ProcessPack->OnFreed) {
    IsOk = false;
    LastError = "the analysis did not start";
    return false;
  }
  return true;
}

void TNativeCalculation::SetResult(TWorkflowResult obj) {
  if (!obj.Info) throw EKestError("TNativeCalculation requires TAnalysisInfo but got " + obj.ClassName);
  FResultArrived = true;
  // The element keeps its request: an analysis freed later (with its window) must not take it along.
  if (obj.Info->MyProcessPack() == ProcessPack.get()) obj.Info->SetProcessPack(nullptr);
  FOwnInfo.reset();
  if (obj.Info->DistResultsWrapper == nullptr) FOwnInfo.reset(obj.Info);
  AnalysisInfo = obj.Info;
  AfterResult();
  NotifyElementDone();
}

std::unique_ptr<TAnalysisInfo> TNativeCalculation::TakeAnalysisInfo() {
  if (!FOwnInfo) return nullptr;
  AnalysisInfo = nullptr;
  return std::move(FOwnInfo);
}

std::string TNativeCalculation::WriteTreeFile(TAnalysisInfo& info, bool withSupport, bool withLengths) {
  TTreeList* list = info.MyOriTreeList.get();
  if (!list || list->Count() == 0) throw EKestError("the previous analysis gave no tree");
  list->OTUNames = info.MyOtuNames;
  std::string text;
  list->OutputNewickTree(0, withLengths && list->GetIsBLen(), withSupport && list->GetIsStats(), 0.0, text);
  const std::string name = NewWorkflowTempFile("Kest_workflow_", ".nwk");
  std::ofstream out(name, std::ios::binary);
  out << text << "\n";
  if (!out) throw EKestError("could not write the temporary tree file " + name);
  return name;
}

void TNativeCalculation::SetInputData(TAnalysisInfo* info, TWorkflowElement*) {
  AnalysisInfo = info;
  const bool usesFileTree = ProcessPack->Settings.Values(TreeToUseCaption) == "Use tree from file" ||
                            ProcessPack->Settings.Values(InitialTreeForMLCaption) == "Use tree from file";
  if ((ProcessPack->RequiresTree() || usesFileTree) && info) {
    TreeFileName = WriteTreeFile(*info, true, true);
    ProcessPack->SetSetting(UserTreeFileCaption, TreeFileName);
  }
}

void TNativeCalculation::SetInputFile(TWorkflowElement& element) {
  auto* source = dynamic_cast<IGetsInputDataFilename*>(&element);
  if (!source)
    throw EKestError("expected IGetsInputDataFilename but got something else instead: " +
                     element.ClassName());
  const std::string file = source->GetInputDataFilename();
  // A file the analysis would not read must not pass unnoticed: the run ends saying so.
  auto take = [&](const char* key, const char* what) {
    if (!RequestReadsFile(*ProcessPack, key))
      throw EKestError("the step " + Name + " cannot use the " + what + " file " + file);
    ProcessPack->SetSetting(key, file);
  };
  if (dynamic_cast<TGroupsInputDataElement*>(&element)) {
    take(kRequestGroupsFile, "groups");
  } else if (dynamic_cast<TCalibrationsInputDataElement*>(&element)) {
    take(kRequestCalibrationFile, "calibrations");
  } else if (dynamic_cast<TNewickInputDataElement*>(&element)) {
    ProcessPack->SetSetting(UserTreeFileCaption, file);
    // The branch-length dating reads its tree under its own name.
    if (RequestReadsFile(*ProcessPack, kRequestTreeFile)) ProcessPack->SetSetting(kRequestTreeFile, file);
  }
}

TWorkflowTreeSearchElement::~TWorkflowTreeSearchElement() {
  RemoveQuietly(TempTreeFile);
  // The temporary tree of the previous analysis leaves with its element too.
  RemoveQuietly(TreeFileName);
}

void TWorkflowTreeSearchElement::SetInputData(TAnalysisInfo* info, TWorkflowElement* from) {
  FDistanceSource =
      dynamic_cast<TWorkflowDistEstimationElement*>(from) && info && info->MyDistPack ? info : nullptr;
  const bool usesFileTree = ProcessPack->Settings.Values(TreeToUseCaption) == "Use tree from file" ||
                            ProcessPack->Settings.Values(InitialTreeForMLCaption) == "Use tree from file";
  if ((ProcessPack->HasProcessType(ppAnalyzeUserTree) || ProcessPack->HasProcessType(ppAncSeq) ||
       ProcessPack->RequiresTree() || usesFileTree) &&
      info) {
    TempTreeFile = WriteTreeFile(*info, false, false);
    ProcessPack->SetSetting(UserTreeFileCaption, TempTreeFile);
  }
}

void TWorkflowTreeSearchElement::AfterResult() {
  // The tree read the matrix the distance step computed: its legend tells how that step computed it.
  if (!AnalysisInfo || !FDistanceSource || AnalysisInfo->NoOfSites > 0) return;
  const TAnalysisInfo& source = *FDistanceSource;
  if (!AnalysisInfo->MyDistPack) AnalysisInfo->MyDistPack = std::make_unique<TDistPack>();
  AnalysisInfo->MyDistPack->Assign(*source.MyDistPack);
  AnalysisInfo->NoOfSites = source.NoOfSites;
  AnalysisInfo->MySubsetOpt = source.MySubsetOpt;
  AnalysisInfo->SiteCoverage = source.SiteCoverage;
}

void TWorkflowDistEstimationElement::AfterResult() {
  if (!AnalysisInfo || !AnalysisInfo->DistResultsWrapper)
    throw EKestError("missing DistCommandResultsWrapper");
  // Group and overall means are no matrix of taxa: the data stay as they are.
  if (AnalysisInfo->InitialUsrOperation != dtdoPairwiseDist) return;
  if (!WorkflowPresenters().LoadDistances || !WorkflowPresenters().LoadDistances(*AnalysisInfo))
    throw EKestError("failed to process distance matrix results");
}

// ---- outputs

void TWorkflowOutputDataElement::SetInputData(TAnalysisInfo* info, TWorkflowElement* from) {
  InputInfo = info;
  FSource = dynamic_cast<TNativeCalculation*>(from);
}

bool TWorkflowOutputDataElement::Execute() {
  NotifyDone();
  return true;
}

bool TWorkflowOutputTreeElement::Execute() {
  if (!InputInfo) throw EKestError("the workflow has no analysis to show");
  if (!NewickFile.empty()) {
    const TTreeList* trees = InputInfo->MyOriTreeList.get();
    if (!trees || trees->Count() == 0) throw EKestError("the workflow has no tree to save as " + NewickFile);
    TTreeList copy;
    copy.Assign(*trees);
    if (!copy.ExportTreesToNewickFile(NewickFile, copy.GetIsBLen(), copy.Count(), 0, copy.GetIsStats()))
      throw EKestError("Unable to write the Newick file " + NewickFile);
  }
  const TDistTreeDlgOption op = InputInfo->InitialUsrOperation;
  const bool bootstrap = InputInfo->MyTreePack && InputInfo->MyTreePack->DoesContain(ttBootstrap);
  auto take = [this]() {
    std::unique_ptr<TAnalysisInfo> info = FSource ? FSource->TakeAnalysisInfo() : nullptr;
    if (!info) throw EKestError("the analysis to show belongs to another window");
    InputInfo = nullptr;
    return info;
  };
  const std::vector<TResultForm> before = WorkflowScreen().TopLevelForms();
  bool result = true;
  TTreeResultOpeners& open = TreeResultOpeners();
  switch (op) {
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoUPGMATree:
    case dtdoOLSComputeUserTreeBLens:
      (bootstrap ? open.DistBootstrapTree : open.DistTree)(take());
      break;
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqVorel:
      (bootstrap ? open.ParsimonyBootstrapTree : open.ParsimonyTree)(take());
      break;
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLComputeUserTreeBLens:
    case dtdoMLInferAncSeqVorel:
      if (bootstrap)
        result = open.MLBootstrapTree(take());
      else
        open.MLTree(take());
      break;
    case dtdoRizIvozML:
    case dtdoRizIvozBLens:
    case dtdoRizIvozLS:
    case dtdoGeneDupInference:
    case dtdoCalTest:
    case dtdoBuildTumorTree:
    case dtdoMLIQTree:
    case dtdoRidtML:
    case dtdoRidtLS:
    case dtdoRidtBlens:
    case dtdoZEZI:
      throw EKestError("not implemented for workflow");
    default:
      // Nothing to show is nothing shown: the run does not pretend it presented a tree.
      result = false;
      break;
  }
  RegisterNewForms(before);
  NotifyDone();
  return result;
}

void TWorkflowOutputDistancesElement::SetInputData(TAnalysisInfo* info, TWorkflowElement* from) {
  TWorkflowOutputDataElement::SetInputData(info, from);
  if (!info || !info->DistResultsWrapper) throw EKestError("missing required TDistCommandResultsWrapper");
  ResultsWrapper = info->DistResultsWrapper;
  // The results window came with the estimate and is its element's: it is this output's too.
  if (FSource)
    for (TResultForm form : std::vector<TResultForm>(FSource->ResultForms())) RegisterForm(form);
}

bool TWorkflowOutputDistancesElement::Execute() {
  const std::vector<TResultForm> before = WorkflowScreen().TopLevelForms();
  const bool shown =
      WorkflowPresenters().ShowDistances && InputInfo && WorkflowPresenters().ShowDistances(*InputInfo);
  RegisterNewForms(before);
  NotifyDone();
  return shown;
}

TWorkflowOutputSpreadsheetElement::TWorkflowOutputSpreadsheetElement(std::string name, std::string fileName,
                                                                     int exportKind)
    : TWorkflowOutputDataElement(std::move(name)), FileName(std::move(fileName)) {
  if (exportKind != 1) ExportKind = exportKind;
}

bool TWorkflowOutputSpreadsheetElement::Execute() {
  // A file from an earlier run must not count as this run's result.
  RemoveQuietly(FileName);
  if (InputInfo && InputInfo->InitialUsrOperation == dtdoMLModelTest && WorkflowPresenters().ModelTest)
    WorkflowPresenters().ModelTest(*InputInfo, ExportKind, FileName);
  const bool result = FileExists(FileName);
  if (result && WorkflowPresenters().OpenFile) WorkflowPresenters().OpenFile(FileName);
  NotifyDone();
  return result;
}

bool TWorkflowOutputCaptionExpertElement::Execute() {
  bool result = false;
  if (InputInfo && InputInfo->InitialUsrOperation == dtdoMLModelTest && WorkflowPresenters().ModelTest) {
    const std::vector<TResultForm> before = WorkflowScreen().TopLevelForms();
    // The calculation took its request back from the analysis; lent again for the display, it lets the
    // window join the calculation's windows too.
    struct TLentRequest {
      TAnalysisInfo& Info;
      bool Lent = false;
      TAnalysisInfoReceiver Callback;
      ~TLentRequest() {
        if (!Lent) return;
        Info.SetProcessPack(nullptr);
        Info.OwnerCallback = std::move(Callback);
      }
    } lent{*InputInfo};
    if (FSource && FSource->ProcessPack && !InputInfo->MyProcessPack()) {
      lent.Callback = InputInfo->OwnerCallback;
      lent.Lent = true;
      InputInfo->SetProcessPack(FSource->ProcessPack.get());
    }
    result = WorkflowPresenters().ModelTest(*InputInfo, 1, "");
    RegisterNewForms(before);
  }
  if (result) NotifyDone();
  return result;
}

}  // namespace kest
