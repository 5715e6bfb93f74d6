// The alignment grid's cells read back from a rendered picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "alignment/ui/AlignGrid.h"
#include "core/ResidueColors.h"
#include "core/ui/DrawingStylesQt.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Each test loads rows, sets the grid's public switches, takes a picture with Render() and reads
// single pixels of it. Sites and sequence rows both count from 1 here, since grid row 0 is the
// header; column 0 holds the names.
class AlignGridPaint : public ::testing::Test {
 public:
  void SetUp() override {
    RecordingUI().Clear();
    Grid = std::make_unique<TAlignGrid>();
    Grid->Columns.Add("Name");
    Grid->SetFixedCols(1);
    Grid->SetHeaderLock(std::make_shared<std::mutex>());
    Grid->resize(420, 200);
    Grid->show();
    // A fatal failure in SetUp keeps the test body from running, so no test reads pixels of a grid
    // that was never exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Grid.get()));
  }
  void Load(const VS& rows) {
    TSequenceList list;
    list.IsDNA = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = "seq" + std::to_string(i + 1);
      s->SetSeqData(rows[i]);
      list.Add(std::move(s));
    }
    Grid->AssignSequences(list);
    // The wait and the turn of the event loop let the header marks settle before a picture is
    // taken.
    Grid->WaitForHeader();
    QApplication::processEvents();
    // The cursor's column has frame lines of its own; it stays out of the cells read.
    Grid->SetCol(Grid->SiteToCol(Grid->MaxSeqLength()));
    // SetCol leaves the selection as it is, so it is collapsed here; cells left in a selected
    // block would be painted in the selection's colours instead of their own.
    Grid->CollapseSelection();
  }
  // Grabbing the viewport paints it afresh on each call, so a switch changed just before shows up.
  // The picture has the same origin as CellRect, which makes cell rectangles usable as pixel
  // coordinates.
  QImage Render() { return Grid->viewport()->grab().toImage(); }
  QRect Cell(int32_t site, int32_t row) const { return Grid->CellRect(Grid->SiteToCol(site), row); }
  // The cell's background, read off its top-left corner inside.
  QColor Background(const QImage& img, int32_t site, int32_t row) const {
    const QRect r = Cell(site, row);
    return img.pixelColor(r.left() + 1, r.top() + 1);
  }
  // Pixels of the rectangle with colour c.
  static int Count(const QImage& img, const QRect& r, const QColor& c) {
    // QRect's right() and bottom() are the last pixels inside, so both loops include them and a
    // rectangle filled with c counts width times height.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, y) == c;
    return n;
  }
  // Text in colour ink: some pixel of the cell lies much nearer ink than the background does (glyph
  // edges are blended), and nearer ink than black, so black text does not pass for coloured text.
  bool HasInk(const QImage& img, int32_t site, int32_t row, const QColor& ink) const {
    // Blue ink on white: the background lies 255 + 255 + 0 = 510 from the ink, so a pixel has to
    // come nearer than 306, which is 60 percent of that. For black ink the comparison with black
    // is dropped, as no pixel could be nearer to black than to itself. Ink equal to the background
    // gives a distance of 0 and is never found.
    const QRect r = Cell(site, row);
    auto dist = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const int far = dist(Background(img, site, row), ink);
    // Two pixels are left out on every side, so that lines along the cell's border are not taken
    // for text.
    for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
      for (int x = r.left() + 2; x < r.right() - 1; ++x)
        if (const QColor p = img.pixelColor(x, y);
            dist(p, ink) * 10 < far * 6 && (ink == QColor(Qt::black) || dist(p, ink) < dist(p, Qt::black)))
          return true;
    return false;
  }
  std::unique_ptr<TAlignGrid> Grid;
};

const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);

