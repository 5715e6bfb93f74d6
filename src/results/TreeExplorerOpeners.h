#pragma once
// One-call openers: completion handlers, terminators and workflows hand a finished analysis to the tree
// display set-up through these, never holding the set-up themselves. Each opener takes the analysis info;
// the window it opens owns it from there (a display that fails frees it).
#include <memory>
#include <string>

namespace kest {

class ITreeExplorerWindow;
class TAnalysisInfo;
class TCorrelationTest;
class TLittleBootstrapsVaduzaze;
class TStringList;
class TTreeData;
class TTreeList;

void ShowDistTree(std::unique_ptr<TAnalysisInfo> info);
void ShowDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowParsimonyTree(std::unique_ptr<TAnalysisInfo> info);
void ShowParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowMLTree(std::unique_ptr<TAnalysisInfo> info);
void ShowZeziTree(std::unique_ptr<TAnalysisInfo> info);
// False when the replicates fell short and nothing was shown.
bool ShowMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
void ShowLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> info,
                             std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree);
// The rate-correlation test's page; without a result the user is told the test gave none.
void ShowDeduRodaML(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TCorrelationTest> result);
void ShowDeduRodaBLens(std::unique_ptr<TAnalysisInfo> info, std::unique_ptr<TCorrelationTest> result);
void ShowRizIvozBLensTree(std::unique_ptr<TAnalysisInfo> info);
void ShowRizIvozMLTree(std::unique_ptr<TAnalysisInfo> info, int value);
void ShowRizIvozLSTree(std::unique_ptr<TAnalysisInfo> info);
void ShowSiteCoverageTree(std::unique_ptr<TAnalysisInfo> info);
void ShowGeneDupsResultTree(std::unique_ptr<TAnalysisInfo> info);
void ShowCloneTree(std::unique_ptr<TAnalysisInfo> info);
// The window on an IQ-TREE 2 run's tree files (it lives on its own); null when nothing opened.
ITreeExplorerWindow* ShowIQTreeResults(const std::string& treeFile, const std::string& consensusFile);
// The rate-correlation test of a tree explorer's time tree; the analysis stays the window's.
void ShowDeduRoda(TAnalysisInfo& info, const TCorrelationTest& test);
void ShowClockTest(std::unique_ptr<TAnalysisInfo> info);
void ShowSiteRates(std::unique_ptr<TAnalysisInfo> info);
void ShowSubstitutionPattern(std::unique_ptr<TAnalysisInfo> info);
void ShowModelTestResults(std::unique_ptr<TAnalysisInfo> info, bool flag, const std::string& runLog);
// The "Models Test" window of an analysis that stays the caller's (a thread's run record).
void ShowModelTestResultsOf(TAnalysisInfo& info, const std::string& runLog = "");

// File openers. An empty name asks with the window's open-file dialog. The window returned lives on its own
// (null when nothing opened).
ITreeExplorerWindow* OpenTreeFileInExplorer(const std::string& fileName);
// A list already read from a Newick file; the window takes it.
ITreeExplorerWindow* ShowTreeListInExplorer(std::unique_ptr<TTreeList> treeList, const std::string& fileName);
// Whether the tree loads with these leaf names; says why when not.
bool TreeSanityCheck(const TTreeData& tree, bool isRooted, const TStringList& names);
// A session is a file whose extension is exactly ".kts" or ".ktsx", in any case.
bool IsTreeSessionFileName(const std::string& fileName);

}  // namespace kest
