/*
 * Keeps two tables keyed by object address under one mutex: the analyses still running, whose last
 * removal calls a hook, and the site number that travels with a request from its maker to its
 * taker.
 */
#include "analysis/VorelRun.h"

#include <map>
#include <mutex>
#include <set>

namespace kest {

namespace {

std::mutex gLock;
std::set<const TAnalysisInfo*> gRuns;
std::function<void()> gHook;
std::map<const TProcessPack*, int32_t> gSites;

}  // namespace

void BeginVorelRun(const TAnalysisInfo* analysis) {
  std::lock_guard<std::mutex> lock(gLock);
  gRuns.insert(analysis);
}

void EndVorelRun(const TAnalysisInfo* analysis) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Only the call that removes the last entry goes on, so ending the same analysis twice calls
    // the hook once.
    if (gRuns.erase(analysis) == 0 || !gRuns.empty()) return;
    hook = gHook;
  }
  // Called on a copy with the lock released: a hook that asks VorelRunsPending would otherwise
  // lock the same mutex twice.
  if (hook) hook();
}

void MoveVorelRun(const TAnalysisInfo* from, const TAnalysisInfo* to) {
  std::lock_guard<std::mutex> lock(gLock);
  if (gRuns.erase(from) > 0) gRuns.insert(to);
}

int VorelRunsPending() {
  std::lock_guard<std::mutex> lock(gLock);
  return static_cast<int>(gRuns.size());
}

std::function<void()> SetVorelRunsEndedHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(gLock);
  std::swap(gHook, hook);
  return hook;
}

void SetVorelRequestSite(const TProcessPack& request, int32_t site) {
  std::lock_guard<std::mutex> lock(gLock);
  gSites[&request] = site;
}

int32_t TakeVorelRequestSite(const TProcessPack& request) {
  std::lock_guard<std::mutex> lock(gLock);
  const auto it = gSites.find(&request);
  if (it == gSites.end()) return 1;
  const int32_t site = it->second;
  gSites.erase(it);
  return site;
}

}  // namespace kest
