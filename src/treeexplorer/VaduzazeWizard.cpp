/*
 * Leads the user from a tree file through outgroup, calibrations and settings to the launch of a
 * dating analysis. Each action does its work, calls Step with the state to go to and mostly
 * returns whether the wizard moved on; a cancel or an error puts it back at the current state. The
 * wizard works either on an analysis it owns, built by InitAnalysisInfo, or on one borrowed
 * through SetHost together with its own copy of the trees. FInfo points at whichever is in use,
 * and Trees() picks the matching tree list. A new outgroup drops the calibrations entered before
 * it.
 */
#include "treeexplorer/VaduzazeWizard.h"

#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefModel.h"
#include "analysis/GroupInfo.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "distance/DistCommand.h"
#include "shell/ActiveData.h"
#include "tree/Calibrations.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr const char* kNeedOutgroup = "An outgroup must be defined for the vaduzaze analysis";

// Null when the active data is not sequence data, so callers have to test the result.
TD_InputSeqData* SeqData() {
  return ActiveData().HasActiveSequenceData() ? D_InputSeqData() : nullptr;
}

// Looks at the marks in the sequence data, not in the tree. An outgroup taxon that is switched off
// does not count, and without data the answer is false.
bool AnyUsedTaxonIsOutgroup() {
  TD_InputSeqData* data = SeqData();
  if (!data || !data->OtuInfos) return false;
  for (int32_t i = 0; i < data->OtuInfos->Count(); ++i)
    if (const TOtuInfo* otu = data->OtuInfos->GetInfo(i); otu && otu->IsUsed && otu->IsOutgroup) return true;
  return false;
}

// Numbers below n are leaves, and from n on they are inner nodes, found at node - n. With 4 taxa,
// 0 to 3 are leaves and node 5 is GetNode(1).
int32_t LeafCount(const TTreeData& tree, int32_t node) {
  const int32_t n = tree.NoOfOTUs();
  if (node < n) return 1;
  const TNodeInfo k = tree.GetNode(node - n);
  return LeafCount(tree, k.des1) + LeafCount(tree, k.des2);
}

// Only sets marks. InferOutgroup clears the old ones first.
void MarkLeaves(TTreeData& tree, int32_t node) {
  const int32_t n = tree.NoOfOTUs();
  if (node < n) {
    tree.SetIsOutgroupMember(node, true);
    return;
  }
  const TNodeInfo k = tree.GetNode(node - n);
  MarkLeaves(tree, k.des1);
  MarkLeaves(tree, k.des2);
}

}  // namespace

TVaduzazeWizard::TVaduzazeWizard() : FCalibrations(std::make_unique<TCalibrations>()) {}

// Goes through FreeAnalysis so that the info and the progress let go of each other before either
// is destroyed.
TVaduzazeWizard::~TVaduzazeWizard() {
  FreeAnalysis();
}

// The info and the progress point at each other, so both links are cut before either object goes.
// A host's info is not owned: its pointer is forgotten and the object stays alive. The process
// pack and the host's tree copy are kept.
void TVaduzazeWizard::FreeAnalysis() {
  if (FOwnedInfo) {
    FOwnedInfo->SetRuntimeProgress(nullptr);
    FOwnedInfo->SetProcessPack(nullptr);
  }
  if (FProgress) {
    FProgress->Hide();
    FProgress->SetAnalysisInfo(nullptr);
  }
  FOwnedInfo.reset();
  FInfo = nullptr;
  FProgress.reset();
}

// An operation in neither group leaves CalibrationType as it was, unlike
// OperationToCalibrationType, which throws for one it does not know.
void TVaduzazeWizard::SetOperation(TDistTreeDlgOption operation) {
  Operation = operation;
  if (operation == dtdoRizIvozML || operation == dtdoRizIvozBLens || operation == dtdoRizIvozLS)
    CalibrationType = 0;
  else if (operation == dtdoRidtML || operation == dtdoRidtLS || operation == dtdoRidtBlens)
    CalibrationType = 1;
}

