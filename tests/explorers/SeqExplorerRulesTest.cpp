// The sequence explorer's window-free rules: column model, view-state highlight flags, grid geometry,
// codons of sites, the strip and the status texts.
#include <gtest/gtest.h>

#include "core/KestConsts.h"
#include "core/KestErrors.h"
#include "core/LongintList.h"
#include "data/SeqGridColumns.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/SeqExplorerRules.h"

namespace kest {
namespace {

TLongintList List(std::initializer_list<int32_t> values) {
  TLongintList l;
  for (int32_t v : values) l.Add(v);
  return l;
}

TEST(SeqGridColumns, ListMembershipVisibilityAndNotices) {
  int notices = 0;
  TColList list([&] { ++notices; });
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.VisibleCount(), 0);
  EXPECT_EQ(list.GetVisibleItem(0), nullptr);
  try {
    list.GetItems(0);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Accessing a col that does not exist!");
  }
  TCol* name = list.Add("Name");
  TCol* group = list.Add("Group");
  EXPECT_EQ(name->DefaultWidth, 80);
  EXPECT_EQ(name->Owner, &list);
  EXPECT_EQ(notices, 2);
  name->SetVisible(false);
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(list.VisibleCount(), 1);
  EXPECT_EQ(list.GetVisibleItem(0), group);
  EXPECT_EQ(list.VisibleIndexOf(name), -1);
  EXPECT_EQ(list.VisibleIndexOf(group), 0);
  EXPECT_THROW(list.GetItems(2), EKestError);
  EXPECT_THROW(list.GetItems(-1), EKestError);
  // A column added hidden: one notice, counted among the columns but not the visible ones.
  TCol* hidden = list.Add("Hidden", false);
  EXPECT_EQ(notices, 4);
  EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(hidden->DefaultWidth, 80);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.VisibleCount(), 1);
  EXPECT_EQ(list.VisibleIndexOf(hidden), -1);
  EXPECT_TRUE(list.Add("Shown", true)->Visible());
  EXPECT_EQ(list.VisibleCount(), 2);
}

TEST(SeqGridColumns, AssignCopiesDeeplyAndAnEmptySourceChangesNothing) {
  TColList source;
  source.Add("Name")->SortState = 2;
  source.Add("Group")->SetVisible(false);
  TColList copy;
  copy.Add("Other");
  TColList empty;
  copy.Assign(empty);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItems(0)->Caption, "Other");
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetItems(0)->SortState, 2);
  EXPECT_FALSE(copy.GetItems(1)->Visible());
  EXPECT_EQ(copy.GetItems(0)->Owner, &copy);
  copy.GetItems(0)->Caption = "Changed";
  EXPECT_EQ(source.GetItems(0)->Caption, "Name");
}

TEST(SeqGridColumns, HeaderClicksCycleOneTwoOne) {
  TCol c;
  std::vector<int32_t> states;
  for (int i = 0; i < 4; ++i) {
    c.CycleSortState();
    states.push_back(c.SortState);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 1, 2}));
}

TEST(SeqViewState, FreshStateAndExclusiveHighlightSetters) {
  TVS_SeqDataExplorer v;
  EXPECT_TRUE(v.DispTaxaNames);
  EXPECT_EQ(v.CurAttrIndex, 0);
  EXPECT_EQ(v.HighlightColor, 0x00FFFFu);
  EXPECT_EQ(v.FirstSelectedRow, -1);
  EXPECT_EQ(v.LastSelectedRow, -1);
  EXPECT_EQ(v.CurrentSite, -1);
  EXPECT_EQ(v.StatusTexts.Count(), 11);
  const TSeqHighlightSender kinds[] = {hsConserved, hsVariable, hsParsimInfo, hsSingleton,
                                       hsZeroFold,  hsTwoFold,  hsFourFold,   hsCoverage};
  for (TSeqHighlightSender k : kinds) {
    SCOPED_TRACE(k);
    TVS_SeqDataExplorer s;
    s.SetHighlightLabelledSites(true);
    for (TSeqHighlightSender other : kinds) s.SetHighlightFlag(other, true);
    s.SetHighlightFlag(k, true);
    for (TSeqHighlightSender other : kinds)
      EXPECT_EQ(s.HighlightFlag(other), other == k || (k == hsCoverage && other == hsCpG)) << other;
    EXPECT_TRUE(s.HighlightLabelledSites);
    s.Restoring = true;
    s.SetHighlightFlag(k, false);
    s.SetHighlightLabelledSites(false);
    EXPECT_TRUE(s.HighlightFlag(k));
    EXPECT_TRUE(s.HighlightLabelledSites);
    s.Restoring = false;
    s.SetHighlightFlag(k, false);
    EXPECT_FALSE(s.HighlightFlag(k));
  }
}

