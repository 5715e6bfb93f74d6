// The analyzer's dating entry points: the ML tree handed to its RizIvoz computer, and the computer's
// tables and texts passed through.
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"

namespace kest {

namespace {

// The session block keeps the computer's node values with the analyzer.
void KeepNodeValues(const TRizIvozComputer& c, std::vector<std::array<Extended, 7>>& values) {
  // Rebuilt from scratch, so slot i always belongs to node i of the latest computation. The order
  // of the seven values is fixed by position: readers must use the same one.
  values.clear();
  for (int32_t i = 0; i < c.GetNodeCount(); ++i) {
    const TRizIvozTreeNode& v = *c.GetNode(i);
    values.push_back({v.rate(), v.Vh(), v.vb(), v.vr(), v.height(), v.maxh(), v.minh()});
  }
}

}  // namespace

void TMLTreeAnalyzer::ComputeRizIvozs(TTreeData& Tree, const TStringList& Names, Extended MaxRateRatio) {
  if (!MLTree) Initialize();
  // Initialize may return without having made a tree, hence the second test.
  if (!MLTree) throw EKestError("Rizivoz analysis failed: the analysis has no tree");
  // Tree, model copy and likelihood are kept together on the first run only. Later runs find
  // SavedTree set and leave all three alone, so they go on describing the state before the first
  // computation.
  if (!SavedTree) {
    SavedTree = std::make_unique<TTreeData>(NoOfSeqs(), true, false, false);
    MLTree->GetTreeData(*SavedTree);
    SavedModel = CopySubstitutionModel(MLTree->Model);
    SavedLogLikelihood = MLTree->LogLikelihood;
  }
  // Only the address is stored: Names must outlive any later use of it by the ML tree.
  MLTree->RizIvozStrings = &Names;
  MLTree->SetUseOutgroup(IsRooted);
  // The callback moves from the member to the call's argument. The member is null from here on,
  // also after the return.
  const TMLProgressEvent progress = OnProgress;
  OnProgress = nullptr;
  RizIvozResult = MLTree->ComputeRizIvozs(Tree, OptimizeClockTree, SampleTimes, MaxRateRatio, progress);
  KeepNodeValues(*MLTree->RizIvozComputer, RizIvozNodeValues);
}

void TMLTreeAnalyzer::ComputeRizIvozsAndExport(TTreeData& Tree, TStringList& Results,
                                               const TStringList& Names, const TStringList& Exports,
                                               Extended MaxRateRatio) {
  // Has to come first, since the tables below read the computer that this run fills. If it throws,
  // Results still holds its old lines.
  ComputeRizIvozs(Tree, Names, MaxRateRatio);
  TRizIvozComputer& c = *MLTree->RizIvozComputer;
  Results.Clear();
  // Tip-dated data have sample times, which the node times table takes; otherwise the table holds
  // relative times.
  if (c.IsTipDated)
    c.GenerateNodeTimesTable(Results, Names, &Exports, SampleTimes);
  else
    c.GenerateRelativeNodeTimesTable(Results, Names, &Exports);
}

bool TMLTreeAnalyzer::AnchorRizIvozs(TTreeData* Tree, const std::vector<Extended>& MinTimes,
                                     const std::vector<Extended>& MaxTimes, Extended MaxRateRatio) {
  if (!MLTree) Initialize();
  if (!MLTree) throw EKestError("Rizivoz analysis failed: the analysis has no tree");
  std::unique_ptr<TTreeData> own;
  if (!Tree) {
    own = std::make_unique<TTreeData>(NoOfSeqs(), true, false, false);
    MLTree->GetTreeData(*own);
    Tree = own.get();
  }
  bool ok = false;
  try {
    // The model's boot table is detached on each way out: normal return, cancellation and failure.
    // Handlers are tried in order, so the one for EAbort stands first and lets a cancellation keep
    // its type, while other exceptions become EKestError with the same message.
    ok = MLTree->AnchorRizIvozs(*Tree, MinTimes, MaxTimes, MaxRateRatio);
  } catch (const EAbort&) {
    MLTree->Model->SetBootTable(nullptr);
    throw;
  } catch (const std::exception& e) {
    MLTree->Model->SetBootTable(nullptr);
    throw EKestError(e.what());
  }
  MLTree->Model->SetBootTable(nullptr);
  // Read before the result is tested, so developers get the heights of a failed anchoring too.
  if (IsDeveloper()) GetNodeHeights(NodeHeights);
  // A false result becomes an exception, so callers never see false returned. An example of the
  // conflict named is a node with maximum 5 above a descendant with minimum 8.
  if (!ok)
    throw EKestError(
        "Failed to anchor the vaduzaze due to invalid calibrations. At least one max time calibration is "
        "less "
        "than the min time calibration of a descendent node");
  // Reached only on success; after a failure the values of the previous computation remain.
  KeepNodeValues(*MLTree->RizIvozComputer, RizIvozNodeValues);
  return true;
}

void TMLTreeAnalyzer::GetNodeHeights(std::vector<Extended>& Values) const {
  Values.clear();
  // Without a tree the list comes back empty.
  if (MLTree) Values = MLTree->RizIvozComputer->GetHeightsArray();
}

std::string TMLTreeAnalyzer::GenerateRizIvozNexus(const TStringList& Names, bool WithCalibrations) {
  if (!MLTree) return "";
  return MLTree->RizIvozComputer->GenerateNexusExport(Names, WithCalibrations, true, true)->Text();
}

void TMLTreeAnalyzer::GenerateRizIvozNewick(const TStringList& Names, bool UseTimes,
                                            std::string& Text) const {
  // Cleared before the test, so a missing tree gives an empty text and not the caller's old one.
  Text.clear();
  if (MLTree) MLTree->RizIvozComputer->GenerateNewick(Names, UseTimes, Text);
}

void TMLTreeAnalyzer::GenerateCalibratedNodeTimesTable(TStringList& Lines, const TStringList& Names,
                                                       const TStringList* Labels,
                                                       const std::vector<Extended>& MinTimes,
                                                       const std::vector<Extended>& MaxTimes) {
  // Unlike the Newick text, Lines is not touched when there is no tree.
  if (MLTree)
    MLTree->RizIvozComputer->GenerateCalibratedNodeTimesTable(Lines, Names, Labels, MinTimes, MaxTimes);
}

void TMLTreeAnalyzer::GenerateNodeTimesTable(TStringList& Lines, const TStringList& Names,
                                             const TStringList* Labels, const std::vector<Extended>& Times) {
  if (MLTree) MLTree->RizIvozComputer->GenerateNodeTimesTable(Lines, Names, Labels, Times);
}

void TMLTreeAnalyzer::GenerateRizIvozsTable(TStringList& Lines, const TStringList& Names,
                                            const TStringList* Labels) {
  // Writes the table that ComputeRizIvozsAndExport makes for data without tip dates, but from the
  // computer's present state, with no new computation.
  if (MLTree) MLTree->RizIvozComputer->GenerateRelativeNodeTimesTable(Lines, Names, Labels);
}

}  // namespace kest