void TVaduzazeWizard::SetCalibrations(const TCalibrations& calibrations) {
  FCalibrations->Clear();
  FCalibrations->Assign(calibrations);
}

void TVaduzazeWizard::SetProcessPack(std::unique_ptr<TProcessPack> pack) {
  FPack = std::move(pack);
  // The assignment above has destroyed the former pack, so an info in use must get the new pointer
  // at once. An info made later gets it in InitAnalysisInfo.
  if (FInfo) FInfo->SetProcessPack(FPack.get());
}

// The info stays the caller's and must outlive its use here, while the trees become the wizard's.
// FreeAnalysis has to run first, because it sets FInfo to null.
void TVaduzazeWizard::SetHost(TAnalysisInfo* info, std::unique_ptr<TTreeList> trees) {
  FreeAnalysis();
  FInfo = info;
  FHostTreeList = std::move(trees);
  TreeExplorerMode = true;
}

// 0 for the RizIvoz operations and 1 for the Ridt ones. Anything else throws, which
// SpecifyCalibrations turns into an error message.
uint8_t TVaduzazeWizard::OperationToCalibrationType(TDistTreeDlgOption operation) {
  switch (operation) {
    case dtdoRizIvozML:
    case dtdoRizIvozBLens:
    case dtdoRizIvozLS:
    case dtdoRizIvozCalibrations:
      return 0;
    case dtdoRidtML:
    case dtdoRidtLS:
    case dtdoRidtBlens:
      return 1;
    default:
      throw EKestError("invalid user operation for Rizivoz analysis");
  }
}

TTreeList& TVaduzazeWizard::Trees() const {
  // The host's analysis keeps its own trees: the wizard works on its copy.
  if (TreeExplorerMode && FHostTreeList) return *FHostTreeList;
  // Without a host copy the list belongs to the info. The reference returned lasts only until
  // SetMyOriTreeList puts another list in its place.
  if (!FInfo || !FInfo->MyOriTreeList) throw EKestError("the wizard has no tree");
  return *FInfo->MyOriTreeList;
}

// ---- data and tree

void TVaduzazeWizard::InitAnalysisInfo() {
  // Drops the former analysis first, a borrowed host info included. The links made below between
  // info, progress and pack are the ones FreeAnalysis cuts again.
  FreeAnalysis();
  FOwnedInfo = std::make_unique<TAnalysisInfo>();
  FInfo = FOwnedInfo.get();
  FInfo->DataFilename = GetActiveDataFileName();
  FProgress = std::make_unique<TRuntimeProgress>();
  FProgress->SetDataFileName(GetActiveDataFileName());
  FProgress->SetDataTitle(GetActiveDataTitleOfMainForm());
  FInfo->SetRuntimeProgress(FProgress.get());
  FInfo->SetProcessPack(FPack.get());
  FProgress->SetAnalysisInfo(FInfo);
  FInfo->MyTreePack = std::make_unique<TTreePack>();
  FInfo->InitialUsrOperation = Operation;
  TD_InputSeqData* data = SeqData();
  TDistTreeDlgOption setup = dtdoUnknown;
  // The Ridt operations prepare their taxa like the RizIvoz operation of the same method. The
  // branch length operations stay at dtdoUnknown and skip the taxon set-up.
  switch (Operation) {
    case dtdoRizIvozML:
    case dtdoRidtML:
      setup = dtdoRizIvozML;
      break;
    case dtdoRizIvozLS:
    case dtdoRidtLS:
      setup = dtdoRizIvozLS;
      break;
    case dtdoDeduRodaML:
    case dtdoEpML:
      setup = Operation;
      break;
    default:
      break;
  }
  if (setup != dtdoUnknown && data) {
    TOptionsDataFacts facts = SequenceOptionsFacts();
    if (facts.SetupTaxa) facts.SetupTaxa(*FInfo, setup);
  }
  // An empty list, so that Trees() has something to return before a tree is loaded.
  FInfo->SetMyOriTreeList(std::make_unique<TTreeList>());
  const bool allNames = Operation == dtdoRizIvozML || Operation == dtdoRizIvozLS || Operation == dtdoRidtML ||
                        Operation == dtdoRidtLS;
  // Runs only when the set-up above left no names. It takes every taxon of the data, used or not.
  if (FInfo->MyOtuNames.Count() == 0 && allNames && data && data->OtuInfos)
    for (int32_t i = 0; i < data->OtuInfos->Count(); ++i)
      if (const TOtuInfo* otu = data->OtuInfos->GetInfo(i)) FInfo->MyOtuNames.Add(otu->Name);
}

