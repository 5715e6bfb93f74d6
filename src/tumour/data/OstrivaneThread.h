#pragma once
// The worker of Infer Clones: the samples' most parsimonious trees, their taxa renamed to clones, the
// ancestral SNV pattern of every node as a candidate clone, the distinct candidates as the active data; the
// clone-frequency stage after them ends the run as a failure.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "core/KESTThread.h"
#include "core/StringList.h"
#include "tumour/OstrivaneOptions.h"
#include "tumour/data/OstrivaneAlignment.h"

namespace kest {

class TAnalysisInfo;
class TComputeParsimInfo;
class TSimpleTreeDataAdapter;
class TMPTreeSearchThread;

// The active sequence data prepared for parsimony into the analysis: every taxon used, coded rows, site
// counts. Raises without sequence data.
void PrepareActiveDataForParsimony(TAnalysisInfo& info);

class TOstrivaneThread : public TKESTThread {
 public:
  TOstrivaneThread();
  ~TOstrivaneThread() override;

  std::string GetThreadName() const override { return "Ostrivane"; }
  void SetOptions(const TOstrivaneOptions& options) { Options.Assign(options); }
  // Kept by reference; the candidate clones start as the samples.
  void SetProfiles(TTumorSampleProfileList* profiles);
  // Deletes the work files that exist; false, with the reason logged, when that fails.
  bool CleanUpTempFiles();
  void RequestStop() override;

  TOstrivaneOptions Options;
  bool IsSuccess = false;
  std::array<std::string, 3> WorkFiles;
  int32_t NoOfSamples = 0;
  int32_t NoOfSnvs = 0;
  int32_t NoOfNodes = 0;
  TTumorSampleProfileList* Profiles = nullptr;
  TAnalysisInfo* Info = nullptr;
  TCandidateClones CandidateClones;
  std::unique_ptr<TSimpleTreeDataAdapter> TreeAdapter;
  std::unique_ptr<TComputeParsimInfo> ParsimInfo;
  TStringList Log;

 protected:
  void Execute() override;

 private:
  void CheckSearchSettings();
  void RunMpSearch();
  // On the GUI thread while this thread waits for the search.
  void MpSearchDone(TMPTreeSearchThread& search);
  void BuildCandidateClones();
  void InferAncestralClones();
  void ReloadCandidateClones();
  // The clone-frequency stage: ends every run, before it computes anything.
  void RunRegression();

  std::atomic<TMPTreeSearchThread*> FSearch{nullptr};
  std::string FDoneError;
  bool FDoneRan = false;
};

}  // namespace kest
