#pragma once
// The worker that flags every internal node of a gene tree as a duplication or a speciation, on the tree's
// own root or on each of its best rootings.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "treebuild/TreeSearchThread.h"

namespace kest {

class TAnalysisInfo;
class TRuntimeProgress;
class TTreeData;
class TTreeList;

class TGeneDuplicationThread : public TTreeSearchThread {
 public:
  explicit TGeneDuplicationThread(bool showInNewWindow);
  ~TGeneDuplicationThread() override;

  std::string ErrorMessage;
  std::unique_ptr<TTreeList> SpeciesTreeList;  // may be absent
  // The gene tree (tree 0, leaves carry the list's species names); after the search the result tree(s).
  std::unique_ptr<TTreeList> GeneTreeList;
  int32_t NoOfGeneOtus = 0;
  int32_t NoOfSpeciesOtus = 0;
  bool SearchSucceeded = false;
  bool ShowInNewWindow = false;
  bool QuietProgress = false;
  bool UsedSpeciesTree = false;
  bool GeneTreeRooted = false;
  // Called by the completion handler when a rooted tree came from a tree explorer window: the flagged tree.
  std::function<void(const TTreeData& tree)> OnResultReady;
  // The analysis and the progress window of the run, handed over by the wizard at launch.
  std::unique_ptr<TAnalysisInfo> Analysis;
  std::unique_ptr<TRuntimeProgress> Progress;
  // The fewest duplications of the unrooted search (-1 before it ran).
  int32_t FewestDuplications = -1;

  // Takes both lists; the species list may be null.
  void SetInputTrees(std::unique_ptr<TTreeList> speciesTreeList, std::unique_ptr<TTreeList> geneTreeList);
  void NotifyResultReady();

  std::string GetThreadName() const override { return "Gene duplication search"; }
  void DoOnProgress() override;
  void Search() override;
  void OnProgress(int32_t percent) override;
};

}  // namespace kest