bool TVaduzazeWizard::LoadSequenceData() {
  // The callback captures the wizard, so the wizard must outlive any call of it. It tests for
  // sequence data itself, as the checks below do not cover it.
  if (!ActiveData().ConfirmUseActiveData([this] {
        if (!SeqData()) return;
        InitAnalysisInfo();
        Step(wsLoadTree);
      })) {
    Step(wsLoadSeqData);
    return false;
  }
  // Confirmed data may still be of another kind, which SeqData() reports as null.
  if (!SeqData()) {
    UI().ShowMessage("Maximum Likelihood Analysis requires sequence data.");
    Step(wsLoadSeqData);
    return false;
  }
  InitAnalysisInfo();
  Step(wsLoadTree);
  return true;
}

// System 0 reads the tree against the taxon names of the analysis, while systems 1 and 2 take the
// names from the tree. Exceptions do not leave this method: they are shown, and the wizard stays
// at the loading step.
bool TVaduzazeWizard::LoadTree() {
  try {
    if (!FInfo) InitAnalysisInfo();
    TAnalysisInfo& info = *FInfo;
    std::string file;
    if (WizardSystem == 0) {
      // A dialog that was not supplied counts as a cancel.
      if (!Dialogs.ChooseTreeFile ||
          !Dialogs.ChooseTreeFile("Please select the newick tree file to load", FTreeFolder, file)) {
        Step(wsLoadTree);
        return false;
      }
      info.UserTreeFile = file;
      if (!info.LoadUserTreeFile(info.InitialUsrOperation, file, true, ttNone, &info.MyOtuNames,
                                 FProgress.get())) {
        UI().ShowMessage(
            "An unknown error occurred when attempting to load the tree file. Please validate all input "
            "files");
        Step(wsLoadTree);
        return false;
      }
      // Parsed into a separate list and handed over only on success, so text that does not parse
      // leaves the former list in place.
      auto list = std::make_unique<TTreeList>();
      if (!ImportNewickAsking(*list, info.MyUserNewickTree, &info.MyOtuNames))
        throw EKestError("Newick parsing failed. " + list->LastNewickError);
      info.SetMyOriTreeList(std::move(list));
      TreeExplorerMode = false;
      Operation = info.InitialUsrOperation;
    } else if (WizardSystem == 1 || WizardSystem == 2) {
      if (!Dialogs.ChooseTreeFile ||
          !Dialogs.ChooseTreeFile("Please select the newick tree file to load", FTreeFolder, file)) {
        Step(wsLoadTree);
        return false;
      }
      auto list = std::make_unique<TTreeList>();
      if (!ImportNewickFileAsking(*list, file, nullptr) || list->Count() == 0) {
        // An import can fail without an error text, for instance when it gives no tree. That case
        // gets a general message through the catch below.
        if (Trim(list->LastNewickError).empty()) throw EKestError("Please validate all input files.");
        UI().ShowErrorMessage(list->LastNewickError);
        Step(wsLoadTree);
        return false;
      }
      info.UserTreeFile = file;
      info.SetMyOriTreeList(std::move(list));
      // Must come before Trees() is used below, which would otherwise still return the host's copy
      // and not the tree just loaded.
      TreeExplorerMode = false;
    } else {
      throw EKestError("Application Error: missing handler for wizard system");
    }
    // The tree is installed by now, so an empty list replaces it. Otherwise a refused tree would
    // remain in the analysis.
    if (WizardSystem == 1 && !Trees().GetIsBLen()) {
      info.SetMyOriTreeList(std::make_unique<TTreeList>());
      throw EKestError(
          "The current analysis requires a tree with branch lengths but the loaded tree has none");
    }
    // Remembered here, never as the process's current folder, which running workers share.
    FTreeFolder = std::filesystem::path(file).parent_path().string();
    // Still inside the try, so an exception from choosing the next step is also shown as a loading
    // error.
    AfterTreeLoaded();
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An error has occurred when loading the tree file: ") + e.what());
    Step(wsLoadTree);
    return false;
  }
}