TEST(SeqViewState, TaxaOrderStatsOutputAndStatusNotices) {
  TVS_SeqDataExplorer v;
  EXPECT_EQ(v.GetTaxaGpsDlgOrder(7), 7);
  v.SetTaxaGpsDlgOrder(5, 2);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(v.GetTaxaGpsDlgOrder(i), 0) << i;
  EXPECT_EQ(v.GetTaxaGpsDlgOrder(5), 2);
  EXPECT_EQ(v.GetTaxaGpsDlgOrder(6), 6);
  struct {
    bool TVS_SeqDataExplorer::*Flag;
    bool Spreadsheet;
  } outputs[] = {{&TVS_SeqDataExplorer::StatDispInText, false},
                 {&TVS_SeqDataExplorer::StatDispInCsv, true},
                 {&TVS_SeqDataExplorer::StatDispInXl, true},
                 {&TVS_SeqDataExplorer::StatDispInXls, true},
                 {&TVS_SeqDataExplorer::StatDispInOds, true}};
  for (const auto& o : outputs) {
    TVS_SeqDataExplorer s;
    EXPECT_TRUE(s.StatDispInXls);  // the start choice
    s.StatDispInXls = false;
    s.*o.Flag = true;
    EXPECT_EQ(s.IsSpreadsheetStatsOutput(), o.Spreadsheet);
  }
  int notices = 0;
  v.OnStatusTextsChanged = [&] { ++notices; };
  v.SetStatusText(1, "Highlighted: None");
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(v.StatusText(1), "Highlighted: None");
  EXPECT_EQ(v.StatusText(40), "");
}

TEST(SeqExplorerRules, ClampingVisibilityAndScrollBars) {
  TSeqGridMetrics m;
  m.ColCount = 102;
  m.RowCount = 11;
  m.FixedCols = 2;
  m.LeftCol = 10;
  m.VisibleCols = 20;
  m.TopRow = 3;
  m.VisibleRows = 5;
  const struct {
    int32_t In, Col, Row;
  } clamps[] = {{-5, 2, 1}, {0, 2, 1}, {2, 2, 2}, {50, 50, 10}, {102, 101, 10}, {11, 11, 10}};
  for (const auto& c : clamps) {
    EXPECT_EQ(ClampGridCol(m, c.In), c.Col) << c.In;
    EXPECT_EQ(ClampGridRow(m, c.In), c.Row) << c.In;
  }
  EXPECT_FALSE(IsColVisible(m, 9));
  EXPECT_TRUE(IsColVisible(m, 10));
  EXPECT_TRUE(IsColVisible(m, 30));
  EXPECT_FALSE(IsColVisible(m, 31));
  EXPECT_TRUE(IsRowVisible(m, 8));
  EXPECT_FALSE(IsRowVisible(m, 9));

  const struct {
    int32_t Count, Visible, Fixed, Position;
    bool Reset, Shown;
    int32_t Max, Large, Page, Pos;
  } bars[] = {
      {30, 28, 2, 5, false, false, 1, 1, 1, 5},  // everything fits: hidden
      {31, 28, 2, 5, false, true, 29, 28, 27, 5},
      {31, 28, 2, 5, true, true, 29, 28, 27, 1},
      {200, 1, 1, 500, false, true, 199, 1, 1, 199},
  };
  for (const auto& b : bars) {
    SCOPED_TRACE(b.Count);
    const TScrollBarSetup s = ScrollBarSetup(b.Count, b.Visible, b.Fixed, b.Position, b.Reset);
    EXPECT_EQ(s.Visible, b.Shown);
    if (!b.Shown) continue;
    EXPECT_EQ(s.Min, 1);
    EXPECT_EQ(s.Max, b.Max);
    EXPECT_EQ(s.LargeChange, b.Large);
    EXPECT_EQ(s.PageSize, b.Page);
    EXPECT_EQ(s.Position, b.Pos);
  }
}

