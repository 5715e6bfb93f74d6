#pragma once
// The run log of a little-bootstrap analysis: fixed-width lines, one per event or support update, headed by
// the columns of its family (tree construction and timing, gamma, Ts/Tv, branch lengths).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/KestConsts.h"

namespace kest {

// What a line shows besides its text; the thread fills it from its state.
struct TLbsLogFigures {
  int32_t NumSamples = 0;
  int32_t RepsPerSample = 0;
  // Sites of the current subsample; -1 without one.
  int64_t SubsampleSites = -1;
  int32_t Replicates = 0;
  int32_t IterationNo = 1;
  // Support figures of a status line.
  bool Provisional = false;
  Extended AvgBcl = 0;
  Extended BclDelta = 0;
  Extended PercentBcl95 = 0;
  bool HasPrecision = false;
  Extended AvgPrecision = 0;
  Extended AvgPrecisionBcl95 = 0;
  // The three value columns of an iterative line, and whether there are any.
  bool HasValues = false;
  Extended Value1 = 0, Value2 = 0, Value3 = 0;
};

class TLbsRunLog {
 public:
  TLbsRunLog(TDistTreeDlgOption operation, bool inferTree);

  // The time column ("YYYY-MM-DD hh:mm:ss") and the memory in MB; tests replace both.
  std::function<std::string()> Clock;
  std::function<double()> MemoryMB;

  std::string Header() const;
  // A message row (the header goes first into an empty log).
  void Message(const std::string& text, const TLbsLogFigures& f);
  // A status row of the tree family, with or without support figures; the iterative families write an
  // iterative row with values.
  void Status(const std::string& info, bool withSupport, const TLbsLogFigures& f);
  // An iterative row; nothing for a blank text.
  void Iterative(const std::string& text, bool withValues, const TLbsLogFigures& f);

  const std::vector<std::string>& Lines() const { return FLines; }
  void Clear() { FLines.clear(); }

 private:
  void Add(const std::string& line);
  std::string Memory() const;

  TDistTreeDlgOption FOperation;
  bool FInferTree;
  std::vector<std::string> FLines;
};

}  // namespace kest