// Picks the step after a loaded tree. The order of the tests matters: an outgroup marked in the
// data comes first, then wizard kind 2, and only a rooted tree gets as far as inferring an
// outgroup.
void TVaduzazeWizard::AfterTreeLoaded() {
  TAnalysisInfo& info = *FInfo;
  if (TreeExplorerMode && OnGroupNames) OnGroupNames(info.MyGpNames());
  if (WizardSystem == 0 && AnyUsedTaxonIsOutgroup()) {
    // The data already names the outgroup, so its marks go to the tree and the outgroup step is
    // skipped.
    info.GroupInfo().ApplyOutgroupToTreeList();
    Step(WizardKind == 1 || WizardKind == 2 ? wsSettings : wsCalibrations);
    return;
  }
  // These systems have no sequence data to name the taxa, so the names come from the tree, in its
  // taxon order.
  if (WizardSystem == 1 || WizardSystem == 2) {
    info.MyOtuNames.Clear();
    for (int i = 0; i < Trees().NoOfOTUs(); ++i) info.MyOtuNames.Add(Trees().GetOTUName(i));
  }
  // Kind 2 sees the settings first. SetAnalysisPreferences then decides whether an outgroup is
  // asked for.
  if (WizardKind == 2) {
    Step(wsSettings);
    return;
  }
  if (!Trees().isRooted) {
    Step(wsOutgroup);
    return;
  }
  try {
    // A failure here is shown but does not stop the wizard: the user still gets the outgroup step
    // and can choose one by hand.
    InferOutgroup();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when inferring the outgroup in the tree: ") +
                          e.what());
  }
  if (WizardSystem == 0) info.ApplyOutgroupFromTree(0);
  Step(wsOutgroup);
}

// Takes the side of the root with fewer leaves as the outgroup; on a tie it is des1. The root is
// the last of the n - 1 inner nodes: with 5 taxa it is GetNode(3), and a split of 2 and 3 leaves
// marks the 2. Trees with fewer than three taxa keep their marks.
void TVaduzazeWizard::InferOutgroup() {
  TTreeData& tree = Trees()[0];
  const int32_t n = tree.NoOfOTUs();
  if (n < 3) return;
  const TNodeInfo root = tree.GetNode(n - 2);
  const int32_t smaller = LeafCount(tree, root.des1) <= LeafCount(tree, root.des2) ? root.des1 : root.des2;
  for (int32_t i = 0; i < n; ++i) tree.SetIsOutgroupMember(i, false);
  MarkLeaves(tree, smaller);
}

// ---- outgroup

uint8_t TVaduzazeWizard::StepAfterOutgroup() const {
  // Kind 2 goes straight to the launch because it has been through its settings by then.
  return WizardKind == 0 ? wsCalibrations : WizardKind == 2 ? wsLaunch : wsSettings;
}

void TVaduzazeWizard::SyncHostOutgroup() {
  // In tree-explorer mode the checks and the host read the wizard's copy of the trees.
  if (!TreeExplorerMode || !FHostTreeList || !FInfo) return;
  // The groups come from the info and go to the copy. Clearing before marking keeps taxa that left
  // the outgroup from staying marked.
  TStringList in, out;
  FInfo->GroupInfo().SplitIngroupOutgroup(in, out);
  FHostTreeList->ClearOutgroup();
  FHostTreeList->MarkOutgroupOtus(out);
}

