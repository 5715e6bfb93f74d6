#pragma once
// One-call openers: completion handlers, terminators and workflows hand a finished analysis to the tree
// display set-up through these, never holding the set-up themselves. Each opener takes the analysis info;
// the window it opens owns it from there (a display that fails frees it).
#include <memory>
#include <string>

namespace kest {

class TAnalysisInfo;
class TDeduRodaDataList;

void ShowDistTree(std::unique_ptr<TAnalysisInfo> info);
void ShowDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowParsimonyTree(std::unique_ptr<TAnalysisInfo> info);
void ShowParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowMLTree(std::unique_ptr<TAnalysisInfo> info);
// False when the replicates fell short and nothing was shown.
bool ShowMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowDeduRodaML(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TDeduRodaDataList> result);
void ShowDeduRodaBLens(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TDeduRodaDataList> result);
void ShowRizivozBLensTree(std::unique_ptr<TAnalysisInfo> info);
void ShowRizivozMLTree(std::unique_ptr<TAnalysisInfo> info, int value);
void ShowRizivozLSTree(std::unique_ptr<TAnalysisInfo> info);
void ShowClockTest(std::unique_ptr<TAnalysisInfo> info);
void ShowSiteRates(std::unique_ptr<TAnalysisInfo> info);
void ShowSubstitutionPattern(std::unique_ptr<TAnalysisInfo> info);
void ShowModelTestResults(std::unique_ptr<TAnalysisInfo> info, bool flag, const std::string& runLog);

}  // namespace kest
