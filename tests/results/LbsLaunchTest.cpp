// The little-bootstrap launcher on prepared data: the double check at the full data is refused with its
// message and the run goes on without it; below it the run repeats at a larger subsample; the done handler
// hands the supported tree on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "results/ProcessLbsCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/MultithreadedCalc.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::RecordingUI;

// Compared as a whole string, so a change of wording in the launcher has to be repeated here.
constexpr const char* kRobust =
    "The robust adaptive speed option was disabled because the maximum number of sites are already being "
    "used.";

// Six taxa in three cherries with strong signal.
TStringList Cherries() {
  // Each pattern is repeated for 40 columns, 160 in all. The first three set the taxa 1-2, 3-4 and
  // 5-6 apart from the rest; the fourth supports the 5-6 split once more with the letters swapped.
  const std::vector<std::string> blocks[] = {{"AAGGGG"}, {"GGAAGG"}, {"GGGGAA"}, {"AAAAGG"}};
  std::vector<std::string> rows(6);
  for (const auto& b : blocks)
    for (int k = 0; k < 40; ++k)
      for (int t = 0; t < 6; ++t) rows[static_cast<size_t>(t)] += b[0][static_cast<size_t>(t)];
  // Every taxon gets 20 columns in which it alone differs, alternating C and T against A. With the
  // 100 constant columns added below, a row has 160 + 120 + 100 = 380 sites.
  for (int t = 0; t < 6; ++t)
    for (int k = 0; k < 20; ++k)
      for (int u = 0; u < 6; ++u) rows[static_cast<size_t>(u)] += u == t ? "CT"[k % 2] : 'A';
  TStringList seqs;
  for (auto& r : rows) seqs.Add(r + std::string(100, 'C'));
  return seqs;
}

// Searches the whole log, since other messages may follow the wanted one.
bool Shown(const std::string& text) {
  for (const auto& s : RecordingUI().Log())
    if (s.Text == text) return true;
  return false;
}

// Runs the queued GUI calls (the done handler among them) until every started thread is gone.
bool WaitForThreads() {
  // Gives up after 3000 rounds of 10 ms, about 30 seconds of sleeping. The queued calls have to be
  // run from here while waiting, because the done handler is one of them.
  for (int k = 0; k < 3000; ++k) {
    RecordingUI().ProcessQueuedCalls();
    if (TKESTThread::FreeOnTerminateCount() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(LbsLaunch, DoubleCheckAtTheFullDataIsRefusedWithItsMessage) {
  struct TCase {
    double Percent;
    bool Refused;
  };
  // Only the run that starts at 100 percent may show the refusal. The one at 50 must show none,
  // yet end at 100 as well, which proves that it was repeated at a larger subsample.
  for (const TCase& c : std::vector<TCase>{{100, true}, {50, false}}) {
    RecordingUI().Clear();
    const TStringList seqs = Cherries();
    std::unique_ptr<TAnalysisInfo> opened;
    TTreeResultOpeners& o = TreeResultOpeners();
    // Takes the place of the real tree opener and keeps the analysis for the checks. It captures a
    // local of this loop round by reference, hence the reset of the openers at the end of the
    // round.
    o.LittleBootstrapTree = [&](std::unique_ptr<TAnalysisInfo> info,
                                std::unique_ptr<TLittleBootstrapsVaduzaze>) { opened = std::move(info); };
    TTreeRun run;
    run.Info = std::make_unique<TAnalysisInfo>();
    run.Progress = std::make_unique<TRuntimeProgress>();
    TAnalysisInfo& info = *run.Info;
    info.SetRuntimeProgress(run.Progress.get());
    info.InitialUsrOperation = dtdoLbsInference;
    info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType d : {gdOneNuc, gdHKY}) info.MyDistPack->AddType(d);
    info.MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : {ttInferTree, ttBootstrap}) info.MyTreePack->AddType(t);
    // Only the address is stored, so the sequences must outlive the run; the wait for the threads
    // comes before they go out of scope.
    info.MySeqStrings = &seqs;
    for (int i = 0; i < 6; ++i) info.MyOtuNames.Add(std::string(1, static_cast<char>('A' + i)));
    info.NoOfSeqs = 6;
    info.NoOfSites = static_cast<int32_t>(seqs[0].size());
    info.MLSearchFilter = -1;
    info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    info.MyBootPartitions = std::make_unique<TPartitionList>(6, 0, false);
    info.MaxNumBootstrapSubSamples = info.NumSubSamples = 2;
    info.NumRepsPerSubSample = info.MaxNumRepsPerSubSample = 3;
    info.PercentSitesPerSubSample = c.Percent;
    info.DoLbsDoubleCheck = true;
    // Has to come before the move, while the run still owns what info refers to. The count of
    // running analyses must be back at 0 at the end.
    CountMLRun(info);
    LaunchLittleBootstrapsSearch(std::move(run));
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Shown(kRobust), c.Refused) << c.Percent;
    ASSERT_TRUE(opened) << c.Percent << ::testing::PrintToString(RecordingUI().LastText());
    EXPECT_DOUBLE_EQ(opened->PercentSitesPerSubSample, 100) << c.Percent;
    // Two subsamples with three replicates each give 6.
    EXPECT_EQ(opened->ValidReps, 6) << c.Percent;
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    ResetTreeResultOpeners();
  }
}

}  // namespace
}  // namespace kest