TEST_F(AlignGridPaint, ResidueBackgroundsFollowColourAndInversion) {
  // Site 1 is conserved, site 4 is not.
  Load({"ACGTACGT", "ACGAACGT"});
  const QColor c = ToQColor(NucleotideColor('C'));
  const QColor t = ToQColor(NucleotideColor('T'));
  const QColor a = ToQColor(NucleotideColor('A'));
  // Were the colour of C white, the coloured cases and the plain ones below could not be told
  // apart.
  ASSERT_NE(c, kWhite);
  struct TCase {
    bool ShowColor, ShowBG, Conserved;
    int32_t Site;
    QColor Expected;
  };
  // The background is filled when exactly one of these holds: ShowBG is on, or Conserved is on and
  // the site is conserved. A filled cell takes the residue's colour with ShowColor and black
  // without it; an unfilled one is white. With ShowColor, ShowBG and Conserved all on, conserved
  // site 1 turns white while site 4, a T in row 1, keeps the colour of T.
  const std::vector<TCase> cases = {
      {true, true, false, 2, c},        {true, false, false, 2, kWhite}, {false, true, false, 2, kBlack},
      {false, false, false, 2, kWhite}, {true, false, true, 1, a},       {true, false, true, 4, kWhite},
      {true, true, true, 1, kWhite},    {true, true, true, 4, t},        {false, false, true, 1, kBlack},
      {false, true, true, 1, kWhite},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "ShowColor " << k.ShowColor << " ShowBGColor " << k.ShowBG
                                    << " conserved " << k.Conserved << " site " << k.Site);
    Grid->ShowColor = k.ShowColor;
    Grid->ShowBGColor = k.ShowBG;
    Grid->HighlightConserved = k.Conserved;
    Grid->Invalidate();
    EXPECT_EQ(Background(Render(), k.Site, 1), k.Expected);
  }
  // Text on white takes the residue's own font colour; white on black without colours.
  Grid->HighlightConserved = false;
  Grid->ShowColor = true;
  Grid->ShowBGColor = false;
  EXPECT_TRUE(HasInk(Render(), 2, 1, ToQColor(NucleotideTextColor('C'))));
  Grid->ShowColor = false;
  Grid->ShowBGColor = true;
  EXPECT_TRUE(HasInk(Render(), 2, 1, kWhite));
  // ShowBGColor is still on from the step before, so the saved picture has coloured backgrounds.
  Grid->ShowColor = true;
  SaveScreenshot(Grid.get(), "align_grid_colours");
}

TEST_F(AlignGridPaint, SelectedCellsAndRows) {
  Load({"ACGTACGT", "ACGAACGT", "ACGAACGT"});
  // With residue backgrounds switched on, the selection's yellow has to win over them.
  Grid->ShowBGColor = true;
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell(2, 1).center());
  // The plain click sets one corner and the shifted click the opposite one, which selects sites 2
  // to 3 in rows 1 to 2.
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(3, 2).center());
  QImage img = Render();
  const QColor yellow(243, 244, 181);
  EXPECT_EQ(Background(img, 2, 1), yellow);
  EXPECT_EQ(Background(img, 3, 2), yellow);
  EXPECT_TRUE(HasInk(img, 3, 2, QColor(Qt::blue)));
  // Site 4 of row 1 lies just right of the block and site 2 of row 3 just below it, so these two
  // checks show where the selection ends.
  EXPECT_NE(Background(img, 4, 1), yellow);
  EXPECT_NE(Background(img, 2, 3), yellow);
  SaveScreenshot(Grid.get(), "align_grid_selected_block");

  // A whole row: its name cell takes the selected colour.
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->CellRect(0, 2).center());
  img = Render();
  const QRect name = Grid->CellRect(0, 2);
  EXPECT_EQ(img.pixelColor(name.left() + 1, name.top() + 1), Grid->palette().color(QPalette::Highlight));
  // Row 1 was part of the earlier block; its name cell has the plain button colour because the
  // click on row 2 replaced that selection.
  const QRect other = Grid->CellRect(0, 1);
  EXPECT_EQ(img.pixelColor(other.left() + 1, other.top() + 1), Grid->palette().color(QPalette::Button));
}

