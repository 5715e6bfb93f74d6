/*
 * Drives a TTraceEdit widget through simulated clicks, drags and key presses on synthetic traces,
 * then checks geometry, selection, masks, search, editing and undo against numbers worked out from
 * the trace layout. MakeTrace builds data with evenly spaced peaks, and Fixture loads it into an
 * editor at one pixel per sample, so expected positions can be computed by hand. Input helpers
 * take positions in trace pixels and subtract the current scroll before the event reaches the
 * viewport. Several tests write clip values or bases straight into the loaded data first, which
 * leaves no undo entry, and then act through the editor.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <random>

#include "alignment/ui/TraceEdit.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// n bases on 10 x n samples, peak i at 10 i + 5, curve of each base's channel peaking there.
std::unique_ptr<TTraceData> MakeTrace(int n = 100, uint64_t seed = 7) {
  // The result is repeatable: the standard fixes the output of mt19937_64 for a given seed, so the
  // same n and seed give the same bases.
  auto t = std::make_unique<TTraceData>();
  t->SetNoOfPoints(10 * n);
  t->SetNoOfBases(n);
  std::mt19937_64 rng(seed);
  for (int i = 0; i < n; ++i) {
    const int c = static_cast<int>(rng() % 4);
    t->Bases[i] = "ACGT"[c];
    t->PeakPos[i] = 10 * i + 5;
    // Each peak fills samples 10i + 1 to 10i + 9 with heights from 200 up to 1000 and back, so
    // neighbouring curves never overlap and the last index, 10n - 1, stays inside the trace.
    for (int d = -4; d <= 4; ++d)
      t->Traces[c][10 * i + 5 + d] = static_cast<int16_t>(1000 - 200 * std::abs(d));
  }
  // Clips count bases from 1, and RightClip names the first masked base on the right, so n + 1
  // masks nothing.
  t->RightClip = n + 1;
  // Must follow the loop that fills the curves, as the maximum is taken from them; here it is
  // 1000.
  t->UpdateMaxValue();
  t->SampleName = "sim";
  return t;
}

// With the scale at 1.0, base i has its peak at pixel 10i + 5, which is what the literal positions
// in the tests rely on.
struct Fixture {
  TTraceEdit edit;
  Fixture(int n = 100, int width = 800) {
    edit.EditEnabled = true;
    edit.SetHorzScale(1.0);
    edit.resize(width, 240);
    edit.SetData(MakeTrace(n));
    edit.show();
    edit.UpdateScrollRange();
  }
  TTraceData& D() { return *edit.Data(); }
  // One and a half font heights down lies within the text band, which is 2.5 font heights tall.
  int LetterY() { return edit.FontHeight() * 3 / 2; }
  // A click on a base's letter, or anywhere in the trace, in trace pixels.
  void Click(int traceX, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, mods, QPoint(traceX - edit.GetScrollX(), y));
  }
  void ClickBase(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Click(edit.BaseX(i), LetterY(), mods);
  }
  // Keys go to the editor itself, whereas mouse events go to its viewport.
  void Key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&edit, k, mods); }
};

TEST(TraceEditTest, ScrollRangeAndStep) {
  TTraceEdit edit;
  auto t = std::make_unique<TTraceData>();
  t->SetNoOfPoints(8000);
  t->SetNoOfBases(800);
  t->RightClip = 801;
  edit.SetData(std::move(t));
  edit.show();
  // The client is 1,000 pixels wide whatever frame the style draws.
  edit.resize(1000 + (edit.width() - edit.viewport()->width()), 300);
  ASSERT_EQ(edit.viewport()->width(), 1000);
  EXPECT_DOUBLE_EQ(edit.HorzScale(), 1.25);
  // At 1.25 pixels per sample the 8000 samples span 10000 pixels, so a 1000 pixel view leaves 9000
  // to scroll. The scroll bar counts in steps of 10 pixels, hence its maximum of 900.
  edit.UpdateScrollRange();
  EXPECT_EQ(edit.ScrollStep(), 10);
  EXPECT_EQ(edit.MaxScrollX(), 9000);
  EXPECT_EQ(edit.horizontalScrollBar()->maximum(), 900);
  edit.SetScrollX(4567);
  EXPECT_EQ(edit.GetScrollX(), 4560);  // a multiple of the step
  edit.SetScrollX(20000);
  EXPECT_EQ(edit.GetScrollX(), 9000);
  edit.horizontalScrollBar()->setValue(3);
  EXPECT_EQ(edit.GetScrollX(), 30);
  // Wider than the trace: nothing to scroll; zoom keeps the scroll inside the new range.
  edit.SetScrollX(9000);
  // 8000 samples now take only 800 pixels, less than the view, so the old position of 9000 has to
  // drop to 0.
  edit.SetHorzScale(0.1);
  EXPECT_EQ(edit.MaxScrollX(), 0);
  EXPECT_EQ(edit.GetScrollX(), 0);
}

TEST(TraceEditTest, GeometryTable) {
  // 237 - 32 leaves 205 pixels for the curves; 1500 / 8 = 187 fits, while 1500 / 7 = 214 would
  // not. Without room the divisor is one more than the maximum, so every sample divides down to 0.
  EXPECT_EQ(TTraceEdit::VerticalDivisor(1500, 237, 32), 8);
  EXPECT_EQ(TTraceEdit::VerticalDivisor(1500, 20, 32), 1501);  // no room below the text band
  Fixture f;
  const int H = f.edit.viewport()->height(), TB = f.edit.TextBand();
  EXPECT_EQ(TB, static_cast<int>(2.5 * f.edit.FontHeight()));
  EXPECT_EQ(f.edit.SampleY(0), H - 1);
  f.edit.SetVertScale(5.0);
  EXPECT_EQ(f.edit.SampleY(1000), TB + 1);  // too tall: flat at the text band
  f.edit.SetVertScale(1.0);
  const int D = TTraceEdit::VerticalDivisor(1000, H, TB);
  EXPECT_EQ(f.edit.SampleY(1000), H - 1 - 1000 / D);
  EXPECT_EQ(f.edit.Points()[0].size(), 1000u);

  // Scales out of range change nothing.
  for (double bad : {0.0, 1e12, -1.0}) {
    f.edit.SetHorzScale(bad);
    f.edit.SetVertScale(bad);
    EXPECT_DOUBLE_EQ(f.edit.HorzScale(), 1.0);
    EXPECT_DOUBLE_EQ(f.edit.VertScale(), 1.0);
  }

  // Numbers count from the first unmasked base, none inside the masks.
  f.D().LeftClip = 5;
  f.D().RightClip = 91;
  // Bases 0 to 4 are masked on the left and 90 onwards on the right. Base 5 is number 1, so number
  // 10 is base 14 and number 80 is base 84; number 90 would be base 94, inside the right mask.
  const auto numbers = f.edit.PositionNumbers();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), std::make_pair(14, 10));
  EXPECT_EQ(numbers.back(), std::make_pair(84, 80));
  EXPECT_EQ(numbers.size(), 8u);

  EXPECT_EQ(f.edit.BaseAtPixel(0), 0);
  // Pixel 16 is just past the peak of base 1 at 15, and the answer is the next peak to the right,
  // not the nearest one. Pixels beyond the last peak give the last base.
  EXPECT_EQ(f.edit.BaseAtPixel(16), 2);
  EXPECT_EQ(f.edit.BaseAtPixel(5000), 99);
  EXPECT_EQ(f.edit.AverageBaseSpacing(), 10);
  f.D().LeftClip = 5;
  // Clips 5 and 9 leave bases 5, 6 and 7.
  f.D().RightClip = 9;  // three unmasked bases
  EXPECT_EQ(f.edit.AverageBaseSpacing(), 10);
  f.D().RightClip = 8;  // two: no spacing to average
  EXPECT_EQ(f.edit.AverageBaseSpacing(), 0);
}

TEST(TraceEditTest, ImageOfTheViewMatchesTheScreenWhileScrolled) {
  Fixture f(100, 400);
  f.D().LeftClip = 30;
  f.D().RightClip = 60;
  f.edit.SetScrollX(250);
  ASSERT_EQ(f.edit.GetScrollX(), 250);
  const QImage screen = f.edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage copy(screen.size(), QImage::Format_RGB32);
  copy.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read below.
    QPainter p(&copy);
    f.edit.DrawTo(p, 250, 0, 0, 250 + f.edit.viewport()->width());
  }
  const QColor silver(0xC0, 0xC0, 0xC0);
  const int y = 2 * f.edit.FontHeight() + 2;  // between the letters and the curves
  // Counts silver pixels so that the comparison can't pass merely because neither picture shows a
  // mask. With the scroll at 250, the left mask covers screen x 0 to about 50 and the right one
  // starts near 340.
  int maskedOnScreen = 0;
  for (int x = 0; x < screen.width(); ++x) {
    EXPECT_EQ(screen.pixelColor(x, y) == silver, copy.pixelColor(x, y) == silver) << x;
    maskedOnScreen += screen.pixelColor(x, y) == silver;
  }
  // The left mask ends between bases 29 and 30 (x 300), the right begins between 58 and 59 (x 590).
  EXPECT_EQ(screen.pixelColor(10, y), silver);
  EXPECT_NE(screen.pixelColor(100, y), silver);
  EXPECT_GT(maskedOnScreen, 40);
}

TEST(TraceEditTest, DeleteThreeAndUndoOnce) {
  Fixture f;
  f.D().LeftClip = 2;
  f.D().RightClip = 95;
  const std::vector<char> bases = f.D().Bases;
  const std::vector<int32_t> peaks = f.D().PeakPos;
  f.ClickBase(10);
  f.ClickBase(12, Qt::ShiftModifier);
  EXPECT_EQ(f.edit.SelStart(), 10);
  EXPECT_EQ(f.edit.SelLength(), 3);
  int changes = 0;
  // Installed after the clicks, so only the deletion is counted: three bases removed must give one
  // notification, and below, one undo entry.
  f.edit.OnChange = [&] { ++changes; };
  f.Key(Qt::Key_Delete);
  EXPECT_EQ(f.D().NoOfBases, 97);
  EXPECT_EQ(f.D().Bases[10], bases[13]);
  EXPECT_EQ(f.edit.SelStart(), 10);  // the base that moved into the gap
  // The three deleted bases lie between the clips, so RightClip moves down by three while LeftClip
  // keeps its value.
  EXPECT_EQ(f.D().RightClip, 92);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(f.edit.Modified());
  f.edit.Undo();
  EXPECT_EQ(f.D().Bases, bases);
  EXPECT_EQ(f.D().PeakPos, peaks);
  EXPECT_EQ(f.D().LeftClip, 2);
  EXPECT_EQ(f.D().RightClip, 95);
  EXPECT_EQ(f.edit.SelStart(), 10);
  EXPECT_EQ(f.edit.SelLength(), 3);
  EXPECT_TRUE(f.edit.UndoList().empty());
  EXPECT_FALSE(f.edit.Modified());
  f.edit.Undo();  // empty list: nothing
  EXPECT_EQ(f.D().Bases, bases);
}

TEST(TraceEditTest, TypedLettersReplaceOrInsert) {
  struct Case {
    const char* what;
    int selectFrom, selectTo;  // -1: none
    Qt::KeyboardModifiers mods;
    // A 0 here means the key must leave base 5 as it was.
    char expected;  // at base 5
    int length;
  };
  const Case cases[] = {
      {"a key replaces with lower case", 5, 5, Qt::NoModifier, 'a', 1},
      {"shift A gives upper case", 5, 5, Qt::ShiftModifier, 'A', 1},
      {"two selected only collapse", 5, 6, Qt::NoModifier, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // A known start letter that differs from both typed results, so a replacement always shows.
    f.D().Bases[5] = 'G';
    f.ClickBase(c.selectFrom);
    if (c.selectTo != c.selectFrom) f.ClickBase(c.selectTo, Qt::ShiftModifier);
    f.Key(Qt::Key_A, c.mods);
    EXPECT_EQ(f.D().Bases[5], c.expected ? c.expected : 'G');
    EXPECT_EQ(f.edit.SelStart(), 5);
    EXPECT_EQ(f.edit.SelLength(), c.length);
    EXPECT_EQ(f.D().NoOfBases, 100);
  }
  {  // with the caret between bases 3 and 4 the letter becomes base 4 with its peak at the caret
    Fixture f;
    f.edit.SetHorzScale(1.25);
    // Peaks 35 and 45 scale to 43.75 and 56.25, cut to 43 and 56. A click at 50 is far enough from
    // both to place a caret instead of selecting a base.
    const int x = 50;  // between P(3) = 43 and P(4) = 56
    f.Click(x, f.LetterY());
    ASSERT_EQ(f.edit.SelStart(), -1);
    ASSERT_EQ(f.edit.CaretX(), x);
    f.Key(Qt::Key_C);
    EXPECT_EQ(f.D().NoOfBases, 101);
    EXPECT_EQ(f.D().Bases[4], 'c');
    EXPECT_EQ(f.D().PeakPos[4], 40);  // 50 / 1.25
    EXPECT_EQ(f.edit.SelStart(), 4);
    EXPECT_EQ(f.edit.CaretX(), -1);
    f.edit.Undo();
    EXPECT_EQ(f.D().NoOfBases, 100);
    // Undo brings back the caret as well as the bases, so typing can go on from the same place.
    EXPECT_EQ(f.edit.CaretX(), x);
  }
  {  // typing needs editing enabled
    Fixture f;
    f.edit.EditEnabled = false;
    f.ClickBase(5);
    const char before = f.D().Bases[5];
    f.Key(Qt::Key_T);
    EXPECT_EQ(f.D().Bases[5], before);
  }
}

TEST(TraceEditTest, MasksTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<char, int>> steps;  // 'L' or 'R' with the selected base
    // Masking upstream includes the selected base, so base 20 gives LeftClip 21; downstream on
    // base 90 gives RightClip 91, which also masks base 90. LeftClip stays below RightClip: with
    // RightClip at 51, a request for 71 ends at 50, and with LeftClip at 51, a request for 11 ends
    // at 52.
    int left, right;
  };
  const Case cases[] = {
      {"mask upstream on 20", {{'L', 20}}, 21, 101},
      {"again on 20 clears it", {{'L', 20}, {'L', 20}}, 0, 101},
      {"mask downstream on 90", {{'R', 90}}, 0, 91},
      {"again on 90 clears it", {{'R', 90}, {'R', 90}}, 0, 101},
      {"upstream past the right mask stops before it", {{'R', 50}, {'L', 70}}, 50, 51},
      {"downstream before the left mask stops after it", {{'L', 50}, {'R', 10}}, 51, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    for (auto [kind, base] : c.steps) {
      f.ClickBase(base);
      if (kind == 'L')
        f.edit.ApplyLeftMask();
      else
        f.edit.ApplyRightMask();
    }
    EXPECT_EQ(f.D().LeftClip, c.left);
    EXPECT_EQ(f.D().RightClip, c.right);
    EXPECT_FALSE(f.edit.Modified());  // masks alone are no edit
    // Each mask command is one undo entry, including one that clears a mask, so as many undos as
    // steps lead back to the unmasked state.
    for (size_t k = 0; k < c.steps.size(); ++k) f.edit.Undo();
    EXPECT_EQ(f.D().LeftClip, 0);
    EXPECT_EQ(f.D().RightClip, 101);
  }
  Fixture f;
  f.ClickBase(20);
  f.edit.ApplyLeftMask();
  f.ClickBase(90);
  f.edit.ApplyRightMask();
  f.edit.ClearMask();
  EXPECT_EQ(f.D().LeftClip, 0);
  EXPECT_EQ(f.D().RightClip, 101);
  // ClearMask resets both sides as a single entry, so one undo restores both clips. The sequence
  // then holds only the unmasked bases, 21 to 89.
  f.edit.Undo();
  EXPECT_EQ(f.D().LeftClip, 21);
  EXPECT_EQ(f.D().RightClip, 91);
  EXPECT_EQ(f.D().GetSequence(), std::string(f.D().Bases.begin() + 21, f.D().Bases.begin() + 90));
}

TEST(TraceEditTest, SearchAtTheEnds) {
  Fixture f;
  const std::string all(f.D().Bases.begin(), f.D().Bases.end());
  const std::string head = all.substr(0, 6);
  const std::string tail = all.substr(94, 6);
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(c));
    return s;
  };
  // The search ignores case: the data is upper case and the pattern lower case.
  EXPECT_TRUE(f.edit.Find(lower(head)));
  EXPECT_EQ(f.edit.SelStart(), static_cast<int>(all.find(head)));
  EXPECT_EQ(f.edit.SelLength(), 6);
  EXPECT_FALSE(f.edit.Find(""));
  EXPECT_FALSE(f.edit.Find(all + "A"));
  // On the last possible start FindNext fails; FindPrev from base 0 fails.
  f.ClickBase(94);
  // FindNext starts one base after the selection start. From 94 it would begin at 95, where six
  // letters no longer fit in 100 bases; from 93 it can still reach 94.
  EXPECT_FALSE(f.edit.FindNext(tail));
  EXPECT_EQ(f.edit.SelStart(), 94);
  f.ClickBase(93);
  EXPECT_TRUE(f.edit.FindNext(tail));
  EXPECT_EQ(f.edit.SelStart(), static_cast<int>(all.find(tail, 94)));
  f.ClickBase(0);
  EXPECT_FALSE(f.edit.FindPrev(head));
  // A match that ends right before the selection, at base 0.
  f.ClickBase(6);
  EXPECT_TRUE(f.edit.FindPrev(head));
  EXPECT_EQ(f.edit.SelStart(), static_cast<int>(all.rfind(head, 5)));
  f.ClickBase(5);
  // The head covers bases 0 to 5, so with base 5 selected it would overlap the selection and
  // doesn't count as a previous match.
  EXPECT_FALSE(f.edit.FindPrev(head));
  f.ClickBase(50);
  EXPECT_TRUE(f.edit.FindPrev(head));
  EXPECT_EQ(f.edit.SelStart(), static_cast<int>(all.rfind(head, 49)));
  f.edit.SetSelStart(-1);
  EXPECT_FALSE(f.edit.FindPrev(head));
  EXPECT_TRUE(f.edit.FindNext(head));  // no selection: from the start
}

TEST(TraceEditTest, MouseSelectionAndRubberBand) {
  Fixture f;
  const int curveY = f.edit.viewport()->height() - 20;
  // Drag over the letters from base 10 to base 14.
  QTest::mousePress(f.edit.viewport(), Qt::LeftButton, {}, QPoint(f.edit.BaseX(10), f.LetterY()));
  // One pixel past the peak of base 14 makes the end fall after that base, so it is included and
  // the drag covers 10 to 14.
  QTest::mouseMove(f.edit.viewport(), QPoint(f.edit.BaseX(14) + 1, f.LetterY()));
  QTest::mouseRelease(f.edit.viewport(), Qt::LeftButton, {}, QPoint(f.edit.BaseX(14) + 1, f.LetterY()));
  EXPECT_EQ(f.edit.SelStart(), 10);
  EXPECT_EQ(f.edit.SelLength(), 5);
  EXPECT_EQ(f.edit.GetSelectedText(), std::string(f.D().Bases.begin() + 10, f.D().Bases.begin() + 15));
  // A band entirely below the letters selects nothing.
  QTest::mousePress(f.edit.viewport(), Qt::LeftButton, {}, QPoint(100, curveY));
  QTest::mouseMove(f.edit.viewport(), QPoint(300, curveY - 10));
  QTest::mouseRelease(f.edit.viewport(), Qt::LeftButton, {}, QPoint(300, curveY - 10));
  EXPECT_EQ(f.edit.SelStart(), -1);
  // The length stays 1 without a selection; only a start of -1 tells that nothing is selected.
  EXPECT_EQ(f.edit.SelLength(), 1);
  // One that crosses the letters selects the bases between its ends.
  QTest::mousePress(f.edit.viewport(), Qt::LeftButton, {}, QPoint(200, curveY));
  QTest::mouseMove(f.edit.viewport(), QPoint(300, 2));
  QTest::mouseRelease(f.edit.viewport(), Qt::LeftButton, {}, QPoint(300, 2));
  EXPECT_EQ(f.edit.SelStart(), f.edit.BaseAtPixel(200));
  // Pixel 200 lies between peaks 195 and 205 and gives base 20; pixel 300 gives base 30, which is
  // the exclusive end, so ten bases are selected.
  EXPECT_EQ(f.edit.SelLength(), f.edit.BaseAtPixel(300) - f.edit.BaseAtPixel(200));
  // Arrow keys move and grow the selection.
  f.ClickBase(10);
  f.Key(Qt::Key_Right, Qt::ShiftModifier);
  f.Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(f.edit.SelLength(), 3);
  // A plain arrow leaves the whole selection: from 10 to 12 it goes to 13, the base after its end,
  // and shrinks to one base.
  f.Key(Qt::Key_Right);
  EXPECT_EQ(f.edit.SelStart(), 13);
  EXPECT_EQ(f.edit.SelLength(), 1);
  f.Key(Qt::Key_Left);
  EXPECT_EQ(f.edit.SelStart(), 12);
}

TEST(TraceEditTest, ReverseComplementUndoneAndTextCopied) {
  Fixture f;
  f.ClickBase(20);
  f.edit.ApplyLeftMask();
  const std::vector<char> bases = f.D().Bases;
  f.ClickBase(3);
  f.ClickBase(4, Qt::ShiftModifier);
  f.edit.ReverseComplement();
  EXPECT_TRUE(f.edit.Modified());
  // Base i moves to 99 - i, so bases 3 and 4 become 96 and 95, and the selection starts at the
  // lower one. The left mask turns into a right mask at 101 - 21 = 80.
  EXPECT_EQ(f.edit.SelStart(), 95);  // the same bases stay selected
  EXPECT_EQ(f.D().Bases[99], ComplementBase(bases[0]));
  EXPECT_EQ(f.D().RightClip, 80);
  f.edit.Undo();
  EXPECT_EQ(f.D().Bases, bases);
  EXPECT_EQ(f.edit.SelStart(), 3);
  // The single undo takes back only the reversal, so the mask on bases 0 to 20 still applies and
  // both text copies start at base 21.
  EXPECT_EQ(f.edit.CopyFASTA(), ">sim\n" + std::string(bases.begin() + 21, bases.end()));
  EXPECT_EQ(f.edit.CopyText(), std::string(bases.begin() + 21, bases.end()));
  // Copying a selection ignores the mask: bases 3 and 4 are masked and still copied.
  EXPECT_EQ(f.edit.CopySelection(), std::string(bases.begin() + 3, bases.begin() + 5));
  f.ClickBase(7);
  // A single selected base, as left by a plain click, yields no text.
  EXPECT_EQ(f.edit.CopySelection(), "");
}

}  // namespace
}  // namespace kest
