/*
 * FreeInfo withdraws the raw pointer from the thread base and detaches the progress before
 * destroying the owned record; the destructor goes the same way.
 */
#include "methods/EslLinkerThread.h"

#include "analysis/AnalysisInfo.h"

namespace kest {

TEslLinkerThread::TEslLinkerThread() = default;

TEslLinkerThread::~TEslLinkerThread() {
  FreeInfo();
}

void TEslLinkerThread::AdoptInfo(std::unique_ptr<TAnalysisInfo> info) {
  FInfo = std::move(info);
  SetAnalysisInfo(FInfo.get());
}

void TEslLinkerThread::FreeInfo() {
  SetAnalysisInfo(nullptr);
  if (FInfo) FInfo->SetRuntimeProgress(nullptr);
  FInfo.reset();
}

}  // namespace kest