void TVaduzazeWizard::OutgroupChanged() {
  // Calibrations entered under the former outgroup are not carried over to the new one.
  FCalibrations->Clear();
  if (TreeExplorerMode && OnGroupNames && FInfo) OnGroupNames(FInfo->MyGpNames());
}

// Counts on an adapter after MarkOutgroupClade and writes the result back only when both counts
// pass, so a refused choice leaves the tree as it was. At least 1 outgroup and 3 ingroup taxa are
// needed. When both fail, the ingroup message replaces the other.
bool TVaduzazeWizard::CheckOutgroupAndIngroup(std::string& message) {
  message.clear();
  TTreeData& tree = Trees()[0];
  TFpNodeTreeDataAdapter adapter;
  adapter.SetTreeData(tree);
  adapter.MarkOutgroupClade();
  int32_t ingroup = 0, outgroup = 0;
  adapter.CountIngroupOutgroup(ingroup, outgroup);
  bool ok = true;
  if (outgroup < 1) {
    message = "Rizivoz requires at least 1 outgroup member but none is defined";
    ok = false;
  }
  if (ingroup < 3) {
    message =
        ingroup == 1
            ? std::string("Rizivoz requires at least 3 ingroup members but only 1 member is found")
            : Format("Rizivoz requires at least 3 ingroup members but only %d members are found", ingroup);
    ok = false;
  }
  if (ok) adapter.GetTreeData(tree);
  return ok;
}

// The outgroup the user chose goes to the host; the wizard stays at its step while the groups are unsound.
bool TVaduzazeWizard::AcceptChosenOutgroup() {
  // Comes before the check, which reads Trees() and so, in tree-explorer mode, the copy updated
  // here.
  SyncHostOutgroup();
  std::string message;
  if (!CheckOutgroupAndIngroup(message)) {
    UI().ShowMessage(message);
    Step(wsOutgroup);
    return false;
  }
  OutgroupChanged();
  Step(StepAfterOutgroup());
  return true;
}

bool TVaduzazeWizard::SpecifyOutgroupTaxa() {
  const bool accepted = Dialogs.EditOutgroupTaxa && Dialogs.EditOutgroupTaxa();
  if (!accepted || !AnyUsedTaxonIsOutgroup()) {
    // Shown only when there is no outgroup at all. Someone who cancels with one already marked
    // returns without a message.
    if (!AnyUsedTaxonIsOutgroup()) UI().ShowMessage(kNeedOutgroup);
    Step(wsOutgroup);
    return false;
  }
  // Cleared ahead of the check, so the calibrations are gone even if the new outgroup is then
  // refused.
  FCalibrations->Clear();
  FInfo->GroupInfo().ApplyOutgroupToTreeList();
  return AcceptChosenOutgroup();
}

bool TVaduzazeWizard::SpecifyOutgroupFromList() {
  TStringList in, out;
  FInfo->GroupInfo().SplitIngroupOutgroup(in, out);
  std::vector<std::string> chosen;
  if (!Dialogs.ChooseOutgroupFromList ||
      !Dialogs.ChooseOutgroupFromList({in.begin(), in.end()}, {out.begin(), out.end()}, chosen)) {
    if (!AnyUsedTaxonIsOutgroup()) UI().ShowMessage(kNeedOutgroup);
    Step(wsOutgroup);
    return false;
  }
  // An accepted dialog with nothing chosen keeps the present groups, and these still go through
  // the check.
  if (!chosen.empty()) {
    TStringList names;
    for (const std::string& s : chosen) names.Add(s);
    FInfo->GroupInfo().SetOutgroupByNames(names);
  }
  return AcceptChosenOutgroup();
}

