// The distance data explorer's rules on small data sets: texts, sizing, precision, search with its
// questions, selection, display and reordering.
#include <gtest/gtest.h>

#include <random>

#include "core/PascalRtl.h"
#include "data/KestStringBuilder.h"
#include "explorers/DistExplorerRules.h"
#include "seqdata/DistDataBuilder.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::BuildDistData;
using test::RecordingUI;

// Digits share one width, as in the grid's fonts; the other characters differ.
int32_t Measure(const std::string& s) {
  int32_t w = 0;
  // For example " 0.12346 " measures two blanks of 4, six digits of 7 and a point of 3, 53 in all.
  // Because digits are equally wide, the width of a number depends only on its digit count and
  // sign, which lets the sizing rule work from extreme values.
  for (char c : s) w += (c >= '0' && c <= '9') ? 7 : c == '.' ? 3 : c == ' ' ? 4 : c == '-' ? 5 : 8;
  return w;
}

// Taxon names in display order, joined by blanks, so that a test can check order and filtering
// with one string.
std::string Names(const TD_InputDistdata& d) {
  std::string s;
  for (int32_t i = 0; i < d.DispTaxaList->Count(); ++i) {
    std::string name;
    d.GetDisplayedTaxonName(i, name);
    s += (s.empty() ? "" : " ") + name;
  }
  return s;
}

// The recorded dialogs as "kind: text". Comparing the whole list also catches a dialog that should
// not have appeared.
std::vector<std::string> Dialogs() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log()) texts.push_back(s.Kind + ": " + s.Text);
  return texts;
}

// Groups are G for a3.x and D, H for Carl and none for b; a distance of -1 stands for a missing
// one. The name "a3.x" contains "3.", which is also the start of the label of row 3, and the
// search tests rely on that.
std::unique_ptr<TD_InputDistdata> FourTaxa() {
  // D has no distance to A.
  return BuildDistData({{"a3.x", "G"}, {"b", ""}, {"Carl", "H"}, {"D", "G"}},
                       {{0, 0.3, 0.1, -1}, {0.3, 0, 0.5, 0.2}, {0.1, 0.5, 0, 0.4}, {-1, 0.2, 0.4, 0}});
}

