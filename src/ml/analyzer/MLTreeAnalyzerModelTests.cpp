// The analyzer's model tests: the candidate lists, the test tree and the run of the test thread.
#include <atomic>

#include "core/DistanceMatrix.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/TN93Model.h"
#include "ml/threads/TestModelsThread.h"
#include "treebuild/TreeComputer.h"

namespace kest {

namespace {

// Fits a list of candidate models on one common tree and gathers their records in ModelInfoList.
// The entry points supply the models and meet in RunModelTest, which chooses the tree, prepares
// the models, runs a TTestModelsThread to its end and turns the outcome into a normal return, an
// EKestError or an EAbort. A record counts as tested once its BIC exceeds 1e-12; counting and
// clean-up both rest on that test.
bool IsTested(const TModelInfo* Info) {
  return Info && Info->BIC > 1e-12;
}

std::vector<TGammaRateVariationModel*> Borrowed(
    const std::vector<std::unique_ptr<TGammaRateVariationModel>>& m) {
  std::vector<TGammaRateVariationModel*> r;
  for (const auto& x : m) r.push_back(x.get());
  return r;
}

}  // namespace

void TMLTreeAnalyzer::TestDNAModels(int32_t MaxThreads) {
  // This vector owns the models while the run sees bare pointers. It may be local because the run
  // waits for its thread before returning.
  const auto models = MakeDNATestModels(NoOfGammaCats);
  RunDNAModelTest(false, Borrowed(models), MaxThreads);
}

void TMLTreeAnalyzer::TestProteinModels(int32_t MaxThreads) {
  const auto models = MakeProteinTestModels(NoOfGammaCats);
  RunProteinModelTest(false, Borrowed(models), MaxThreads);
}

// The distances come from a fixed model, TN93 for nucleotides and JTT for proteins, so the tree
// does not depend on which candidates are tested.
std::unique_ptr<TTreeData> TMLTreeAnalyzer::MakeDistanceTree(bool IsNucleotide) const {
  std::unique_ptr<TGammaRateVariationModel> model;
  if (IsNucleotide)
    model = std::make_unique<TTN93Model>(false, 0, 1);
  else
    model = std::make_unique<TJTTModel>(false, 0, false, 1);
  model->SetBootTable(UseBootTable ? BootTable : nullptr);
  const int32_t n = NoOfSeqs();
  TDistMatrixGuard D(n, true);
  FillPDistances(*model, D.Get());
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  MakeNJTree(*tree, D.Get(), false);
  return tree;
}

// Reads the model and likelihood from the given tree, not from the analyzer, because each
// candidate is fitted apart from the analyzer's own Model.
void TMLTreeAnalyzer::FillModelInfoFromTree(TModelInfo& Info, TMLTree& Tree) const {
  FillFittedModelInfo(Info, *Tree.Model, Tree.NoOfSeqs, Tree.LogLikelihood);
}

int32_t TMLTreeAnalyzer::NoOfTestedModels() const {
  int32_t n = 0;
  for (int i = 0; i < ModelInfoList.Count(); ++i)
    if (IsTested(ModelInfoList.GetItem(i))) ++n;
  return n;
}

void TMLTreeAnalyzer::RemoveUntestedModels() {
  // Going from the last index down, a deletion cannot shift records still to be visited.
  for (int i = ModelInfoList.Count() - 1; i >= 0; --i)
    if (!IsTested(ModelInfoList.GetItem(i))) ModelInfoList.Delete(i);
  ModelInfoList.Pack();
}

void TMLTreeAnalyzer::RunDNAModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models,
                                      int32_t MaxThreads) {
  RunModelTest(IsBase, Models, MaxThreads, true);
}

void TMLTreeAnalyzer::RunProteinModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models,
                                          int32_t MaxThreads) {
  RunModelTest(IsBase, Models, MaxThreads, false);
}

void TMLTreeAnalyzer::RunModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models,
                                   int32_t MaxThreads, bool IsNucleotide) {
  ModelTestTree = InitTree ? InitTree->Clone() : MakeDistanceTree(IsNucleotide);
  ModelTestTreeIsDistanceTree = !InitTree;
  TTestModelsThread thread(*Seqs, *ModelTestTree, ModelInfoList, static_cast<int32_t>(Models.size()),
                           MaxThreads, UseBootTable, TotalNoOfSites, 50);
  ModelTestThreads = thread.NoOfThreads;
  thread.RuntimeProgress = RuntimeProgress;
  thread.Models = Models;
  if (UseBootTable)
    for (TGammaRateVariationModel* m : Models) {
      m->SetBootTable(BootTable);
      m->TotalNoOfSites = TotalNoOfSites;
    }
  // Frequencies taken from the data are set before the thread starts, so the fits begin with them
  // in place.
  if (!IsNucleotide)
    for (TGammaRateVariationModel* m : Models)
      if (auto* p = dynamic_cast<TProteinMatrixModel*>(m); p && p->UseFreq) p->InitParamsFromSeqs(*Seqs);
  // The callbacks capture this, which holds because WaitFor runs before the method returns. Name
  // and Value go to the run status, while OnProgress gets the number with an empty text and its
  // answer is passed back to the thread.
  if (OnProgress)
    thread.OnProgress = [this](int32_t Progress, const std::string& Name, const std::string& Value) {
      if (RuntimeProgress) RuntimeProgress->UpdateRunStatusInfo(Name, Value);
      return OnProgress(Progress, "");
    };
  // Read atomically because SetCancelled may store the flag from another thread during the run.
  thread.StopRequested = [this] { return std::atomic_ref<bool>(Cancelled).load(); };
  thread.FillModelInfo = [this](TModelInfo& Info, TMLTree& Tree) { FillModelInfoFromTree(Info, Tree); };
  const char* kind = IsNucleotide ? "DNA" : "protein";
  thread.StatusText = IsBase ? Format("Testing base %s models", kind) : Format("Testing %s models", kind);
  if (!thread.Start()) throw EKestError(thread.GetMessagesText());
  thread.WaitFor();
  // Any of the three signs of a stop marks the analyzer itself as cancelled, and the flag stays
  // set for later calls.
  Cancelled = Cancelled || thread.ReturnValue == 1 || thread.Cancelled;
  const std::string failure = thread.FailureMessage();
  // A failure is raised ahead of a stop, so an error is not reported as a cancelled run when both
  // are present.
  if (!failure.empty()) throw EKestError(failure);
  if (Cancelled) throw EAbort("model selection analysis cancelled");
  // The answer is ignored: all fits are done, so a stop requested here changes nothing.
  if (OnProgress) OnProgress(100, "Finishing model test");
}

}  // namespace kest
