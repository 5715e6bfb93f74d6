/*
 * Drives the two-level progress form through its update calls, its Cancel button and direct calls
 * to its timer handlers, then reads the outcome back from the grids, bars and labels. The fixture
 * gives the form a clock that returns a plain member, so a test moves time by assignment and gets
 * exact run times without waiting. The return value of an update tells whether the form took it,
 * which is how cancelling becomes visible to the calling work.
 */
#include "core/ui/MultiStageProgressForm.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace kest {

namespace {

// The cell must already hold an item: item() returns null for one never filled, and the result is
// used directly.
std::string Cell(const QTableWidget* grid, int row, int col) {
  return grid->item(row, col)->text().toStdString();
}

class MultiStageProgressForm : public ::testing::Test {
 protected:
  // Milliseconds. Declared before Form so that it has its value if the form reads the clock while
  // it is being built.
  int64_t Now = 1000;
  TMultiStageProgressForm Form{nullptr, [this] { return Now; }};
};

}  // namespace

TEST_F(MultiStageProgressForm, StartsIdle) {
  EXPECT_EQ(Form.windowTitle().toStdString(), "Progress");
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 0, 0), "Run Time");
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 0, 1), "00:00:00");
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 1, 0), "Status");
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 1, 1), "Idle");
  EXPECT_EQ(Cell(Form.CurrentOpProgressGrid(), 0, 1), "Idle");
  EXPECT_TRUE(Form.OverallProgressTimer()->isActive());
  EXPECT_FALSE(Form.MarqueeTimer()->isActive());
  EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(MultiStageProgressForm, PercentUpdatesAboveNinetyNineShowHundred) {
  Form.ShowBothLevels();
  Form.StartNewOperation("Running 3 analyses", "Analysis 1");
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 1, 1), "Running 3 analyses");
  EXPECT_EQ(Cell(Form.CurrentOpProgressGrid(), 0, 1), "Analysis 1");
  struct TCase {
    int Percent;
    int Bar;
    const char* Label;
  };
  // 150 is held at 100 in the bar and in the label alike. The step from 150 to 99 also shows that
  // a lower percent after a higher one is accepted.
  for (const TCase& c :
       {TCase{42, 42, "42%"}, TCase{150, 100, "100%"}, TCase{99, 99, "99%"}, TCase{100, 100, "100%"}}) {
    EXPECT_TRUE(Form.UpdateOverallProgress(c.Percent));
    EXPECT_EQ(Form.OverallProgressBar()->value(), c.Bar);
    EXPECT_EQ(Form.OverallProgressLabel()->text().toStdString(), c.Label);
    EXPECT_TRUE(Form.UpdateCurrentOpProgress(c.Percent));
    EXPECT_EQ(Form.CurrentOpProgressBar()->value(), c.Bar);
    EXPECT_EQ(Form.CurrentOpProgressLabel()->text().toStdString(), c.Label);
  }
  // A new step text restarts that level's bar: the last case left it at 100.
  EXPECT_TRUE(Form.UpdateCurrentOpStatus("Analysis 2"));
  EXPECT_EQ(Cell(Form.CurrentOpProgressGrid(), 0, 1), "Analysis 2");
  EXPECT_EQ(Form.CurrentOpProgressBar()->value(), 0);
}