TEST(DistExplorerRules, CellAndSizingTexts) {
  struct TCase {
    double Value;
    bool Missing;
    int32_t Precision;
    std::string Cell, Sizing;
  };
  // A cell has the asked number of decimals and a trailing blank. The sizing text has one decimal
  // more and a blank on both sides, so 0.123456 at precision 4 gives "0.1235 " and " 0.12346 ". At
  // precision 0 the sizing text is the bare number, and a missing distance is n/c in both.
  const TCase cases[] = {
      {0.5, false, 0, "0 ", "0"},  // halves to even
      {1.5, false, 0, "2 ", "2"},
      {2.5, false, 0, "2 ", "2"},
      {0.123456, false, 4, "0.1235 ", " 0.12346 "},
      {12.0, false, 1, "12.0 ", " 12.00 "},
      {2.0, false, 10, "2.0000000000 ", " 2.00000000000 "},
      {-0.25, false, 2, "-0.25 ", " -0.250 "},
      {MissingDistance, true, 4, "n/c", "n/c"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(DistCellText(c.Value, c.Missing, c.Precision), c.Cell);
    EXPECT_EQ(DistSizingText(c.Value, c.Missing, c.Precision), c.Sizing);
  }
}

TEST(DistExplorerRules, RowLabelsShowGroupsInBracesOnlyWhenAsked) {
  struct TCase {
    int32_t Row;
    std::string Name, Group;
    bool Show;
    std::string Label;
  };
  // An empty group adds no braces even when groups are shown.
  const TCase cases[] = {{3, "Homo", "", true, "3. Homo"},
                         {3, "Homo", "G1", true, "3. Homo {G1}"},
                         {12, "Homo", "G1", false, "12. Homo"}};
  // One builder serves all the cases, so text left over from one label would show up in the next.
  TKestStringBuilder builder;
  for (const TCase& c : cases) EXPECT_EQ(DistRowLabel(builder, c.Row, c.Name, c.Group, c.Show), c.Label);
}

// The widest sizing text found from the extremes equals the widest over every cell.
TEST(DistExplorerRules, ColumnSizingMatchesMeasuringEveryCell) {
  // The fixed seed makes each run test the same matrices, so a failure can be repeated.
  std::mt19937 random(50);
  // The range covers negative values and one to three integer digits, the things that change a
  // number's width.
  std::uniform_real_distribution<double> value(-3.0, 120.0);
  for (int trial = 0; trial < 20; ++trial) {
    // The matrix size runs from 2 to 8 taxa.
    const int n = 2 + trial % 7;
    std::vector<std::vector<double>> rows(n, std::vector<double>(n, 0.0));
    std::vector<test::TDistTaxonSpec> taxa;
    for (int i = 0; i < n; ++i) {
      taxa.push_back({"t" + std::to_string(i)});
      for (int j = 0; j < i; ++j) {
        double v = value(random);
        if (trial % 3 == 0 && v < 0) v = std::fabs(v);  // some matrices without negatives
        // About one pair in nine is missing, so n/c also competes for the widest text.
        if (random() % 9 == 0) v = MissingDistance;
        rows[i][j] = rows[j][i] = v;
      }
    }
    auto d = BuildDistData(taxa, rows);
    for (int32_t p : {0, 1, 4, 10}) {
      int32_t widest = 0;
      // The matrix is symmetric, so the cells below the diagonal cover each pair once.
      for (int32_t r = 1; r < n; ++r)
        for (int32_t c = 0; c < r; ++c) {
          bool missing = false;
          const double v = d->GetDisplayedDistance(r, c, missing);
          widest = std::max(widest, Measure(DistSizingText(v, missing, p)));
        }
      EXPECT_EQ(WidestDistCellWidth(*d, p, Measure), widest) << trial << " " << p;
      // The column adds a fixed 6 to the widest sizing text.
      EXPECT_EQ(DistColumnWidth(*d, p, Measure), widest + 6);
    }
  }
}

TEST(DistExplorerRules, DigitWidthCountsTheIntegerDigitsOfTheLargestDistanceOverTen) {
  // The second argument of ComputeDigitWidth is the width of one digit, so the results are
  // multiples of 7. Exactly 10.0 already needs two digits and gives 14, while 9.99 still gives 7.
  const std::pair<double, int32_t> cases[] = {{0.9, 7}, {9.99, 7}, {10.0, 14}, {99.0, 14}, {123.4, 21}};
  for (const auto& [maxD, width] : cases) EXPECT_EQ(ComputeDigitWidth(maxD, 7), width) << maxD;
}

TEST(DistExplorerRules, NameColumnWidthCoversUsedTaxaOnly) {
  // bb is not in use, so its long group name must not widen the column. The widest group left is
  // "gr".
  auto d = BuildDistData({{"alpha", "gr"}, {"bb", "groupname", false}, {"c", ""}},
                         {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}});
  TVS_DistDataExplorer vs;
  // Ten units per character make the expected sums easy to read.
  const auto chars = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 10; };
  // "4. " for a grid of four rows.
  EXPECT_EQ(UpdateNameColumnWidth(*d, vs, 4, 16, false, chars), 50 + 30 + 16 + 4);
  // The text width is "alpha" (50) plus "4. " (30). The margins 16 and 4 belong only to the
  // returned column width.
  EXPECT_EQ(vs.NameColumnTextWidth, 80);
  EXPECT_EQ(vs.MaxNameLength, 5);
  EXPECT_EQ(vs.GroupColumnTextWidth, 20);
  EXPECT_EQ(vs.MaxGroupNameLength, 2);
  // Showing groups adds "gr" (20) and 30 for the three characters around it, the blank and the two
  // braces.
  EXPECT_EQ(UpdateNameColumnWidth(*d, vs, 4, 16, true, chars), 50 + 30 + 16 + 4 + 20 + 30);
}

