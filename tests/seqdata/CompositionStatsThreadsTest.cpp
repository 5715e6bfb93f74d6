// The composition report threads: the busy mark and progress hook of the data set in every ending, a stop
// from the progress window, and data without sequences.
#include "data/CompositionStatsThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "SeqDataBuilder.h"
#include "core/PleaseWait.h"
#include "core/RuntimeProgress.h"
#include "data/D_InputSeqData.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::BuildSeqData;

// tests/data/reports/composition.fasta: sites 1-30 the coding gene "cds" of "g1".
std::unique_ptr<TD_InputSeqData> CompositionData() {
  auto d = BuildSeqData(test::ReadFastaTaxa(test::DataPath("reports/composition.fasta").string()), true, true,
                        {{"cds", "g1", 0, 29, true, 0}});
  d->CodeTableName = "Standard";
  return d;
}

using TMake = std::function<std::unique_ptr<TCompositionStatsThread>(TD_InputSeqData&,
                                                                     std::unique_ptr<TRuntimeProgress>)>;

struct TKind {
  const char* Name;
  TMake Make;
};

std::vector<TKind> Kinds() {
  return {{"nucleotide",
           [](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
             return std::make_unique<TNucStatsCompositionThread>(d, std::move(p), EXText, "");
           }},
          {"codon usage",
           [](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
             return std::make_unique<TCodonUsageStatsThread>(d, std::move(p), EXText, "");
           }},
          {"directional pairs",
           [](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
             return std::make_unique<TStatPairFreqsThread>(d, std::move(p), EXText, "", true);
           }},
          {"undirectional pairs", [](TD_InputSeqData& d, std::unique_ptr<TRuntimeProgress> p) {
             return std::make_unique<TStatPairFreqsThread>(d, std::move(p), EXText, "", false);
           }}};
}

TEST(CompositionStatsThreads, EveryEndingLeavesTheDataNeitherBusyNorHooked) {
  auto d = CompositionData();
  int outsideCalls = 0;
  d->OnProgress = [&outsideCalls](int, const std::string&) {
    ++outsideCalls;
    return false;
  };
  enum TEnding { eDone, eStopped, eNoProgress };
  for (const TKind& k : Kinds())
    for (TEnding ending : {eDone, eStopped, eNoProgress}) {
      SCOPED_TRACE(std::string(k.Name) + " " + std::to_string(ending));
      auto progress = ending == eNoProgress ? nullptr : std::make_unique<TRuntimeProgress>();
      if (ending == eStopped) progress->SetStopRequested(true);
      auto t = k.Make(*d, std::move(progress));
      ASSERT_TRUE(t->Start());
      t->WaitFor();
      EXPECT_FALSE(d->IsBusy);
      // The data's own listener is back and heard nothing of the run.
      ASSERT_TRUE(static_cast<bool>(d->OnProgress));
      EXPECT_EQ(outsideCalls, 0);
      if (ending == eStopped) {
        EXPECT_FALSE(t->Success());
        EXPECT_TRUE(t->Cancelled());
        EXPECT_EQ(t->Messages(), std::vector<std::string>{"user cancelled"});
      } else {
        EXPECT_TRUE(t->Success()) << t->GetMessagesText();
        EXPECT_FALSE(t->Cancelled());
        EXPECT_GT(t->Lines.Count(), 0);
        // The report's progress was heard, and without a window no stop was asked for.
        EXPECT_FALSE(t->ProgressStatus.empty());
      }
    }
}