TEST_F(MultiStageProgressForm, CancelFreezesTheDisplayUntilANewOperation) {
  QObject* sender = nullptr;
  Form.OnCancel = [&](QObject* s) { sender = s; };
  Form.ShowBothLevels();
  Form.StartNewOperation("Overall", "Step");
  Form.UpdateOverallProgress(30);
  Form.UpdateCurrentOpProgress(60);
  Form.CancelButton()->click();
  EXPECT_EQ(sender, Form.CancelButton());
  EXPECT_TRUE(Form.Cancelled());
  EXPECT_FALSE(Form.CancelButton()->isEnabled());
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 1, 1), "Cancelling, please wait...");
  // Refused updates must leave no trace, so the bars stay at 30 and 60 and the step text stays as
  // it was.
  EXPECT_FALSE(Form.UpdateOverallProgress(80));
  EXPECT_FALSE(Form.UpdateCurrentOpProgress(90));
  EXPECT_FALSE(Form.UpdateCurrentOpStatus("Step 2"));
  EXPECT_EQ(Form.OverallProgressBar()->value(), 30);
  EXPECT_EQ(Form.CurrentOpProgressBar()->value(), 60);
  EXPECT_EQ(Cell(Form.CurrentOpProgressGrid(), 0, 1), "Step");

  // Starting an operation clears the cancelled state, enables the button again and takes the bar
  // from 30 to 0.
  Form.StartNewOperation("Again", "Step 1");
  EXPECT_FALSE(Form.Cancelled());
  EXPECT_TRUE(Form.CancelButton()->isEnabled());
  EXPECT_EQ(Form.OverallProgressBar()->value(), 0);
  EXPECT_TRUE(Form.UpdateOverallProgress(10));

  Form.CancelButton()->click();
  // Going idle clears a pending cancel too, but it also stops the overall timer, which runs in a
  // newly built form.
  Form.SetIdle();
  EXPECT_FALSE(Form.Cancelled());
  EXPECT_FALSE(Form.OverallProgressTimer()->isActive());
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 1, 1), "Idle");
  EXPECT_EQ(Cell(Form.CurrentOpProgressGrid(), 0, 1), "Idle");
}

TEST_F(MultiStageProgressForm, TheRunTimeClockShowsTheTimeOfDayOfTheSpan) {
  Form.ShowBothLevels();
  Form.StartNewOperation("a", "b");
  struct TCase {
    int64_t Seconds;
    const char* Text;
  };
  // The hours wrap at midnight: 90005 s is one day of 86400 s plus 3605 s, shown as 01:00:05.
  for (const TCase& c : {TCase{3725, "01:02:05"}, TCase{86399, "23:59:59"}, TCase{90005, "01:00:05"}}) {
    // The extra 500 ms must be dropped, not rounded up.
    Now = 1000 + c.Seconds * 1000 + 500;
    Form.OverallProgressTimerTimer();
    EXPECT_EQ(Cell(Form.OverallProgressGrid(), 0, 1), c.Text);
  }
}

TEST_F(MultiStageProgressForm, SingleLevelModeCrawlsAndHidesTheCurrentOperationOnce) {
  Form.show();
  const int both = Form.height();
  Form.Start();
  const int single = Form.height();
  EXPECT_LT(single, both);
  EXPECT_TRUE(Form.GroupBox2()->isHidden());
  EXPECT_TRUE(Form.GroupBox1()->title().isEmpty());
  EXPECT_TRUE(Form.OverallProgressLabel()->text().isEmpty());
  EXPECT_TRUE(Form.MarqueeTimer()->isActive());
  EXPECT_FALSE(Form.OverallProgressTimer()->isActive());
  // A second Start() must not take the height of the hidden group off again.
  Form.Start();
  EXPECT_EQ(Form.height(), single);

  std::vector<int> bars;
  // Step i leaves the bar at i + 1 up to 99; the hundredth step goes to 0 instead of 100, and the
  // next gives 1.
  for (int i = 0; i < 101; ++i) {
    Form.MarqueeTimerTimer();
    bars.push_back(Form.OverallProgressBar()->value());
  }
  EXPECT_EQ(bars[0], 1);
  EXPECT_EQ(bars[98], 99);
  EXPECT_EQ(bars[99], 0);
  EXPECT_EQ(bars[100], 1);
  // In single-level mode the overall timer leaves the clock alone; the marquee keeps it.
  Now += 7000;
  // The clock stood at 1000 when Start() ran and is now 8000, which makes seven seconds.
  Form.MarqueeTimerTimer();
  EXPECT_EQ(Cell(Form.OverallProgressGrid(), 0, 1), "00:00:07");

  Form.ShowBothLevels();
  EXPECT_FALSE(Form.GroupBox2()->isHidden());
  EXPECT_EQ(Form.GroupBox1()->title().toStdString(), "Overall");
  EXPECT_EQ(Form.GroupBox2()->title().toStdString(), "Current Operation");
  EXPECT_EQ(Form.OverallProgressLabel()->text().toStdString(), "0%");
  EXPECT_EQ(Form.height(), both);
  EXPECT_FALSE(Form.MarqueeTimer()->isActive());
  EXPECT_TRUE(Form.OverallProgressTimer()->isActive());
}

}  // namespace kest