TEST(DistExplorerRules, PrecisionStaysBetweenZeroAndTen) {
  struct TCase {
    int32_t From;
    bool Up;
    int32_t To;
  };
  const TCase cases[] = {{0, false, 0}, {0, true, 1},   {4, true, 5},
                         {4, false, 3}, {10, true, 10}, {10, false, 9}};
  // A step beyond either end leaves the precision as it is. The Can functions below turn false at
  // the same ends, 0 and 10.
  for (const TCase& c : cases) EXPECT_EQ(SteppedDistPrecision(c.From, c.Up), c.To) << c.From << c.Up;
  EXPECT_FALSE(CanDecreaseDistPrecision(0));
  EXPECT_TRUE(CanDecreaseDistPrecision(1));
  EXPECT_FALSE(CanIncreaseDistPrecision(10));
  EXPECT_TRUE(CanIncreaseDistPrecision(9));
}

TEST(DistExplorerRules, OverallAverageTextUsesThePrecisionAndNcWithoutPairs) {
  EXPECT_EQ(OverallAverageText(0.43089637142857146, 4), "The overall average is 0.4309");
  EXPECT_EQ(OverallAverageText(0.43089637142857146, 1), "The overall average is 0.4");
  EXPECT_EQ(OverallAverageText(MissingDistance, 4), "The overall average is n/c");
  // The only pair has no distance, so there is nothing to average and the result has to print as
  // n/c.
  auto d = BuildDistData({{"a"}, {"b"}}, {{0, -1}, {-1, 0}});
  EXPECT_EQ(OverallAverageText(d->AverageDistance(), 3), "The overall average is n/c");
}

TEST(DistExplorerRules, FindTaxonRowMatchesWholeLabels) {
  auto d = FourTaxa();
  struct TCase {
    std::string Query;
    bool Groups;
    int32_t Start;
    bool Forward;
    int32_t Found;
  };
  // The query may match anywhere in the label, number and braces included, and case is ignored.
  // Results are zero-based while labels count from 1: "3." from row 1 finds index 2, whose label
  // is "3. Carl". The start row itself is searched, as "{g}" backwards from 3 shows, and a start
  // outside 0 to 3 gives -1 instead of being moved into range.
  const TCase cases[] = {
      {"3.", false, 0, true, 0},                               // the name "a3.x"
      {"3.", false, 1, true, 2},                               // the row labelled 3
      {"CARL", false, 0, true, 2},                             // case ignored
      {"{", true, 0, true, 0},                                 // only taxa with groups
      {"{", true, 1, true, 2},     {"{", false, 0, true, -1},  // nothing while group names are hidden
      {"{g}", true, 3, false, 3},  {"b", false, 4, true, -1},  // start outside
      {"b", false, -1, false, -1}, {"a3", false, 3, false, 0},
  };
  for (const TCase& c : cases) {
    const auto label = [&](int32_t i) { return DistRowLabel(*d, i + 1, c.Groups); };
    EXPECT_EQ(FindTaxonRow(4, label, c.Query, c.Start, c.Forward), c.Found)
        << c.Query << " " << c.Start << " " << c.Forward;
  }
}