TEST(CompositionStatsThreads, EachReportHasItsNameAndSpreadsheet) {
  auto d = CompositionData();
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TCompositionStatsThread>()> Make;
    bool Spreadsheet;  // the writer fills its sheets
    int Sheets;
  };
  const auto nuc = [&](TExportType kind) {
    return [&, kind] { return std::make_unique<TNucStatsCompositionThread>(*d, nullptr, kind, ""); };
  };
  const auto pairs = [&](bool directional) {
    return [&, directional] {
      return std::make_unique<TStatPairFreqsThread>(*d, nullptr, EXText, "", directional);
    };
  };
  const std::vector<TCase> cases = {
      {"Nucleotide Composition", nuc(EXText), false, 1},
      {"Nucleotide Composition", nuc(EXCsvSave), true, 2},
      {"Nucleotide Composition", nuc(EXOdsDisp), true, 2},
      {"Directional Pair Frequencies", pairs(true), true, 2},
      {"Undirectional Pair Frequencies", pairs(false), true, 2},
  };
  for (const auto& c : cases) {
    auto t = c.Make();
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(t->ExportKind()));
    EXPECT_EQ(t->StatisticsName(), c.Name);
    ASSERT_TRUE(t->Start());
    t->WaitFor();
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    ASSERT_TRUE(t->Sheet);
    EXPECT_EQ(t->Sheet->IsSpreadsheet(), c.Spreadsheet);
    EXPECT_EQ(t->Sheet->SheetCount(), c.Sheets);
    EXPECT_EQ(t->Sheet->GetCsvList()->Count() > 0, c.Spreadsheet);
  }
}

// A please-wait window that counts what reached it off the GUI thread.
class TThreadCheckedWaitView : public IPleaseWaitView {
 public:
  explicit TThreadCheckedWaitView(std::atomic<int>& offGui) : FOffGui(offGui) {}
  void Show() override { Touch(), FVisible = true; }
  void Hide() override { Touch(), FVisible = false; }
  void Close() override { Touch(), FVisible = false; }
  void SetVisible(bool on) override { Touch(), FVisible = on; }
  bool Visible() const override { return Touch(), FVisible; }
  void SetCaption(const std::string&) override { Touch(); }
  void SetAction(const std::string&) override { Touch(); }
  void SetBarPosition(int) override { Touch(); }
  void SetShowCancel(bool) override { Touch(); }
  bool CancelButtonShown() const override { return Touch(), false; }
  bool CancelPressed() const override { return Touch(), false; }
  void SetMarquee() override { Touch(); }
  void SetTimerEnabled(bool) override { Touch(); }
  void SetPosition(TPosition) override { Touch(); }
  void ProcessMessages() override { Touch(); }

 private:
  void Touch() const {
    if (!UI().IsGuiThread()) ++FOffGui;
  }
  std::atomic<int>& FOffGui;
  bool FVisible = false;
};

class TUIWithCheckedWaitWindows : public test::TRecordingUIServices {
 public:
  TUIWithCheckedWaitWindows() : FPrevious(SetUIServices(this)) {}
  ~TUIWithCheckedWaitWindows() override { SetUIServices(FPrevious); }
  std::unique_ptr<IPleaseWaitView> CreatePleaseWaitView() override {
    return std::make_unique<TThreadCheckedWaitView>(OffGui);
  }
  std::atomic<int> OffGui{0};

 private:
  IUIServices* FPrevious;
};

TEST(CompositionStatsThreads, TheDataWindowIsHiddenOnTheGuiThreadOnly) {
  TUIWithCheckedWaitWindows ui;
  auto d = CompositionData();
  d->PleaseWait = std::make_unique<TPleaseWait>();
  for (const TKind& k : Kinds()) {
    SCOPED_TRACE(k.Name);
    d->PleaseWait->Show();
    auto t = k.Make(*d, nullptr);
    ASSERT_TRUE(t->Start());
    t->WaitFor();
    EXPECT_TRUE(t->Success()) << t->GetMessagesText();
    EXPECT_EQ(ui.OffGui.load(), 0);
    EXPECT_FALSE(d->PleaseWait->Visible());
  }
  d->PleaseWait.reset();
}

TEST(CompositionStatsThreads, DataWithoutSequencesEndsWithItsOnlyMessage) {
  auto d = BuildSeqData({}, true, false);
  TNucStatsCompositionThread t(*d, std::make_unique<TRuntimeProgress>(), EXText, "");
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  EXPECT_FALSE(t.Success());
  EXPECT_FALSE(t.Cancelled());
  EXPECT_EQ(t.Messages(), std::vector<std::string>{"composition statistics requires sequence data"});
  EXPECT_EQ(t.Lines.Count(), 0);
  EXPECT_FALSE(t.Sheet);
  EXPECT_FALSE(d->IsBusy);
  EXPECT_FALSE(static_cast<bool>(d->OnProgress));
}

}  // namespace
}  // namespace kest
