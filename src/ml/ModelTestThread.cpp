/*
 * Runs a model test on a thread: Search calls Initialize to build the model and its analyzer from
 * the analysis info, then starts the protein or DNA test with either the given models or the
 * analyzer's own choice. The analyzer reports back through AnalyzerProgress, which stores the
 * percentage and status that DoOnProgress later shows. The analysis info owns the analyzer, and
 * this thread holds only a plain pointer to it. The destructor therefore detaches the thread's
 * handlers.
 */
#include "ml/ModelTestThread.h"

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

TModelTestThread::TModelTestThread(TMLTreeAnalyzer* AAnalyzer, int32_t ANoOfThreads)
    : TMLTreeThread(AAnalyzer), NoOfThreads(ANoOfThreads) {}

TModelTestThread::TModelTestThread(std::vector<TGammaRateVariationModel*> AModels, int32_t ANoOfThreads)
    : TModelTestThread(nullptr, ANoOfThreads) {
  Models = std::move(AModels);
  // The flag, not the size of the list, makes Search pass these models on.
  UseGivenModels = true;
}

TModelTestThread::~TModelTestThread() {
  // The analysis keeps the analyzer: nothing of it may call back into this thread.
  if (Analyzer && FProgressReplaced) {
    Analyzer->OnProgress = SavedOnProgress;
    Analyzer->CheckCancelEvent = nullptr;
    if (Analyzer->GetModel()) Analyzer->GetModel()->OnProgress = nullptr;
  }
}

// An empty status keeps the previous one. Exceptions from the display are swallowed so that they
// cannot end the computation, and the result tells the analyzer whether this thread was
// terminated.
bool TModelTestThread::AnalyzerProgress(int32_t Progress, const std::string& AStatus) {
  ProgressPercent = Progress;
  if (!AStatus.empty()) Status = AStatus;
  try {
    if (ProgressDlg && ProgressDlg->GetPercentGauge()) OnProgress(Progress);
  } catch (const std::exception&) {
  }
  return Terminated();
}

// Returns false only when there is no analysis info; other failures leave as exceptions.
bool TModelTestThread::Initialize() {
  if (TAnalysisInfo* info = ProgressAnalysisInfo()) MLAnalysisInfo = info;
  if (!MLAnalysisInfo) return false;
  TAnalysisInfo& info = *MLAnalysisInfo;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& S) { return SearchCheckCancel(Progress, S); });
  // Has to happen while the local pointer still holds the model: it is null after the move into
  // the analyzer, and later access goes through GetModel.
  if (BootTable) {
    model->SetBootTable(BootTable);
    model->TotalNoOfSites = TotalNoOfSites;
  }
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  auto analyzer =
      std::make_unique<TMLTreeAnalyzer>(AnalysisSeqs(info), ImportUserTree(info), std::move(model));
  Analyzer = analyzer.get();
  SavedOnProgress = Analyzer->OnProgress;
  Analyzer->OnProgress = [this](int32_t Progress, const std::string& S) {
    return AnalyzerProgress(Progress, S);
  };
  // Tells the destructor that there are handlers to undo; without it a thread that never got this
  // far would overwrite the analyzer's handler with an empty one.
  FProgressReplaced = true;
  // A negative filter leaves the analyzer's own setting in place.
  if (info.MLSearchFilter > -1) Analyzer->MLSearchFilter = info.MLSearchFilter;
  if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Status", "Making initial tree");
  Analyzer->OtuNames = &info.MyOtuNames;
  Analyzer->InitialTreeMethod = info.MLInitialTreeOption;
  if (info.MyTreePack) info.MyTreePack->SetMLInitialTreesMethod(info.MLInitialTreeOption);
  if (ProgressDlg) {
    Analyzer->RuntimeProgress = ProgressDlg;
    ProgressDlg->RegisterCancellable(Analyzer);
    ProgressDlg->RegisterCancellable(Analyzer->GetModel());
  }
  // Ownership passes to the analysis info here, while Analyzer keeps pointing at the same object.
  info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  return true;
}

void TModelTestThread::Search() {
  SearchStartTime = Now();
  // Stands outside the try block, so a failed setup leaves Search as an exception, whereas errors
  // during the test become messages.
  if (!Initialize()) throw EKestError("Failed to initialize TModelTestThread");
  try {
    if (BootTable) {
      Analyzer->UseBootTable = true;
      Analyzer->BootTable = BootTable;
      Analyzer->TotalNoOfSites = TotalNoOfSites;
    }
    Status = ModelTestStatus;
    if (ProgressDlg) ProgressDlg->UpdateRunStatusInfo("Status", ModelTestStatus);
    // The type of the model built in Initialize decides between the protein and the DNA test.
    const bool protein = dynamic_cast<const TProteinMatrixModel*>(Analyzer->GetModel()) != nullptr;
    if (protein) {
      if (UseGivenModels)
        Analyzer->RunProteinModelTest(true, Models, NoOfThreads);
      else
        Analyzer->TestProteinModels(NoOfThreads);
    } else {
      if (UseGivenModels)
        Analyzer->RunDNAModelTest(true, Models, NoOfThreads);
      else
        Analyzer->TestDNAModels(NoOfThreads);
    }
    // Recorded here and in both handlers, so the number of models tested is also known after a
    // cancelled or failed run.
    ModelsAnalysed = Analyzer->NoOfTestedModels();
    ReturnValue = 0;
  } catch (const EAbort&) {
    HideProgress();
    SetSuccess(false);
    ModelsAnalysed = Analyzer->NoOfTestedModels();
    // Sets a cancelled run apart from a failed one, since both report no success.
    SetIsCancelled(true);
    AddMessage("Model test cancelled by user");
  } catch (const std::exception& e) {
    HideProgress();
    SetSuccess(false);
    ModelsAnalysed = Analyzer->NoOfTestedModels();
    AddMessage(e.what());
  }
}

void TModelTestThread::DoOnProgress() {
  if (!ProgressDlg) return;
  ProgressDlg->UpdatePercentProgress(ProgressPercent);
  ProgressDlg->UpdateRunStatusInfo("Status", Status);
  ShowLogLikelihood();
  ProgressDlg->Refresh();
}

}  // namespace kest