TEST(DistExplorerRules, SearchAsksBeforeWrappingAndReportsMisses) {
  auto d = FourTaxa();
  const auto label = [&](int32_t i) { return DistRowLabel(*d, i + 1, false); };
  const std::string top = "dialog: Query \"a3\" not found. Do you want to go to the top and search again?";
  const std::string bottom =
      "dialog: Query \"D\" not found. Do you want to go to the bottom and search again?";
  struct TCase {
    std::string Query;
    int32_t Start;
    bool Forward;
    std::vector<int> Answers;
    int32_t Found;
    std::vector<std::string> Shown;
  };
  // The question appears only when rows were left out. "a3" from row 2 misses in rows 2 and 3, and
  // after a yes it is found at row 0. "qq" from row 0 has already seen all rows, so only the
  // message follows. "zz" gets the question first and the message after the second miss.
  // Backwards, the question names the bottom instead of the top.
  const std::vector<TCase> cases = {
      {"a3", 2, true, {mrYes}, 0, {top}},
      {"a3", 2, true, {mrNo}, -1, {top}},
      {"qq", 0, true, {}, -1, {"message: Query \"qq\" not found."}},
      {"zz",
       1,
       true,
       {mrYes},
       -1,
       {"dialog: Query \"zz\" not found. Do you want to go to the top and search again?",
        "message: Query \"zz\" not found."}},
      {"D", 2, false, {mrYes}, 3, {bottom}},
      {"D", 2, false, {mrNo}, -1, {bottom}},
  };
  for (const TCase& c : cases) {
    // The log has to start empty for each case, and the answers must be queued before the search,
    // which asks its question while it runs.
    RecordingUI().Clear();
    for (int a : c.Answers) RecordingUI().QueueAnswer(a);
    EXPECT_EQ(SearchTaxa(4, label, c.Query, c.Start, c.Forward), c.Found) << c.Query << c.Start;
    EXPECT_EQ(Dialogs(), c.Shown) << c.Query << c.Start;
  }
}

TEST(DistExplorerRules, FindNextAndPreviousStartBesideTheFocusedRow) {
  // Four taxa: grid rows 0 (numbers) to 4.
  const std::pair<int32_t, int32_t> next[] = {{0, 0}, {1, 1}, {3, 3}, {4, -1}};
  for (const auto& [row, start] : next) EXPECT_EQ(FindNextStart(row, 4), start) << row;
  // The taxon before grid row r has index r - 2, so row 4 starts at 2 and row 1 gives -1. From the
  // number row the search starts at the last taxon, 3. A start of -1 makes FindTaxonRow find
  // nothing.
  const std::pair<int32_t, int32_t> previous[] = {{0, 3}, {1, -1}, {2, 0}, {4, 2}};
  for (const auto& [row, start] : previous) EXPECT_EQ(FindPreviousStart(row, 4), start) << row;
}

TEST(DistExplorerRules, AtLeastTwoTaxaStaySelected) {
  auto d = BuildDistData({{"a"}, {"b"}, {"c", "", false}}, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}});
  RecordingUI().Clear();
  // Only a and b are in use, so dropping a would leave one. The refusal must leave both the flag
  // and IsDirty untouched.
  EXPECT_FALSE(ToggleDistTaxonUse(*d, 0));
  EXPECT_TRUE(d->OtuInfos->GetInfo(0)->IsUsed);
  EXPECT_FALSE(d->OtuInfos->IsDirty);
  EXPECT_EQ(RecordingUI().LastText(), "Sorry, at least two taxa must be selected at all times.");
  EXPECT_TRUE(ToggleDistTaxonUse(*d, 2));  // selecting a third is fine
  EXPECT_TRUE(d->OtuInfos->IsDirty);
  EXPECT_TRUE(ToggleDistTaxonUse(*d, 0));  // now one of three may go
  EXPECT_FALSE(d->OtuInfos->GetInfo(0)->IsUsed);
  // An index past the last taxon is refused as well, without a change.
  EXPECT_FALSE(ToggleDistTaxonUse(*d, 7));
}

