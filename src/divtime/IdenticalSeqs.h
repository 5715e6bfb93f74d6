#pragma once
// Identical sequences disturb the RizIvoz computation: before a dating run the launchers look for a pair
// with identical prepared data and ask whether to go on.
#include <cstdint>
#include <memory>

#include "analysis/DataSubsetOptions.h"
#include "core/StringList.h"

namespace kest {

class TRuntimeProgress;

// Results list one line per identical pair, the later name first: "B=A", in the order of the pairs (i, j),
// i < j, i outer.
class TFindIdenticalSeqs {
 public:
  explicit TFindIdenticalSeqs(bool isAminoAcid) : IsAminoAcid(isAminoAcid) {}

  TRuntimeProgress* Progress = nullptr;
  bool IsAminoAcid = false;
  int32_t NumSites = 0;

  // The likelihood strings, compared over the length of the first.
  std::unique_ptr<TStringList> FindIdenticalML(const TStringList& seqs, const TStringList& names,
                                               TRuntimeProgress* progress);
  // The distance data, compared over their first numSites values.
  std::unique_ptr<TStringList> FindIdenticalLS(const TSeqBlockList& seqs, const TStringList& names,
                                               TRuntimeProgress* progress, int32_t numSites);
};

class TCheckAbortRizIvoz {
 public:
  explicit TCheckAbortRizIvoz(bool isAminoAcid)
      : IsAminoAcid(isAminoAcid), Finder(std::make_unique<TFindIdenticalSeqs>(isAminoAcid)) {}

  bool IsAminoAcid = false;
  std::unique_ptr<TFindIdenticalSeqs> Finder;

  // True when the user chose to stop.
  bool CheckML(const TStringList& seqs, const TStringList& names, TRuntimeProgress* progress);
  bool CheckLS(const TSeqBlockList& seqs, const TStringList& names, TRuntimeProgress* progress,
               int32_t numSites);
  // Without pairs false; otherwise asks about the first pair and answers true unless told Yes.
  static bool AskToAbort(const TStringList& pairs);
};

}  // namespace kest
