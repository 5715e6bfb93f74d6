#pragma once
// Runs the averaging of branch lengths over equally parsimonious reconstructions off the window thread:
// rows and the Stop button of a run-time progress object; its questions and the path-limit prompt are
// asked on the window thread while the worker waits.
#include <vector>

#include "core/KESTThread.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {

class TRuntimeProgress;

class TAvgBranchLengthsThread : public TKESTThread {
 public:
  // Both stay the caller's and must outlive the thread; progress may be null.
  TAvgBranchLengthsThread(TComputeParsimInfo& info, TRuntimeProgress* progress);

  // One average per branch once the thread has ended.
  std::vector<double> Result;

  std::string GetThreadName() const override { return "Average parsimony branch lengths"; }

 protected:
  void Execute() override;

 private:
  TComputeParsimInfo& FInfo;
  TRuntimeProgress* FProgress;
};

}  // namespace kest