TEST(DistExplorerRules, ShowOnlySelectedFollowsTheUsedTaxaAndLosesAHiddenFind) {
  test::TScopedDistExplorerState vs;
  auto d = BuildDistData({{"a"}, {"b", "", false}, {"c"}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  ASSERT_EQ(Names(*d), "a b c");
  // The id is taken while b is still displayed. It belongs to the taxon and not to its position,
  // so it can be looked up after the list has changed.
  const int32_t found = DisplayedTaxonId(*d, 1);
  SetShowOnlySelected(*d, vs.State, true);
  EXPECT_EQ(Names(*d), "a c");
  EXPECT_EQ(vs.State.NoOfSelTaxa, 2);
  EXPECT_EQ(DisplayIndexOfTaxon(*d, found), -1);
  d->OtuInfos->GetInfo(1)->IsUsed = true;
  // Changing IsUsed alone updates neither the displayed list nor NoOfSelTaxa; the refresh brings
  // both in line.
  RefreshDistSelection(*d, vs.State);
  EXPECT_EQ(Names(*d), "a b c");
  EXPECT_EQ(vs.State.NoOfSelTaxa, 3);
  SetShowOnlySelected(*d, vs.State, false);
  // With the filter off, deselecting a taxon lowers the count to 2 but hides nobody.
  d->OtuInfos->GetInfo(0)->IsUsed = false;
  RefreshDistSelection(*d, vs.State);
  EXPECT_EQ(Names(*d), "a b c");
  EXPECT_EQ(vs.State.NoOfSelTaxa, 2);
}

TEST(DistExplorerRules, SortsReorderTheTaxonRecords) {
  struct TCase {
    TDistTaxaOrder Order;
    std::string Names;
  };
  // D's distance to a3.x is missing, so it sorts before a3.x itself.
  const TCase cases[] = {{dtoName, "a3.x b Carl D"},
                         {dtoGroup, "a3.x D Carl b"},
                         {dtoDistanceToFirst, "D a3.x Carl b"},
                         {dtoInput, "a3.x b Carl D"}};
  for (const TCase& c : cases) {
    auto d = FourTaxa();
    // The records are shuffled first, so that dtoInput too has something to restore.
    d->OtuInfos->Move(3, 1);  // a3.x D b Carl
    SortDistTaxa(*d, c.Order);
    EXPECT_EQ(Names(*d), c.Names) << c.Order;
  }
  // "First" means the taxon at the top when the sort starts, not the first of the input; after the
  // move that is b.
  auto d = FourTaxa();
  d->OtuInfos->Move(0, 3);  // b Carl D a3.x: b is first, Carl (0.5) after D (0.2), a3.x (0.3)
  SortDistTaxa(*d, dtoDistanceToFirst);
  EXPECT_EQ(Names(*d), "b D a3.x Carl");
}

TEST(DistExplorerRules, RowMovesTakeGridRowsAndIgnoreRowZero) {
  struct TCase {
    int32_t From, To;
    bool Moved;
    std::string Names;
  };
  // Rows count from 1 here, since row 0 holds the column numbers. Moving 4 to 1 brings D to the
  // front and shifts the others down. A move onto itself, to or from row 0, or past the last taxon
  // returns false and keeps the order.
  const TCase cases[] = {{0, 2, false, "a3.x b Carl D"}, {2, 0, false, "a3.x b Carl D"},
                         {2, 2, false, "a3.x b Carl D"}, {4, 1, true, "D a3.x b Carl"},
                         {1, 4, true, "b Carl D a3.x"},  {2, 5, false, "a3.x b Carl D"}};
  for (const TCase& c : cases) {
    auto d = FourTaxa();
    EXPECT_EQ(MoveDistTaxonRow(*d, c.From, c.To), c.Moved) << c.From << c.To;
    EXPECT_EQ(Names(*d), c.Names) << c.From << c.To;
  }
}

TEST(DistExplorerRules, SessionNamesEndInLowerCaseKdsx) {
  // The comparison of the extension is case-sensitive, so ".KDSX" gets a second ending. A
  // different extension is kept and extended, not replaced.
  const std::pair<std::string, std::string> cases[] = {{"/d/a.kdsx", "/d/a.kdsx"},
                                                       {"/d/a.KDSX", "/d/a.KDSX.kdsx"},
                                                       {"/d/a", "/d/a.kdsx"},
                                                       {"/d/a.kst", "/d/a.kst.kdsx"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(DistSessionFileName(in), out);
}

TEST(DistExplorerRules, CheckImagesDoubleFromOneAndAHalfTimesTheDesignResolution) {
  const struct {
    double Screen, Design;
    int Size;
  } cases[] = {{96, 96, 16},  {72, 96, 16},          {120, 96, 16}, {143.9, 96, 16}, {144, 96, 32},
               {192, 96, 32}, {144 - 1e-13, 96, 32}, {96, 64, 32},  {95.9, 64, 16},  {0, 96, 16}};
  for (const auto& c : cases) EXPECT_EQ(DistCheckImageSize(c.Screen, c.Design), c.Size) << c.Screen;
}

// What the view state reads and clicks on an explorer.
class TFakeExplorer : public IDistExplorerControls {
 public:
  bool ShowOnlySelectedChecked() const override { return OnlySelected; }
  bool ShowGroupNamesChecked() const override { return Groups; }
  // A click flips the mark, as on a check box, so one click too many would leave the wrong state.
  // The counter lets a test see clicks that the final state would hide.
  void ClickShowOnlySelected() override {
    OnlySelected = !OnlySelected;
    ++Clicks;
  }
  void ClickShowGroupNames() override {
    Groups = !Groups;
    ++Clicks;
  }
  TVS_Font DrawingFont() const override { return Font; }
  void SetDrawingFont(const TVS_Font& f) override { Font = f; }
  bool OnlySelected = false, Groups = false;
  int Clicks = 0;
  TVS_Font Font;
};

TEST(DistExplorerViewState, CapturesAndAppliesTheExplorersMarksAndFont) {
  auto d = BuildDistData({{"a"}, {"b", "", false}, {"c"}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  // The view state is not handed the data set; its count of selected taxa comes from this global
  // one. The pointer does not own d, so it is cleared at the end of the test before d goes away.
  SetD_InputDistData(d.get());
  TVS_DistDataExplorer fresh;
  // Until something is captured or applied, -1 marks precision and selection count as not set.
  EXPECT_EQ(fresh.Precision, -1);
  EXPECT_EQ(fresh.NoOfSelTaxa, -1);
  TFakeExplorer explorer;
  explorer.Groups = true;
  explorer.Font.Name = "Mono";
  fresh.CaptureFromExplorer(explorer);
  EXPECT_TRUE(fresh.DispGroupNames);
  EXPECT_FALSE(fresh.ShowOnlySelected);
  EXPECT_EQ(fresh.GridFont.Name, "Mono");
  EXPECT_EQ(fresh.NoOfSelTaxa, 2);

  TVS_DistDataExplorer restored;
  restored.DispGroupNames = true;
  restored.ShowOnlySelected = false;
  restored.GridFont.Name = "Serif";
  TFakeExplorer other;
  restored.ApplyToExplorer(other);
  EXPECT_TRUE(other.Groups);
  EXPECT_FALSE(other.OnlySelected);
  // Only marks that differ are clicked: the group names go from off to on with one click, and
  // show-only-selected already matches.
  EXPECT_EQ(other.Clicks, 1);
  EXPECT_EQ(other.Font.Name, "Serif");
  EXPECT_EQ(restored.NoOfSelTaxa, 2);
  SetD_InputDistData(nullptr);
}

TEST(DistExplorerViewState, GroupsDialogOrderGrowsWithZeros) {
  TVS_DistDataExplorer vs;
  // Setting index 5 in an empty list grows it to 6 entries, with zeros at 0 to 4. Setting index 2
  // afterwards falls inside the list and leaves its length alone.
  vs.SetTaxaGpsDlgOrder(5, 3);
  ASSERT_EQ(vs.TaxaGpsDlgOrder.Count(), 6);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(vs.TaxaGpsDlgOrder.GetValue(i), 0);
  EXPECT_EQ(vs.TaxaGpsDlgOrder.GetValue(5), 3);
  vs.SetTaxaGpsDlgOrder(2, 7);
  EXPECT_EQ(vs.TaxaGpsDlgOrder.Count(), 6);
  EXPECT_EQ(vs.TaxaGpsDlgOrder.GetValue(2), 7);
}

}  // namespace
}  // namespace kest