TEST_F(AlignGridPaint, GreyGapsPastAShortRowOnlyWithForceAlignment) {
  // The second row ends at site 2 while the first has six sites, so sites 4 and 5 of row 2 lie
  // past its end.
  Load({"ACGTAC", "AC"});
  const QColor grey(160, 160, 164);
  Grid->ForceAlignment = false;
  QImage img = Render();
  const QRect past = Cell(4, 2);
  // Every pixel has to be white, which rules out a gap sign as well as a coloured background.
  EXPECT_EQ(Count(img, past, kWhite), past.width() * past.height());
  Grid->ForceAlignment = true;
  img = Render();
  EXPECT_EQ(Background(img, 4, 2), kWhite);
  // Grey lies 95 + 95 + 91 = 281 from white, so some pixel has to come within 168 of the grey and
  // also be nearer to it than to black.
  EXPECT_TRUE(HasInk(img, 4, 2, grey));
  // Selected, the gap is white on grey.
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell(4, 1).center());
  QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(5, 2).center());
  img = Render();
  EXPECT_EQ(Background(img, 4, 2), grey);
  EXPECT_TRUE(HasInk(img, 4, 2, kWhite));
  SaveScreenshot(Grid.get(), "align_grid_forced_gaps");
}

TEST_F(AlignGridPaint, SortTrianglePointsTheSortWay) {
  Load({"AAAA", "CCCC"});
  const QRect h = Grid->CellRect(0, 0);
  // R and B lie one pixel past the header cell, unlike QRect's right() and bottom(); the offsets
  // below are counted from there.
  const int R = h.left() + h.width(), T = h.top(), B = h.top() + h.height();
  // Row T + 7 has to lie above row B - 7. At a height of 14 the two would be the same row and the
  // widths compared below would be equal.
  ASSERT_GT(B - T, 14);
  const QColor face = Grid->palette().color(QPalette::Button);
  // Marked pixels along a row of the triangle's band.
  auto marked = [&](const QImage& img, int y) {
    int n = 0;
    // Nine columns are looked at, from R - 14 to R - 6, with R - 10 in the middle.
    for (int x = R - 14; x <= R - 6; ++x) n += img.pixelColor(x, y) != face;
    return n;
  };
  QImage img = Render();
  EXPECT_EQ(marked(img, T + 7), 0);
  EXPECT_EQ(marked(img, B - 7), 0);
  Grid->SortByName(1);
  img = Render();
  // A triangle pointing up is wide at its base, so the lower row needs at least four more marked
  // pixels than the upper one. After SortByName(2) the same test is made the other way round.
  EXPECT_GT(marked(img, B - 7), marked(img, T + 7) + 3);
  // On the middle column, one row further in than the base row, the triangle's inside is white.
  EXPECT_EQ(img.pixelColor(R - 10, B - 8), kWhite);
  SaveScreenshot(Grid.get(), "align_grid_sorted_up");
  Grid->SortByName(2);
  img = Render();
  EXPECT_GT(marked(img, T + 7), marked(img, B - 7) + 3);
  EXPECT_EQ(img.pixelColor(R - 10, T + 8), kWhite);
}

