/*
 * Turns a finished distance command into a matrix window. ShowDistCommandResult gathers names,
 * captions and summary from the thread's analysis, then has the numbers laid out for each taxon
 * pair, for groups or as a single value. These paths meet in ShowMatrixWindow, which hands
 * analysis and matrix over to the window. For a settings-only workflow request the window also
 * goes into a wrapper on the analysis, from which RestoreFromWrapper later shows it again. One
 * registrar, shared by the whole process, ties windows to workflow elements.
 */
#include "results/ui/DistResultWindow.h"

#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "analysis/CommandThreads.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "data/DistExportOptions.h"
#include "data/OtuInfo.h"
#include "results/D_DisplayMatrix.h"
#include "results/DistMatrixCaption.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"

namespace kest {

// Defined here because destroying the unique_ptr members needs their complete types. The declared
// destructor suppresses the implicit move, so the move constructor has to be named as well.
TPairwiseDistInfo::TPairwiseDistInfo() = default;
TPairwiseDistInfo::~TPairwiseDistInfo() = default;
TPairwiseDistInfo::TPairwiseDistInfo(TPairwiseDistInfo&&) noexcept = default;

namespace {
TDisplayMatrixDlg* ShowMatrixWindow(std::unique_ptr<TD_DisplayMatrix> m, TPairwiseDistInfo info,
                                    QWidget* parent);

// A function-local static is built on first use, so the registrar can be set during static
// initialization too.
TWorkflowFormRegistrar& Registrar() {
  static TWorkflowFormRegistrar registrar;
  return registrar;
}

void RegisterWithOwner(TWorkflowElement* owner, QWidget& form) {
  // Without an owner or an installed registrar this does nothing, so windows also work outside a
  // workflow.
  if (owner && Registrar()) Registrar()(*owner, form);
}

// A workbook export of the table would write a file (and give no lines): the workflow gets CSV lines.
TStringList ExportTableOf(TD_DisplayMatrix& m) {
  TDistExportOptions options;
  options.ExportFormat = defCsv;
  options.Precision = 5;
  options.StdErrAvailable = !m.NoStdErr;
  options.UseStdErr = !m.NoStdErr;
  options.Title = m.Title;
  options.ValueColumnHeader = m.ValueCaption;
  options.StdErrColumnHeader = m.StdErrCaption;
  const std::unique_ptr<TStringList> lines = m.Export(options);
  // A missing result becomes an empty list, so the caller needs no null check.
  return lines ? *lines : TStringList();
}

}  // namespace

TDistCommandResultsWrapper::~TDistCommandResultsWrapper() {
  // Once RestoreFromWrapper has cleared OwnsWindow, the window outlives the wrapper.
  if (OwnsWindow && ResultsWindow) delete ResultsWindow.data();
}

TWorkflowFormRegistrar SetWorkflowFormRegistrar(TWorkflowFormRegistrar registrar) {
  // The previous registrar is moved out before it is overwritten and goes back to the caller, who
  // can reinstall it later.
  TWorkflowFormRegistrar old = std::move(Registrar());
  Registrar() = std::move(registrar);
  return old;
}

void RegisterFormWithWorkflow(TWorkflowElement& owner, QWidget& form) {
  RegisterWithOwner(&owner, form);
}

void RestoreFromWrapper(TAnalysisInfo& info) {
  TDistCommandResultsWrapper* wrapper = info.DistResultsWrapper;
  // Nothing has been changed yet when this throws, so a failed restore leaves ownership as it was.
  if (!wrapper || !wrapper->ResultsWindow) throw EKestError("missing required TDistCommandResultsWrapper");
  TDisplayMatrixDlg* w = wrapper->ResultsWindow;
  // These two settings belong together: the wrapper gives up the window and the window deletes
  // itself on close. With only the first nobody would free it; with only the second the wrapper
  // would still count as its owner.
  wrapper->OwnsWindow = false;
  w->setAttribute(Qt::WA_DeleteOnClose, true);
  // The summary is read afresh, so the window shows the analysis as it is now and not as it was
  // when the window was built.
  info.AnalysisSummary->ReadAnalysisInfo(&info);
  auto summary = std::make_unique<TStringList>();
  for (const std::string& line : info.AnalysisSummary->GetSummaryStrings()) summary->Add(line);
  w->SetAnalysisSummary(std::move(summary));
  w->show();
  RegisterWithOwner(wrapper->Owner, *w);
}

// Both input arrays are only read; the display matrix gets arrays of its own, and the caller keeps
// the originals. A null variances means there are no second values.
TDisplayMatrixDlg* ShowPairwiseDistanceResult(PDistanceMatrix distances, PDistanceMatrix variances,
                                              TPairwiseDistInfo info, QWidget* parent) {
  const auto n = static_cast<int>(info.TaxonNames.size());
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->ComputeType = gdPairwise;
  m->SetNoOfTaxa(n);
  for (int i = 0; i < n; ++i) {
    m->SetTaxonName(i, info.TaxonNames[static_cast<std::size_t>(i)]);
    // GroupNames may be empty or shorter than the taxon list; the remaining taxa then get no group
    // name.
    if (static_cast<std::size_t>(i) < info.GroupNames.size())
      m->SetName(i, info.GroupNames[static_cast<std::size_t>(i)]);
  }
  // At least one row is allocated, even when there are no taxa.
  PDistanceMatrix d = NewDistMatrix(std::max(n, 1), false);
  CopyDistMatrix(n, d, distances, false);
  PDistanceMatrix se = nullptr;
  if (variances) {
    se = NewDistMatrix(std::max(n, 1), false);
    // Only the cells below the diagonal are filled: four taxa give six pairs.
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        const double v = variances[i][j];
        // For tests the second array already holds the statistic to show, so no square root is
        // taken.
        if (info.IsTestResult || info.SecondIsStatistic) {
          se[i][j] = v;
          continue;
        }
        // A negative variance has no standard error: it shows as not computable rather than as 0.
        const bool known = !IsInvalidDist(v) && !IsInvalidDist(distances[i][j]) && v >= 0;
        // A variance of 0.0025 becomes a standard error of 0.05. The pair also turns invalid when
        // its distance is, so no error appears beside a value that couldn't be computed.
        se[i][j] = known ? std::sqrt(v) : InvalidDistValue;
      }
  }
  m->SetDistMatrix(d, se);
  return ShowMatrixWindow(std::move(m), std::move(info), parent);
}

