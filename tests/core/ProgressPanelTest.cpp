/*
 * Drives the progress panel with a recording view and checks which updates reach the bar and the
 * label, when they are held back, and what the caller is told about a stop. Most tests replace the
 * clock with a number they set by hand, so the time rules are checked without waiting. The thread
 * test uses the panel's own clock and runs the recording UI's queue while a worker reports.
 */
#include "core/ProgressPanel.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TestSupport.h"

namespace kest {

namespace {

// Records what reached the bar and the label.
struct TPanelRecord {
  std::vector<int> Bars;
  // Differs from the empty label that a reset writes, so an untouched label can be told from a
  // cleared one.
  std::string Label = "(none)";
  int LabelWrites = 0;
};

// Holds a plain pointer to the record, which has to outlive the view. The tests keep the record in
// the fixture and the panel in the test body, so the panel goes first.
class TRecordingPanelView : public IProgressPanelView {
 public:
  explicit TRecordingPanelView(TPanelRecord* r) : R(r) {}
  void SetBarPosition(int percent) override { R->Bars.push_back(percent); }
  void SetLabelText(const std::string& text) override {
    R->Label = text;
    ++R->LabelWrites;
  }
  void RepaintBar() override {}
  void RepaintLabel() override {}
  TPanelRecord* R;
};

class ProgressPanel : public ::testing::Test {
 protected:
  // The recording UI is shared by the tests, so traces of an earlier one are cleared here.
  void SetUp() override { test::RecordingUI().Clear(); }
  TPanelRecord Record;
  // Stands in for the clock, in milliseconds; the panel reads it through the lambda at the time of
  // each call.
  int64_t Now = 0;
};

}  // namespace

TEST_F(ProgressPanel, UpdatesWithinFiftyMillisecondsAndTheSameTextAreDropped) {
  TProgressPanel panel(std::make_unique<TRecordingPanelView>(&Record), [this] { return Now; });
  EXPECT_FALSE(panel.UpdateProgress(10, "Replicate 1"));
  Now = 20;
  // Only 20 ms have passed and the text is the same, so 11 never reaches the bar.
  EXPECT_FALSE(panel.UpdateProgress(11, "Replicate 1"));
  EXPECT_EQ(Record.Bars, (std::vector<int>{10}));
  // A changed text is shown at once.
  Now = 30;
  panel.UpdateProgress(12, "Replicate 2");
  EXPECT_EQ(Record.Bars, (std::vector<int>{10, 12}));
  EXPECT_EQ(Record.Label, "Replicate 2");
  // After 50 ms the same text goes through; a blank text leaves the label alone.
  Now = 80;
  // The last accepted update was at 30, and 80 - 30 = 50, so exactly 50 ms is already enough.
  panel.UpdateProgress(13, "Replicate 2");
  Now = 200;
  panel.UpdateProgress(14, "  ");
  EXPECT_EQ(Record.Bars, (std::vector<int>{10, 12, 13, 14}));
  EXPECT_EQ(Record.Label, "Replicate 2");
  EXPECT_EQ(panel.LabelText(), "Replicate 2");
  // -999 only asks; nothing changes.
  Now = 400;
  EXPECT_FALSE(panel.UpdateProgress(TProgressPanel::kNoUpdate, "x"));
  EXPECT_EQ(Record.Bars.size(), 4u);
}

TEST_F(ProgressPanel, ReachingHundredShowsTheCompletionThenResets) {
  TProgressPanel panel(std::make_unique<TRecordingPanelView>(&Record), [this] { return Now; });
  panel.UpdateProgress(40, "Initializing");
  Now = 1;  // 100 is never held back
  panel.UpdateProgress(100, "Initializing");
  // 40 is the first update, 100 the completion and 0 the reset that follows it.
  EXPECT_EQ(Record.Bars, (std::vector<int>{40, 100, 0}));
  EXPECT_EQ(Record.Label, "");
  EXPECT_EQ(panel.BarPosition(), 0);
  EXPECT_EQ(panel.LabelText(), "");
  // Above 100 counts as 100 once it is not held back by time.
  Now = 100;
  // This comes 99 ms after the update at 1; 150 is recorded as 100 and then reset to 0.
  panel.UpdateProgress(150, "Second pass");
  EXPECT_EQ(Record.Bars, (std::vector<int>{40, 100, 0, 100, 0}));
  EXPECT_EQ(panel.LabelText(), "");
}

TEST_F(ProgressPanel, AStoppedPanelAnswersTrueWithoutTouchingTheBar) {
  TProgressPanel panel(std::make_unique<TRecordingPanelView>(&Record), [this] { return Now; });
  auto callback = panel.ProgressCallback();
  EXPECT_FALSE(callback(5, "a"));
  panel.SetStopped(true);
  Now = 5000;
  EXPECT_TRUE(callback(60, "b"));
  // The value that only asks must report the stop as well, since a worker may poll with it.
  EXPECT_TRUE(callback(TProgressPanel::kNoUpdate, ""));
  EXPECT_EQ(Record.Bars, (std::vector<int>{5}));
  EXPECT_EQ(Record.Label, "a");
}

TEST_F(ProgressPanel, AWorkerReportsFromItsThreadAndTheViewIsTouchedOnTheGuiThread) {
  struct TGuiCheckingView : TRecordingPanelView {
    using TRecordingPanelView::TRecordingPanelView;
    // Atomic because a wrong call would arrive on the worker's thread while the test thread reads
    // the count.
    std::atomic<int> OffGui{0};
    void SetBarPosition(int p) override {
      if (!UI().IsGuiThread()) ++OffGui;
      TRecordingPanelView::SetBarPosition(p);
    }
  };
  auto view = std::make_unique<TGuiCheckingView>(&Record);
  // Taken before the move; it stays valid because the panel owns the view until the test ends.
  TGuiCheckingView* raw = view.get();
  TProgressPanel panel(std::move(view));
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i <= 100; ++i) panel.UpdateProgress(i, "step " + std::to_string(i));
    done = true;
  });
  // The queue has to run while the worker reports; joining first could block for good if the
  // worker waits for the GUI thread.
  ASSERT_TRUE(test::RecordingUI().Queue().ProcessUntil([&] { return done.load(); }, 5000));
  worker.join();
  // Handles updates that were still queued when the worker finished.
  test::RecordingUI().Queue().ProcessPending();
  EXPECT_EQ(raw->OffGui.load(), 0);
  // How many steps get through depends on timing, so only the final 100 and 0 are sure to be
  // there.
  ASSERT_GE(Record.Bars.size(), 2u);
  EXPECT_EQ(Record.Bars.back(), 0);  // 100 came last: shown, then reset
  EXPECT_EQ(Record.Label, "");
}

TEST_F(ProgressPanel, APanelWithoutAViewKeepsItsState) {
  TProgressPanel panel(nullptr, [this] { return Now; });
  EXPECT_FALSE(panel.UpdateProgress(30, "Busy"));
  EXPECT_EQ(panel.BarPosition(), 30);
  EXPECT_EQ(panel.LabelText(), "Busy");
  panel.SetStopped(true);
  EXPECT_TRUE(panel.UpdateProgress(40, "Busy"));
}

}  // namespace kest