TEST(SeqExplorerRules, PagingKeysMoveAPageAndOneCell) {
  TSeqGridMetrics m;
  m.ColCount = 101;
  m.FixedCols = 1;
  m.RowCount = 51;
  m.VisibleCols = 10;
  m.VisibleRows = 10;
  const struct {
    TPageKey Key;
    int32_t Left, Col, Top, Row;  // before
    int32_t NewLeft, NewCol, NewTop, NewRow;
  } cases[] = {
      {pkRight, 1, 5, 1, 1, 11, 15, 1, 1},      // Col right of the left column keeps its offset
      {pkRight, 5, 5, 1, 1, 15, 16, 1, 1},      // Col at the left column: the new left column, then one more
      {pkRight, 91, 100, 1, 1, 91, 100, 1, 1},  // last page: Col stays at the last column
      {pkLeft, 20, 25, 1, 1, 10, 15, 1, 1},
      {pkLeft, 3, 4, 1, 1, 1, 1, 1, 1},  // clamped to the first site column
      {pkDown, 1, 1, 1, 3, 1, 1, 11, 13},
      {pkDown, 1, 1, 41, 50, 1, 1, 41, 50},
      {pkUp, 1, 1, 21, 25, 1, 1, 11, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Key << " " << c.Col << " " << c.Row);
    m.LeftCol = c.Left;
    m.Col = c.Col;
    m.TopRow = c.Top;
    m.Row = c.Row;
    const TSeqGridMetrics r = PageMove(m, c.Key, 10);
    EXPECT_EQ(r.LeftCol, c.NewLeft);
    EXPECT_EQ(r.Col, c.NewCol);
    EXPECT_EQ(r.TopRow, c.NewTop);
    EXPECT_EQ(r.Row, c.NewRow);
  }
}

TEST(SeqExplorerRules, SiteToCodonIndex) {
  // Codons 0..4 over sites 0-14, a non-coding gap 15-17, codon 5 at 18-20; then data that start coding at 3.
  TLongintList p1 = List({0, 3, 6, 9, 12, 18}), p2 = List({1, 4, 7, 10, 13, 19}),
               p3 = List({2, 5, 8, 11, 14, 20});
  const struct {
    int32_t Site, Codon;
  } cases[] = {{0, 0}, {2, 0}, {13, 4}, {14, 4}, {16, 4}, {19, 5}, {25, 0}};
  for (const auto& c : cases) EXPECT_EQ(SiteToCodonIndex(c.Site, p1, p2, p3), c.Codon) << c.Site;
  TLongintList q1 = List({3, 6}), q2 = List({4, 7}), q3 = List({5, 8});
  EXPECT_EQ(SiteToCodonIndex(1, q1, q2, q3), 0);
  EXPECT_EQ(SiteToCodonIndex(7, q1, q2, q3), 1);
}

TEST(SeqExplorerRules, StripBoxAndJumps) {
  const struct {
    int32_t W, C, V, L, N, Col;
    int32_t Left, Width, Right, Tick;
  } boxes[] = {
      {400, 200, 50, 1, 1, 1, 0, 100, 100, 0},
      {400, 200, 50, 51, 1, 60, 100, 100, 200, 118},
      {400, 200, 2, 1, 1, 1, 0, 10, 10, 0},             // at least 10 pixels wide
      {400, 200, 50, 190, 1, 190, 300, 100, 478, 300},  // past the end: the box's right lies outside
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.L);
    const TStripBox s = StripGeometry(b.W, b.C, b.V, b.L, b.N, b.Col);
    EXPECT_EQ(s.ViewLeft, b.Left);
    EXPECT_EQ(s.ViewWidth, b.Width);
    EXPECT_EQ(s.ViewRight, b.Right);
    EXPECT_EQ(s.Tick, b.Tick);
  }
  EXPECT_EQ(StripDragOrigin(400, 200, 51, 60), 102 + 18);

  const struct { int32_t X, Left, Col; } jumps[] = {{0, 1, 1}, {200, 75, 100}, {399, 149, 199}, {60, 5, 30}};
  for (const auto& j : jumps) {
    const TStripJump r = JumpFromSummaryStrip(j.X, 400, 200, 50, 1);
    EXPECT_EQ(r.LeftCol, j.Left) << j.X;
    EXPECT_EQ(r.Col, j.Col) << j.X;
  }
}