namespace {

TDisplayMatrixDlg* ShowMatrixWindow(std::unique_ptr<TD_DisplayMatrix> m, TPairwiseDistInfo info,
                                    QWidget* parent) {
  m->Title = info.Title;
  if (info.Analysis) m->DataFileName = info.Analysis->DataFilename;
  m->MethodText = info.MethodText;
  m->ValueCaption = info.ValueCaption;
  m->StdErrCaption = info.SecondCaption;
  m->IsTestResult = info.IsTestResult;
  m->AllowNegative = info.AllowNegative;
  m->SetDescription(info.Description);
  // The generator takes raw pointers to the analysis and the matrix. Moving their unique_ptrs into
  // the window below doesn't change the addresses, and the window then keeps both objects alive.
  m->LegendGenerator = TemplateMatrixCaption(info.TemplateName, info.Title, info.Analysis.get(), m.get(),
                                             std::move(info.CaptionFlags));
  auto* w = new TDisplayMatrixDlg(parent);
  w->SetAnalysisInfo(std::move(info.Analysis));
  w->SetVS_DisplayMatrix(std::make_unique<TVS_DisplayMatrix>());
  // Kept because m is null after the move, while Initialize still has to run on the matrix once
  // the window holds it.
  auto* matrix = m.get();
  w->SetD_DisplayMatrix(std::move(m));
  w->SetAnalysisSummary(std::move(info.AnalysisSummary));
  matrix->Initialize();
  // The fallback is for callers that set no caption. ShowDistCommandResult appends the file name
  // in each case, so its caption is never empty.
  const std::string caption =
      info.Caption.empty() ? ": Pair-wise Distances (" + info.Title + ")" : info.Caption;
  w->setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + caption));
  w->show();
  return w;
}

