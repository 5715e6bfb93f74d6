#pragma once
// The launchers of Tajima's two tests and of the composite-likelihood pattern and bias: options, the
// prepared sequences and their checks, then the worker thread whose end the main window's handlers show.
#include <memory>

#include "analysis/CommandThreads.h"
#include "core/KESTThread.h"

namespace kest {

class TAnalysisInfo;
class TProcessPack;
class TRuntimeProgress;
class TSeqDistBase;

void ProcessTajimaClockTest(TProcessPack& request);
void ProcessTajimaNeutralityTest(TProcessPack& request);

// The main window's handlers of the two threads; launchers set them as the threads' termination handlers.
void SetTajimaDoneHandlers(TKESTThread::TNotifyEvent neutrality, TKESTThread::TNotifyEvent clock);

// The two launchers in the dispatcher's table.
void RegisterTajimaTestLaunchers();

// The composite-likelihood estimate of all pairs at once, then the page of its rates and frequencies.
class TMclCommandRun : public TMclCommandThread {
 public:
  TMclCommandRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation);
  ~TMclCommandRun() override;

 protected:
  void Execute() override;

 private:
  void HideProgress();
};

// Launches dtdoMCLComputePattern or dtdoMCLTsTvBias; false when the options were not accepted or the launch
// failed.
bool ProcessMCLCommand(TDistTreeDlgOption operation, TProcessPack& request);
// The composition distance, disparity index and its test.
bool ProcessDistTestCommand(TDistTreeDlgOption operation, TProcessPack& request);

// The main window's handler of the MCL thread.
void SetMclDoneHandler(TKESTThread::TNotifyEvent done);
// The MCL and composition launchers in the dispatcher's table.
void RegisterMclAndCompositionLaunchers();

}  // namespace kest