TEST(SeqExplorerRules, IdenticalSymbolRule) {
  const struct {
    char C, Ref;
    bool On;
    char Shown;
  } cases[] = {
      {'A', 'A', true, '.'}, {'a', 'A', true, '.'},  {'A', 'C', true, 'A'}, {'-', '-', true, '-'},
      {'?', '?', true, '?'}, {'A', 'A', false, 'A'}, {'n', 'N', true, '.'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DisplayedChar(c.C, c.Ref, c.On, '-', '?', '.'), c.Shown) << c.C << c.Ref << c.On;
}

TEST(SeqExplorerRules, StatusTexts) {
  EXPECT_EQ(TranslatedSiteInfo(9, 10, 11, 3, 500), "10,11,12 [4/500]");
  EXPECT_EQ(DomainStatusText(false, "", ""), "Independent");
  EXPECT_EQ(DomainStatusText(true, "exon1", ""), "exon1");
  EXPECT_EQ(DomainStatusText(true, "exon1", "geneA"), "exon1 (geneA)");
  const struct {
    int32_t Kind;
    const char* Text;
  } kinds[] = {{0, "Highlighted: None"},     {8, "Conserved: 3/40"},  {9, "Variable: 3/40"},
               {10, "Parsim-info: 3/40"},    {11, "Singleton: 3/40"}, {12, "Labelled: 3/40"},
               {13, "Zero-fold: 3/40"},      {14, "Two-fold: 3/40"},  {15, "Four-fold: 3/40"},
               {16, "Coverage (70%): 3/40"}, {17, "CpG: 3/40"}};
  for (const auto& k : kinds) EXPECT_EQ(HighlightStatusText(k.Kind, 3, 40, 70), k.Text);
  EXPECT_EQ(SelectionStatusText(1, 0), "1 taxon selected");
  EXPECT_EQ(SelectionStatusText(4, 1), "4 taxa, 1 group selected");
  EXPECT_EQ(SelectionStatusText(4, 3), "4 taxa, 3 groups selected");
}

TEST(SeqExplorerRules, SizesThresholdsAndHighlightSteps) {
  EXPECT_FALSE(NeedsInitPleaseWait(1000, 1000));
  EXPECT_TRUE(NeedsInitPleaseWait(1001, 1000));
  EXPECT_EQ(NameColumnCount(true, true), 2);
  EXPECT_EQ(NameColumnCount(false, true), 1);
  EXPECT_EQ(NameColumnCount(false, false), 0);
  EXPECT_EQ(DefaultColumnWidth(8, 150), 17);
  const auto odd = [](int32_t s) { return s % 2 == 1; };
  EXPECT_EQ(NextHighlightedSite(-1, 10, odd), 1);
  EXPECT_EQ(NextHighlightedSite(1, 10, odd), 3);
  EXPECT_EQ(NextHighlightedSite(9, 10, odd), -1);
  EXPECT_EQ(PreviousHighlightedSite(10, odd), 9);
  EXPECT_EQ(PreviousHighlightedSite(1, odd), -1);
  EXPECT_EQ(HighlightLeftCol(40, 1, 20), 31);
  EXPECT_EQ(HighlightLeftCol(3, 1, 20), 1);
}

TEST(SeqExplorerRules, ColumnBordersAndRowDragScrolling) {
  const std::vector<int32_t> widths{120, 80};
  struct {
    int32_t X, Border;
  } borders[] = {{0, -1}, {115, -1}, {116, 0}, {120, 0}, {124, 0}, {125, -1}, {196, 1}, {204, 1}, {205, -1}};
  for (const auto& b : borders) EXPECT_EQ(LeadColumnBorderAt(widths, b.X), b.Border) << b.X;
  EXPECT_EQ(LeadColumnBorderAt({}, 0), -1);

  // Position 20 with a page of 30 rows: rows 20..50 in view; bar from 1 to 71.
  struct {
    int32_t From, To, Position;
  } drags[] = {{30, 29, 20}, {26, 25, 18}, {22, 21, 18}, {44, 45, 22}, {40, 44, 20}, {40, 40, 20}};
  for (const auto& d : drags) EXPECT_EQ(RowDragScroll(d.From, d.To, 20, 30, 1, 71), d.Position) << d.To;
  EXPECT_EQ(RowDragScroll(3, 2, 2, 30, 1, 71), 1);  // never above the first row
  EXPECT_EQ(RowDragScroll(3, 2, 1, 30, 1, 71), 1);
  EXPECT_EQ(RowDragScroll(99, 100, 70, 30, 1, 71), 71);  // nor below the last page
}

TEST(SeqExplorerRules, SearchResultHints) {
  TSearchResult r;
  r.Motif = "ACG";
  r.StartSite = 11;
  r.EndSite = 15;
  r.SearchedMotif = "ACG";
  r.CoveredText = "A-CG";
  EXPECT_EQ(SearchResultHint(r), "Motif 'ACG' at sites 12-15: A-CG");
  r.SearchedMotif = "A?G";
  EXPECT_EQ(SearchResultHint(r), "Motif 'ACG' at sites 12-15: A-CG (1 mismatch)");
  r.SearchedMotif = "??G";
  EXPECT_EQ(SearchResultHint(r), "Motif 'ACG' at sites 12-15: A-CG (2 mismatches)");
}

}  // namespace
}  // namespace kest