// A variance of 0.0009 gives 0.03 and a negative one the invalid marker, while a statistic or an
// already invalid value passes unchanged. Unlike the pairwise loop, this doesn't look at the
// distance itself.
double StdErrOf(double v, bool statistic) {
  if (statistic || IsInvalidDist(v)) return v;
  return v >= 0 ? std::sqrt(v) : InvalidDistValue;
}

// Each text starts with a colon because it follows the version prefix in the window title.
// Operations not listed add nothing, which leaves just the file name in brackets.
const char* OperationCaption(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoPairwiseDist:
      return ": Pairwise Distances";
    case dtdoOverallMean:
      return ": Overall mean distance";
    case dtdoWithinGroupMean:
      return ": Within Group Mean Distance";
    case dtdoBetweenGroupMean:
      return ": Between Group Mean Distance";
    case dtdoNetGroupMean:
      return ": Net Between Group Mean Distances";
    case dtdoAvgDiversityWithinSubPops:
      return ": Mean Diversity Within Subpopulations";
    case dtdoAvgDiversityForEntirePop:
      return ": Mean Diversity in Entire Population";
    case dtdoInterPopDiversity:
      return ": Mean Interpopulational Diversity";
    case dtdoPropOfInterPopDiversity:
      return ": Coefficient of Differentiation";
    default:
      return "";
  }
}

// The matrix of group or single-value results: row g is named after the group of the first taxon in it.
std::unique_ptr<TD_DisplayMatrix> GroupResults(TDistCommandThread& t, const TAnalysisInfo& a, bool variance) {
  auto m = std::make_unique<TD_DisplayMatrix>();
  const TDistTreeDlgOption op = t.Operation;
  const bool statistic = t.IsSelectionTest || t.IsCompositionTest;
  if (op == dtdoBetweenGroupMean || op == dtdoNetGroupMean || op == dtdoWithinGroupMean ||
      op == dtdoAvgDiversityWithinSubPops) {
    // Mean diversity within subpopulations shares the layout of the within-group means: one row
    // for each group.
    m->ComputeType = op == dtdoBetweenGroupMean ? gdBetweenGroupMean
                     : op == dtdoNetGroupMean   ? gdNetGroupMean
                                                : gdWithinGroupMean;
    m->SetNoOfGps(a.NoOfGps);
    // MyGpIds and MyUsedOtuInfos are read with the same index, so they must list the taxa in the
    // same order. With ids {1, 0, 1}, group 1 takes its name from taxon 0 and group 0 from taxon
    // 1; a group without taxa gets no name.
    for (int g = 0; g < a.NoOfGps; ++g)
      for (std::size_t i = 0; i < a.MyGpIds.size(); ++i)
        if (a.MyGpIds[i] == g && a.MyUsedOtuInfos) {
          m->SetName(g, (*a.MyUsedOtuInfos)[i]->GetGpName());
          break;
        }
  } else {
    // The remaining operations give one number, shown as a single named row.
    m->ComputeType = gdOverallMean;
    m->SetNoOfGps(1);
    m->SetName(0, op == dtdoOverallMean ? "Overall" : "Diversity");
  }
  if (m->IsSquare()) {
    const int n = a.NoOfGps;
    PDistanceMatrix d = NewDistMatrix(std::max(n, 1), false);
    CopyDistMatrix(n, d, t.D, false);
    PDistanceMatrix se = nullptr;
    // Second values need both a variance type in the pack and an array from the thread; otherwise
    // se stays null.
    if (variance && t.V) {
      se = NewDistMatrix(std::max(n, 1), false);
      for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) se[i][j] = StdErrOf(t.V[i][j], statistic);
    }
    m->SetDistMatrix(d, se);
  } else if (m->ComputeType == gdWithinGroupMean) {
    m->Values = t.Means;
    // Without a variance StdErrValues gets no entries; otherwise it follows the order of MeanVars,
    // one entry for each.
    if (variance)
      for (double v : t.MeanVars) m->StdErrValues.push_back(StdErrOf(v, t.IsSelectionTest));
  } else {
    m->Values = {t.OverallMean};
    if (variance) m->StdErrValues = {StdErrOf(t.OverallMeanVar, t.IsSelectionTest)};
  }
  return m;
}