// The search-hit colours are the grid's PaintLimitA (background) and PaintLimitB (ink): yellow on red by
// default, and what the alignment editor gives its translation page, fuchsia and white.
TEST_F(AlignGridPaint, SearchHitsInTheSelectionTakeTheSearchColours) {
  // GTC occurs once, at sites 3 to 5 of row 1.
  Load({"AAGTCAAA", "CCCCCCCC"});
  Grid->SetCol(Grid->SiteToCol(1));
  Grid->SetRow(1);
  Grid->CollapseSelection();
  Grid->SetSearchMotif("GTC");
  ASSERT_TRUE(Grid->FindMotif());
  ASSERT_EQ(Grid->Selection(), (TGridRect{Grid->SiteToCol(3), 1, Grid->SiteToCol(5), 1}));
  // The cursor leaves the match but the selection is not collapsed: the last case still expects
  // sites 3 and 4 in the selection's yellow.
  Grid->SetCol(Grid->SiteToCol(7));
  const QColor yellow(243, 244, 181);
  struct TCase {
    // Both limits hold red in the lowest byte and blue in the highest: 0x800000 is expected as
    // QColor(0, 0, 128), and 255 is red.
    int32_t LimitA, LimitB;  // 0: the grid's own
    bool Highlight;
    QColor Background, Ink;
  };
  for (const TCase& k : {TCase{0, 0, true, QColor(255, 255, 0), QColor(Qt::red)},
                         TCase{0xFF00FF, 0xFFFFFF, true, QColor(255, 0, 255), QColor(Qt::white)},
                         TCase{0x00FF00, 0x800000, true, QColor(0, 255, 0), QColor(0, 0, 128)},
                         TCase{0, 0, false, yellow, Qt::blue}}) {
    SCOPED_TRACE(testing::Message() << "HighlightSearchBox " << k.Highlight << " limits " << k.LimitA << " "
                                    << k.LimitB);
    if (k.LimitA) {
      Grid->PaintLimitA = k.LimitA;
      Grid->PaintLimitB = k.LimitB;
    }
    Grid->HighlightSearchBox = k.Highlight;
    const QImage img = Render();
    for (int32_t site : {3, 4}) {
      EXPECT_EQ(Background(img, site, 1), k.Background) << "site " << site;
      EXPECT_TRUE(HasInk(img, site, 1, k.Ink)) << "site " << site;
    }
    // Outside the match the cell keeps its own colour.
    EXPECT_EQ(Background(img, 2, 1), kWhite);
    // 65535 is 0x00FFFF, yellow, and 255 is red. Putting them back lets a case with zero limits,
    // and the picture saved after the loop, use the defaults.
    Grid->PaintLimitA = 65535;
    Grid->PaintLimitB = 255;
  }
  Grid->HighlightSearchBox = true;
  SaveScreenshot(Grid.get(), "align_grid_search_hit");
}

TEST_F(AlignGridPaint, LabelsFollowTheNamesOnlyWhenShown) {
  Load({"ACGT", "ACGT"});
  // Only the first sequence is given a label; the second serves as the row without one.
  Grid->SequenceAt(0)->SeqId = "AB123456";
  // The widened name column leaves room for a label to the right of the name.
  Grid->SetColWidths(0, 220);
  const QRect name = Grid->CellRect(0, 1), other = Grid->CellRect(0, 2);
  const QColor face = Grid->palette().color(QPalette::Button);
  // The name is drawn with its row number, as "1. seq1", so the measured text includes the number;
  // two pixels are allowed on each side.
  const int nameEnd = name.left() + 2 + Grid->fontMetrics().horizontalAdvance(QStringLiteral("1. seq1")) + 2;
  // Text pixels right of the name itself, within the cell.
  auto beyondName = [&](const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top() + 1; y < r.bottom() - 1; ++y)
      for (int x = nameEnd; x < r.right() - 1; ++x) n += img.pixelColor(x, y) != face;
    return n;
  };
  // The label is already set at this point, so a count of 0 shows that ShowLabels alone decides
  // whether it is drawn.
  EXPECT_EQ(beyondName(Render(), name), 0);
  Grid->ShowLabels = true;
  QImage img = Render();
  EXPECT_GT(beyondName(img, name), 10);
  // A row without a label shows its name alone.
  EXPECT_EQ(beyondName(img, other), 0);
  SaveScreenshot(Grid.get(), "align_grid_labels");
}

TEST_F(AlignGridPaint, MissingHeaderMarksAreComputedForTheShownSites) {
  Load({"ACGTACGTAC", "ACGTACCTAC", "ACGAACGTAC"});
  const std::string full = Grid->HeaderString;
  // Ten sites give eleven characters. The rows differ only at sites 4 and 7, so there are
  // conserved sites for the '*' marks.
  ASSERT_EQ(full.size(), 11u);
  ASSERT_NE(full.find('*'), std::string::npos);
  // The string is cut shorter than the sites on show, so that painting meets sites without a mark.
  Grid->HeaderString = "**";
  // The picture itself is not used: painting is what makes the grid compute the missing marks, as
  // nothing else asks for them here.
  Render();
  Grid->WaitForHeader();
  QApplication::processEvents();
  EXPECT_EQ(Grid->HeaderString, full);
}

}  // namespace
}  // namespace kest::test
