#pragma once
// Evolutionary probabilities of the residues of a focal sequence: the rooted tree with times is pruned
// towards the focal taxon step by step, each pruned tree gives the focal position's state probabilities,
// and the trees are weighted at every site by the time span that the taxa without a gap there cover.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KESTThread.h"
#include "core/StringList.h"
#include "ml/tree/AncStateRec.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TAnalysisInfo;
class TExcelWrite;
class TTreeData;

class TEpThread : public TKESTThread {
 public:
  // Owns the analysis; raises when the focal sequence is missing.
  explicit TEpThread(std::unique_ptr<TAnalysisInfo> info);
  ~TEpThread() override;
  std::string GetThreadName() const override { return "Evolutionary Probabilities"; }

  // The state probabilities of the focal taxon (first of every name list) on each pruned tree, per site
  // and state in the model's order. The default fits every pruned tree by likelihood.
  using TPosteriorStep = std::function<TAncStateRecArrayArrayArray(TEpThread& thread)>;
  TPosteriorStep PosteriorStep;
  // Percent and status; true asks to stop.
  std::function<bool(int32_t percent, const std::string& status)> OnProgressAndStatus;

  // The steps, in the order Execute runs them.
  bool MoveFocalSequenceFirst();
  bool PruneTrees();
  void BuildTimedTrees();
  void GetUngappedTimes();
  void NormalizeTimes();
  void ComputeEP();

  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TTreeData> WorkTree;
  double TotalTimeSpan = 0;
  bool TreeHasTimes = false;
  std::vector<double> TimeSpans;
  double SumOfSpans = 0;
  // Per site, one weight per time tree.
  std::vector<std::vector<double>> Weights;
  // Per state, one value per site.
  std::vector<std::vector<double>> EPValues;
  // Per time tree, one value per site.
  std::vector<std::vector<double>> UngappedTimes;
  std::vector<std::unique_ptr<TTreeData>> PrunedTrees;
  TStringList NewickStrings;
  std::vector<std::unique_ptr<TStringList>> NameLists;
  std::vector<std::unique_ptr<TTreeData>> DatedTrees;
  std::vector<std::unique_ptr<TStringList>> TimeNameLists;
  TStringList Seqs;
  TAncStateRecArrayArrayArray StateProbs;
  int32_t NumStates = 4;
  int32_t NumTaxa = 0;
  std::string FocalSeq, FocalName;
  TStringList TaxaNames;
  // How many ungapped times were computed rather than repeated from the site before.
  int32_t UngappedTimeComputations = 0;

 protected:
  void Execute() override;

 private:
  double ComputeUngappedTime(const TTreeData& tree, const TStringList& names, const TStringList& gapped);
  void Status(const std::string& text);
  void CheckCancel();
};

// The result as a text table and as a workbook ("Evolutionary Probabilities" and "Caption" sheets).
TStringList EpTextTable(const TEpThread& thread, const TStringList& caption);
std::unique_ptr<TExcelWrite> EpWorkbook(const TEpThread& thread, const TStringList& caption);
// The caption of the result, as plain lines.
TStringList EpCaption(const TEpThread& thread);

// Done handler: the output-format choice, then the table or the workbook.
class TEpThreadTerminator {
 public:
  void OnEpThreadDone(TKESTThread& thread);
};

// The evolutionary-probability run of the likelihood launcher: the prepared, counted analysis. False when
// nothing started (the run is then freed and its count undone).
bool StartEpAnalysis(TTreeRun run);

}  // namespace kest