std::string SelectionCaption(const TDistPack& pack) {
  // The exact test is checked first and wins over the Z-test flags. The three hypotheses count
  // only when the pack also contains the Z-test; in other cases the caption stays empty.
  if (pack.DoesContain(gdExactTest)) return ": Test Selection: Fisher's Exact Test";
  if (!pack.DoesContain(gdZSelectionTest)) return {};
  if (pack.DoesContain(gdNeutralEvolTest)) return ": Z-Test of Neutral Evolution";
  if (pack.DoesContain(gdPosSelTest)) return ": Z-Test of Positive Selection";
  if (pack.DoesContain(gdPurifySelTest)) return ": Z-Test of Purifying Selection";
  return {};
}

// What the columns of the window mean, as the progress window lists them.
std::vector<std::pair<std::string, std::string>> LegendLines(bool composition, bool selection, bool variance,
                                                             const TDistPack& pack) {
  if (composition) {
    // Without second values a composition run shows a plain estimate, so it is labelled with the
    // acronym, just as ShowDistCommandResult does for the value caption.
    if (!variance) return {{pack.Acronym(), "Estimate"}};
    return {{"Prob (black)",
             "Probability computed (must be <0.05 for hypothesis rejection at 5% level [yellow background])"},
            {"Stat (blue)", "Disparity Index."}};
  }
  if (selection) {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Prob (black)",
         "Probability computed (must be <0.05 for hypothesis rejection at 5% level [yellow backgroud])"}};
    if (variance) lines.emplace_back("Stat (blue)", "Statistic used to compute the probability (blue).");
    return lines;
  }
  if (!variance) return {{pack.Acronym(), "Estimate"}};
  return {{pack.Acronym(), "Estimate"}, {"S.E", "Standard error"}};
}

}  // namespace