bool TVaduzazeWizard::SpecifyOutgroupInTreeExplorer() {
  try {
    if (TreeExplorerMode && FHostTreeList && FHostTreeList->Count() > 0)
      FHostTreeList->OutputNewickTree(0, FHostTreeList->GetIsBLen(), (*FHostTreeList)[0].isStats(), 0,
                                      FInfo->MyUserNewickTree);
    // The dialog fills this separate list, so a cancel leaves the wizard's trees untouched.
    TTreeList rerooted;
    std::vector<std::string> outgroup;
    if (!Dialogs.ChooseOutgroupInTreeExplorer ||
        !Dialogs.ChooseOutgroupInTreeExplorer(Trees(), rerooted, outgroup)) {
      Step(wsOutgroup);
      return false;
    }
    TTreeList& trees = Trees();
    trees.Assign(rerooted);
    trees.SetIsRooted(true);
    TStringList names;
    for (const std::string& s : outgroup) names.Add(s);
    trees.MarkOutgroupOtus(names);
    // With a host, only the wizard's copy takes the new outgroup here. The group info of the
    // host's analysis is left alone.
    if (!TreeExplorerMode) FInfo->GroupInfo().SetOutgroupByNames(names);
    OutgroupChanged();
    Step(StepAfterOutgroup());
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An application error occurred: ") + e.what());
    Step(wsOutgroup);
    return false;
  }
}

// Roots the first tree in the list itself, not a copy, before writing its text. With no trees,
// RootedNewick keeps its former text.
void TVaduzazeWizard::BuildRootedNewick() {
  TTreeList& trees = Trees();
  if (trees.Count() == 0) return;
  TFpNodeTreeDataAdapter adapter;
  adapter.SetTreeData(trees[0]);
  adapter.RootOnOutgroup();
  adapter.GetTreeData(trees[0]);
  trees.OutputNewickTree(0, true, false, 0, RootedNewick);
}

// With a host the marks are counted in the wizard's copy of the trees, otherwise in the sequence
// data.
bool TVaduzazeWizard::HasOutgroup() const {
  if (TreeExplorerMode)
    return FHostTreeList && FHostTreeList->Count() > 0 && FHostTreeList->NumOutgroupMembers(0) > 0;
  return AnyUsedTaxonIsOutgroup();
}

// ---- calibrations

bool TVaduzazeWizard::SampleTimesFromTaxonDates(TStringList& lines) const {
  // All or nothing: one taxon without a complete date empties the list and gives false, so the
  // lines never cover only some of the taxa.
  lines.Clear();
  if (!FInfo || !FInfo->MyUsedOtuInfos) return false;
  for (const TOtuInfo* otu : *FInfo->MyUsedOtuInfos) {
    if (!otu || !otu->HasCompleteDate()) {
      lines.Clear();
      return false;
    }
    // 3 April 2009 becomes sampleTime=2009-04-03. The c_str() of the temporary name holds because
    // the temporary lives until the whole statement ends.
    lines.Add(Format("!Taxon=%s sampleTime=%.4d-%.2d-%.2d", QuoteCalibrationName(otu->Name).c_str(),
                     static_cast<int>(otu->GetYear()), static_cast<int>(otu->GetMonth()),
                     static_cast<int>(otu->GetDay())));
  }
  return lines.Count() > 0;
}

bool TVaduzazeWizard::SpecifyCalibrations() {
  try {
    if (TreeExplorerMode) {
      // With a host the type is asked for first and the work goes on in CalibrationTypeChosen. The
      // false returned here is therefore no failure.
      if (Dialogs.AskCalibrationType) Dialogs.AskCalibrationType(*this);
      return false;
    }
    CalibrationType = OperationToCalibrationType(Operation);
    bool result = true;
    TStringList lines;
    // Only the Ridt operations other than the branch length one start from sampling times. If a
    // date is missing, the result is false, but the editor below still opens, with no lines.
    if (CalibrationType == 1 && Operation != dtdoRidtBlens) {
      result = SampleTimesFromTaxonDates(lines);
      FCalibrations->Clear();
      FCalibrations->SetCalibrationType(ctSampleTimes);
      if (result) FCalibrations->LoadFromStrings(lines);
    }
    if (Dialogs.OpenCalibrationEditor) Dialogs.OpenCalibrationEditor(*this, lines);
    return result;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An error has occurred: ") + e.what());
    Step(wsCalibrations);
    return false;
  }
}

