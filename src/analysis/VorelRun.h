#pragma once
// A remote-service ancestral analysis keeps the mutation detail window's two ancestral commands off from its
// launch until it ends, however it ends: shown, refused, failed or cancelled. The launcher begins the run of
// the analysis; the display ends it, and so does freeing the analysis.
#include <cstdint>
#include <functional>

namespace kest {

class TAnalysisInfo;
class TProcessPack;

void BeginVorelRun(const TAnalysisInfo* analysis);
// Nothing for an analysis without a run.
void EndVorelRun(const TAnalysisInfo* analysis);
// An analysis moved to another object takes its run along.
void MoveVorelRun(const TAnalysisInfo* from, const TAnalysisInfo* to);
// Runs begun and not yet ended.
int VorelRunsPending();
// Called (on the thread that ends it) when the last pending run has ended; returns the hook installed before.
std::function<void()> SetVorelRunsEndedHook(std::function<void()> hook);

// The site a remote-service request is about (its number in the data), from the window that made the
// request to the launcher that takes it; 1 when none was given.
void SetVorelRequestSite(const TProcessPack& request, int32_t site);
int32_t TakeVorelRequestSite(const TProcessPack& request);

}  // namespace kest