// Returns true once the window is shown and any workflow callback has run. A std::exception on the
// way gives false with its text in messages, which is left untouched on success.
bool ShowDistCommandResult(TDistCommandThread& thread, std::string& messages) {
  try {
    TAnalysisInfo* analysis = thread.Info();
    if (!analysis || !analysis->MyDistPack) throw EKestError("the distance command has no analysis info");
    const TDistPack& pack = *analysis->MyDistPack;
    const bool variance = pack.VarType() != gdNone;
    TPairwiseDistInfo info;
    const std::vector<TOtuInfo*>* taxa = analysis->MyUsedOtuInfos.get();
    for (int i = 0; i < analysis->NoOfSeqs; ++i) {
      info.TaxonNames.push_back(analysis->MyOtuNames[i]);
      // Group names are collected for all taxa or for none, so the list is either empty or
      // parallel to TaxonNames.
      if (analysis->NoOfGps > 0 && taxa)
        info.GroupNames.push_back((*taxa)[static_cast<std::size_t>(i)]->GetGpName());
    }
    info.Title = GetActiveDataTitleOfMainForm();
    info.MethodText = pack.Name();
    info.Description.Add(pack.Name());
    const bool composition = thread.IsCompositionTest;
    info.IsTestResult = thread.IsSelectionTest;
    // A composition test isn't marked as a test result, but its second values are still statistics
    // and must escape the square root.
    info.SecondIsStatistic = thread.IsSelectionTest || composition;
    // Composition overrides the rest: even a pack whose distances may be negative doesn't allow
    // negative values there.
    info.AllowNegative = (thread.IsSelectionTest || pack.MayBeNegative()) && !composition;
    if (composition) {
      info.TemplateName = "Homogeneity_Test.htm";
      info.ValueCaption = variance ? "Prob" : pack.Acronym();
      info.SecondCaption = "ID";
      info.Caption = ": " + analysis->DisparityInfoCaption();
    } else if (thread.IsSelectionTest) {
      info.ValueCaption = "Prob";
      info.SecondCaption = "Stat";
      info.TemplateName = pack.DoesContain(gdExactTest)        ? "Fishers_Exact_Test.htm"
                          : pack.DoesContain(gdZSelectionTest) ? "Codon_based_Z_test.htm"
                                                               : "Distance_Matrix.htm";
      info.Caption = SelectionCaption(pack);
    } else {
      info.ValueCaption = pack.Acronym();
      info.Caption = OperationCaption(thread.Operation);
    }
    // A pairwise run on primates.txt ends up as ": Pairwise Distances (primates.txt)".
    info.Caption += " (" + ExtractFileName(analysis->DataFilename) + ")";
    info.CaptionFlags = DistanceMatrixCaptionFlags(*analysis);
    // The summary object has to read the analysis before its strings are fetched.
    analysis->AnalysisSummary->ReadAnalysisInfo(analysis);
    info.AnalysisSummary = std::make_unique<TStringList>();
    for (const std::string& line : analysis->AnalysisSummary->GetSummaryStrings())
      info.AnalysisSummary->Add(line);
    if (thread.Progress) {
      for (const auto& [name, text] : LegendLines(composition, thread.IsSelectionTest, variance, pack))
        thread.Progress->AddRunStatusInfo(name, text);
      thread.Progress->UpdateRunStatusInfo("Status", "Preparing display of results");
      thread.Progress->Close();
    }
    // The analysis lives on inside the window after the run, so it must not keep pointing at the
    // run's progress object.
    analysis->SetRuntimeProgress(nullptr);
    std::unique_ptr<TD_DisplayMatrix> groups;
    const TDistTreeDlgOption op = thread.Operation;
    // These four operations give a value for each pair of taxa and take the pairwise path; the
    // others are laid out by GroupResults.
    if (op != dtdoPairwiseDist && op != dtdoCompositionDistance && op != dtdoDisparityIndex &&
        op != dtdoDisparityIndexTest)
      groups = GroupResults(thread, *analysis, variance);
    // From here the thread no longer owns the analysis. The raw pointer stays usable below because
    // ownership moves on to the window while the object stays in place.
    info.Analysis = thread.ReleaseInfo();
    TDisplayMatrixDlg* w = nullptr;
    if (!groups) {
      // The thread's variances are passed on only if the pack asks for them.
      w = ShowPairwiseDistanceResult(thread.D, variance ? thread.V : nullptr, std::move(info));
    } else {
      // Worked out before the call, since groups is null once it has been moved.
      const bool single = !groups->IsSquare() && groups->ComputeType == gdOverallMean;
      w = ShowMatrixWindow(std::move(groups), std::move(info), nullptr);
      // Single values have no matrix layout to save: CSV, spreadsheet and text only.
      if (single) w->SetAvailableExports(kExportCsv | kExportExcel | kExportText);
    }
    // The window keeps the analysis from here on.
    if (const TProcessPack* request = analysis->MyProcessPack();
        request && request->SettingsOnly && analysis->OwnerCallback) {
      RegisterWithOwner(request->Owner, *w);
      auto wrapper = std::make_unique<TDistCommandResultsWrapper>();
      wrapper->Owner = request->Owner;
      wrapper->Operation = thread.Operation;
      wrapper->ResultsWindow = w;
      // The table is exported now, so the workflow can read the results as lines without going
      // through the window.
      wrapper->ExportTable = ExportTableOf(*w->Matrix());
      // Closing the window must not take the analysis from the workflow while the wrapper holds it.
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      // The wrapper is attached before the callback, which receives only the analysis and has to
      // find the window through it.
      analysis->DistResultsWrapper = wrapper.release();
      analysis->OwnerCallback(*analysis);
      // The element keeps its request; an analysis freed with the wrapper must not take it along.
      analysis->SetProcessPack(nullptr);
    }
    return true;
  } catch (const std::exception& e) {
    messages = e.what();
    return false;
  }
}

}  // namespace kest