// With a host the settings step is passed over and the launch comes next. A run that is only about
// calibrations ends here.
void TVaduzazeWizard::CalibrationsAccepted(const TCalibrations& calibrations) {
  SetCalibrations(calibrations);
  if (Operation == dtdoRizIvozCalibrations)
    Step(wsFinished);
  else
    Step(TreeExplorerMode ? wsLaunch : wsSettings);
}

void TVaduzazeWizard::CalibrationsCancelled() {
  Step(wsCalibrations);
}

// 0 and 1 are the same type values that OperationToCalibrationType gives. Button 2 chooses neither
// and returns to the calibrations step.
void TVaduzazeWizard::CalibrationTypeChosen(int button) {
  if (button < 0 || button > 2) throw EKestError("Missing handler for calibration type");
  CalibrationType = static_cast<uint8_t>(button);
  if (button == 2) {
    Step(wsCalibrations);
    return;
  }
  if (OnCalibrationTypeChosen) OnCalibrationTypeChosen(CalibrationType, *this);
}

// ---- settings

bool TVaduzazeWizard::SetAnalysisPreferences() {
  // Only the rate ratio is asked for here. Other runs go through the full analysis options below.
  if (TreeExplorerMode || WizardSystem == 1) {
    std::string text = Format("%.0f", 20.0);
    for (;;) {
      if (!UI().InputQuery("Maximum Relative Rate Ratio", "Please provide a number between 5 and 100",
                           text)) {
        Step(wsSettings);
        return false;
      }
      double x = 0;
      // 5 and 100 themselves pass. For 4.9 or text that is no number the loop asks again, and only
      // a cancel leaves it without a value.
      if (TryStrToFloat(Trim(text), x) && x >= 5 && x <= 100) {
        FInfo->MaxRateRatio = x;
        Step(wsLaunch);
        return true;
      }
    }
  }
  TAnalysisInfo& info = *FInfo;
  if (IAnalysisOptionsSource* dlg = SharedAnalysisOptions()) {
    dlg->Layout().UserTreeFile = info.UserTreeFile;
    dlg->Layout().TreeFileEditText = info.UserTreeFile;
  }
  TOptionsDataFacts facts = SequenceOptionsFacts();
  // The taxa are set up and the tree read against them already.
  facts.SetupTaxa = nullptr;
  if (!info.GetAnalysisOptions(Operation, facts)) {
    Step(wsSettings);
    return false;
  }
  // Kept tree times need no outgroup, so that step is hidden before the launch. Without them, kind
  // 2 chooses its outgroup only now, and StepAfterOutgroup then leads to the launch.
  if (WizardKind == 2 && info.KeepUserTreeTimes) {
    Step(wsHideOutgroup);
    Step(wsLaunch);
  } else if (WizardKind == 2) {
    Step(wsOutgroup);
  } else {
    Step(wsLaunch);
  }
  return true;
}

// ---- reset

void TVaduzazeWizard::Reset(bool keepEmpty) {
  // With keepEmpty no new analysis is made and FInfo stays null until something needs one;
  // LoadTree then builds it.
  FHostTreeList.reset();
  RootedNewick.clear();
  FreeAnalysis();
  if (!keepEmpty) InitAnalysisInfo();
  FCalibrations->Clear();
}

// Does nothing without calibrations or a tree list. It works on the trees of the info, not on the
// wizard's copy of a host's trees. The info is bound even when the list is empty, while resolving
// needs at least one tree.
void TVaduzazeWizard::ResolveCalibrations() {
  if (FCalibrations->Count() == 0 || !FInfo || !FInfo->MyOriTreeList) return;
  TTreeList& trees = *FInfo->MyOriTreeList;
  FInfo->BindCalibrations(*FCalibrations);
  if (trees.Count() == 0) return;
  trees.ResolveCalibrations(*FCalibrations);
  trees[0].ResolveCalibrationNodes(*FCalibrations);
}

}  // namespace kest
