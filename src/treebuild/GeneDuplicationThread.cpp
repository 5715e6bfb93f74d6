/*
 * Runs one gene duplication search on tree 0 of the gene tree list and leaves its result in that
 * same list. A rooted gene tree gets its flags in place, while an unrooted one is replaced by all
 * its rootings with the fewest duplications. SetInputTrees and the option flags must be set before
 * Search runs. Errors end up in SearchSucceeded and ErrorMessage, which the completion handler
 * reads.
 */
#include "treebuild/GeneDuplicationThread.h"

#include <chrono>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDupSearch.h"

namespace kest {

TGeneDuplicationThread::TGeneDuplicationThread(bool showInNewWindow) : ShowInNewWindow(showInNewWindow) {}

TGeneDuplicationThread::~TGeneDuplicationThread() = default;

void TGeneDuplicationThread::SetInputTrees(std::unique_ptr<TTreeList> speciesTreeList,
                                           std::unique_ptr<TTreeList> geneTreeList) {
  GeneTreeList = std::move(geneTreeList);
  SpeciesTreeList = std::move(speciesTreeList);
  NoOfSpeciesOtus = SpeciesTreeList ? SpeciesTreeList->GetNoOfOTUs() : 0;
}

void TGeneDuplicationThread::NotifyResultReady() {
  if (OnResultReady && GeneTreeList && GeneTreeList->GetCount() > 0)
    OnResultReady(*GeneTreeList->GetItems(0));
}

void TGeneDuplicationThread::OnProgress(int32_t percent) {
  ProgressPercent = percent;
  if (!ProgressDlg) return;
  // A failing progress display must not end the search, so its exceptions stop here.
  try {
    DoOnProgress();
  } catch (const std::exception&) {
  }
}

void TGeneDuplicationThread::DoOnProgress() {
  if (!ProgressDlg) return;
  if (ShowProgress)
    ProgressDlg->UpdatePercentProgress(ProgressPercent);
  else
    ProgressDlg->UpdateRunStatusInfo("Searching Gene Tree", Format("%3d%%", ProgressPercent));
}

void TGeneDuplicationThread::Search() {
  try {
    if (!GeneTreeList || GeneTreeList->GetCount() == 0) throw EKestError("No gene tree was given");
    if (UsedSpeciesTree && (!SpeciesTreeList || SpeciesTreeList->GetCount() == 0))
      throw EKestError("No species tree was given");
    OnProgress(0);
    TTreeData& gene = *GeneTreeList->GetItems(0);
    const int32_t n = gene.NoOfOTUs();
    std::vector<std::string> leafSpecies(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Index i must stay the leaf number, because TGeneDupSearch pairs species with leaves by
      // position.
      leafSpecies[static_cast<size_t>(i)] = GeneTreeList->GetSpeciesName(i);
      if (Trim(leafSpecies[static_cast<size_t>(i)]).empty())
        throw EKestError("The taxon " + GeneTreeList->GetOTUName(i) + " has no species name");
    }
    std::vector<std::string> speciesLeaves;
    const TTreeData* speciesTree = nullptr;
    if (UsedSpeciesTree) {
      speciesTree = SpeciesTreeList->GetItems(0);
      for (int32_t j = 0; j < speciesTree->NoOfOTUs(); ++j)
        speciesLeaves.push_back(SpeciesTreeList->GetOTUName(j));
    }
    const TGeneDupSearch search(gene, leafSpecies, speciesTree, UsedSpeciesTree ? &speciesLeaves : nullptr);
    OnProgress(30);
    if (GeneTreeRooted) {
      // The flags go straight into the list's own tree; FewestDuplications keeps its -1 on this
      // path.
      search.MarkRooted(gene);
    } else {
      QuietProgress = true;
      auto last = std::chrono::steady_clock::now();
      auto trees = search.BestRootings(FewestDuplications, [this, &last](int32_t percent) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last > std::chrono::milliseconds(500)) {
          last = now;
          // The search fills the range from 30 to 100: 50 percent of the trees built shows as 30 +
          // 35 = 65.
          OnProgress(30 + percent * 70 / 100);
        }
        return Terminated();
      });
      // A stopped search ends quietly without result trees.
      SearchSucceeded = true;
      if (Terminated()) return;
      // The reference gene must not be used from here on, as the list gives up the input tree.
      GeneTreeList->DeleteAll();
      for (auto& tree : trees) GeneTreeList->Add(std::move(tree));
    }
    GeneTreeList->SetIsRooted(true);
    SearchSucceeded = true;
    OnProgress(100);
  } catch (const std::exception& e) {
    // Reset here because the unrooted path sets it before the list is refilled, which can still
    // raise.
    SearchSucceeded = false;
    ErrorMessage = e.what();
    Terminate();
  }
}

}  // namespace kest
