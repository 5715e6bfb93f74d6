#pragma once
// The worker threads of the distance, distance-tree and MCL commands as their completion handlers read
// them, and the display of a finished distance command. The commands fill them in; until then a run of
// them does nothing and the display says it is not available.
#include <functional>
#include <string>

#include "core/KESTThread.h"

namespace kest {

class IAnalysisRunRecord;

class TDistCommandThread : public TKESTThread {
 public:
  // Negative: an internal failure; positive: the computation's own error number.
  int ErrorCode = 0;
};

class TDistTreeSearchThread : public TKESTThread {
 public:
};

class TMclCommandThread : public TKESTThread {
 public:
  std::string Html;  // the result page
};

// Builds the results window of a finished distance command; false with the reason in messages.
using TDistCommandFinalizer = std::function<bool(TDistCommandThread& thread, std::string& messages)>;
TDistCommandFinalizer SetDistCommandFinalizer(TDistCommandFinalizer finalizer);
bool TDistCommandFinalize(TDistCommandThread& thread, std::string& messages);

// Shows the result of a model selection (also a partial one).
using TModelTestResultsDisplay = std::function<void(IAnalysisRunRecord* analysis)>;
TModelTestResultsDisplay SetModelTestResultsDisplay(TModelTestResultsDisplay display);
// Without a display raises "The model selection results window is not available in this build".
void ShowModelTestResults(IAnalysisRunRecord* analysis);

}  // namespace kest
