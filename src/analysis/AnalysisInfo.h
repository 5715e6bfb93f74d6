#pragma once
// One analysis from its options to its results. Declared here with the members that worker threads, the
// run-time progress and the data preparation read; the analysis set-up completes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisSummary.h"
#include "analysis/DataSubsetOptions.h"
#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/AList.h"
#include "core/AnalysisRunRecord.h"
#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"
#include "tree/TreeList.h"

namespace kest {

class TOtuInfo;
class TRuntimeProgress;

class TAnalysisInfo : public IAnalysisRunRecord {
 public:
  void RunDataCounts(int& taxa, int& sites, int& threads, int& groups) const override {
    auto positive = [](int64_t n) { return n > 0 ? static_cast<int>(n) : -1; };
    taxa = MyUsedOtuInfos ? positive(static_cast<int64_t>(MyUsedOtuInfos->size())) : -1;
    sites = positive(NoOfSites);
    threads = positive(NumberOfThreads);
    groups = positive(NoOfGps);
  }
  void SetCompletedBootReps(int32_t reps) override {
    if (MyTreePack) MyTreePack->BootReps = reps;
  }
  void AddRunStatistic(const std::string& name, const std::string& value) override {
    if (AnalysisSummary) AnalysisSummary->AddCalculatedValue(name, value);
  }

  // The chosen taxa in analysis order (borrowed records); null when not prepared.
  std::unique_ptr<std::vector<TOtuInfo*>> MyUsedOtuInfos;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfGps = 0;
  int32_t NumberOfThreads = 0;
  // Owned; may be null.
  std::unique_ptr<TAnalysisSummary> AnalysisSummary;
  // Owned; may be null. Stopping a bootstrap search that keeps its completed replicates writes their
  // number into BootReps.
  std::unique_ptr<TTreePack> MyTreePack;
  // Owned; may be null.
  std::unique_ptr<TDistPack> MyDistPack;
  // The aligned sequences of a likelihood analysis, one per taxon (borrowed; may be null), and the full
  // set that a subsample was drawn from (borrowed; null outside subsampling).
  const TStringList* MySeqStrings = nullptr;
  const TStringList* MyOriSeqStrings = nullptr;
  bool IsSubsampling = false;
  int32_t NoOfGammaCat = 0;
  // Per-site weights as the substitution models read them (index 1..sites, entry 0 unused); empty when
  // every site counts once.
  std::vector<int32_t> MySiteWeights;

  // Sites before any subset: the first of MyOriSeqStrings, else of MySeqStrings, else 0.
  int32_t OrigNumSites() const {
    if (MyOriSeqStrings && MyOriSeqStrings->Count() > 0)
      return static_cast<int32_t>((*MyOriSeqStrings)[0].size());
    if (MySeqStrings && MySeqStrings->Count() > 0) return static_cast<int32_t>((*MySeqStrings)[0].size());
    return 0;
  }

  // Which sites and unit of data the analysis takes.
  TDataSubsetOptions MySubsetOpt = 0;
  // The chosen site-label symbols, one per entry; null when labels are not filtered by symbol.
  std::unique_ptr<TStringList> MyLabelsUsed;
  // Empty for no recoding.
  std::string RecodeScheme;
  // Cutoff percentage of partial deletion; -1 while partial deletion is off.
  int32_t SiteCoverage = -1;
  int32_t NoOfInfoSites = 0;
  // Changes that the uninformative sites add to every parsimony tree.
  int32_t ConstContribute = 0;
  TDistTreeDlgOption InitialUsrOperation = dtdoPairwiseDist;
  bool TransposeData = false;
  // The loaded user trees; null when none.
  std::unique_ptr<TTreeList> MyOriTreeList;
  // The user tree the analysis reads; empty when none.
  std::string MyUserNewickTree;
  // The texts that the data preparation makes, one per taxon (MySeqStrings then points here), and the
  // taxa names in the same order.
  TStringList MyPreparedSeqStrings;
  TStringList MyOtuNames;
  TRuntimeProgress* ARP = nullptr;  // not owned
  bool DataWasRemoved = false;
  // The analysis's partitions, each a list of texts; empty when the analysis is set up.
  std::unique_ptr<TPartitionTextList> MyPartitionList = std::make_unique<TPartitionTextList>();

  bool IsCompleteDeletion() const { return HasOption(MySubsetOpt, dsoCompleteDeletion); }
  bool IsPairwiseDeletion() const { return HasOption(MySubsetOpt, dsoPairwiseDeletion); }
  bool IsPartialDeletion() const { return HasOption(MySubsetOpt, dsoPartialDeletion); }
  // The cutoff while partial deletion is on, else -1.
  int32_t GetSiteCoverage() const { return IsPartialDeletion() ? SiteCoverage : -1; }
  // The chosen codon positions: "1st", "2nd", "3rd", "non-coding", joined by ", ".
  std::string CodonPositions() const {
    std::string text;
    const std::pair<TDataSubsetOption, const char*> positions[] = {
        {dsoFirstPos, "1st"}, {dsoSecondPos, "2nd"}, {dsoThirdPos, "3rd"}, {dsoNonCoding, "non-coding"}};
    for (const auto& [member, name] : positions) {
      if (!HasOption(MySubsetOpt, member)) continue;
      if (!text.empty()) text += ", ";
      text += name;
    }
    return text;
  }
};

}  // namespace kest
