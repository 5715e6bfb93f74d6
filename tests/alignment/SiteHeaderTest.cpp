// The grid's header line: the styles' cases, a site-by-site Python computation on seeded alignments, the
// background thread under edits and under destruction, and the loader's hook.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "AlignGridTestRows.h"
#include "alignment/SiteHeader.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

using VS = std::vector<std::string>;

// Gives the whole line for the rows in one pass from site 1. The line is one longer than the
// longest row, so rows of 4 sites give 5 characters.
std::string Header(const VS& rows, TFixedRowStyle style, bool dna = true) {
  // Only pointers are handed on, so the rows must outlive the computation.
  std::vector<const std::string*> ptrs;
  for (const auto& r : rows) ptrs.push_back(&r);
  THeaderRows h{ptrs, dna};
  std::size_t longest = 0;
  for (const auto& r : rows) longest = std::max(longest, r.size());
  std::string header(longest + 1, ' ');
  ComputeSiteHeader(h, style, 1, header, {}, {}, {});
  return header;
}

// The last character of each expected line belongs to the position after the longest row: '*' for
// the conserved style, 'N' for a DNA consensus and 'X' for a protein one.
TEST(SiteHeader, StylesOnSmallColumns) {
  struct Case {
    VS rows;
    TFixedRowStyle style;
    bool dna;
    std::string header;
  };
  // An unconserved site holds a NUL character, not a blank. It is built by count because a "\0"
  // literal would convert to an empty string.
  const std::string conservedGap(1, '\0');
  // In the strict style A, G and R together give R, and a gap beside A gives N. The majority style
  // passes over that gap and gives A; two A against one C also give A, but the tie of A and C
  // gives M. A row too short to reach a site does not stop it from being conserved.
  const Case cases[] = {
      {{"ACGT", "ACCT"}, frConserved, true, "**" + conservedGap + "**"},
      {{"acgt", "ACGT"}, frConserved, true, "*****"},
      {{"AC", "A"}, frConserved, true, "***"},
      {{"ACG"}, frConserved, true, "****"},
      {{"A", "G", "R"}, frStrictConsensus, true, "RN"},
      {{"A", "-"}, frStrictConsensus, true, "NN"},
      {{"AC", "G"}, frStrictConsensus, true, "RCN"},
      {{"L", "L"}, frStrictConsensus, false, "LX"},
      {{"L", "I"}, frStrictConsensus, false, "XX"},
      {{"A", "A", "C"}, frMajorityConsensus, true, "AN"},
      {{"A", "C"}, frMajorityConsensus, true, "MN"},
      {{"A", "-"}, frMajorityConsensus, true, "AN"},
      {{"-", "-"}, frMajorityConsensus, true, "-N"},
      {{"R", "A"}, frMajorityConsensus, true, "AN"},
      {{"L", "L", "I"}, frMajorityConsensus, false, "LX"},
      {{"L", "I"}, frMajorityConsensus, false, "XX"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Header(c.rows, c.style, c.dna), c.header) << c.rows[0] << " " << c.style;
}

TEST(SiteHeader, FromAMiddleSiteLeavesTheSitesBefore) {
  std::vector<std::string> rows = {"ACGTACGT", "ACGAACGA"};
  std::vector<const std::string*> ptrs = {&rows[0], &rows[1]};
  std::string header(9, '?');
  // Sites count from 1, so a start at 5 leaves the four characters at indexes 0 to 3. Site 8 has T
  // and A, a tie that gives W, and the ninth position gives N.
  ComputeSiteHeader({ptrs, true}, frMajorityConsensus, 5, header, {}, {}, {});
  EXPECT_EQ(header, "????ACGWN");
}

// The generator of make_site_headers.py.
struct TLcg {
  uint64_t X;
  uint64_t Next(uint64_t n) {
    // The unsigned product wraps modulo 2^64, which is part of the sequence. The result is taken
    // from the upper bits, since the low bits of such a generator repeat after short periods.
    X = X * 6364136223846793005ULL + 1442695040888963407ULL;
    return (X >> 33) % n;
  }
};

// The order of the draws is part of the data: the base row first, then for each row its length and
// its residues. One draw more or less shifts all that follow, and the rows no longer match the
// stored headers.
VS MakeRows(uint64_t seed, int rows, int sites, const std::string& alphabet) {
  TLcg g{seed};
  std::string base;
  for (int i = 0; i < sites; ++i) base += alphabet[g.Next(alphabet.size())];
  VS out;
  for (int r = 0; r < rows; ++r) {
    // About one row in four is shortened, by at most a third: with 5000 sites the cut is 0 to
    // 1666. The second draw is made only for those rows.
    const int length = g.Next(4) ? sites : sites - static_cast<int>(g.Next(sites / 3 + 1));
    std::string row;
    // About one residue in 300 is drawn anew and the others copy the base row, so that many sites
    // stay conserved or nearly so.
    for (int c = 0; c < length; ++c)
      row += g.Next(300) ? base[static_cast<std::size_t>(c)] : alphabet[g.Next(alphabet.size())];
    out.push_back(row);
  }
  return out;
}

TEST(SiteHeader, EqualsTheSiteBySiteComputationOfSeededAlignments) {
  std::ifstream in(DataPath("alignment/site_headers.txt"));
  ASSERT_TRUE(in) << "tests/data/alignment/site_headers.txt";
  std::map<std::string, std::string> expected;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string set, style, header;
    ls >> set >> style >> header;
    // The file writes '_' where the header has a NUL.
    std::replace(header.begin(), header.end(), '_', '\0');
    expected[set + " " + style] = header;
  }
  // Two sets in three styles; a missing or doubled line in the file shows up here.
  ASSERT_EQ(expected.size(), 6u);
  // Letters repeated in an alphabet are drawn more often. Seeds, sizes and alphabets belong to the
  // stored headers and can only change together with them.
  const std::pair<std::string, VS> sets[] = {
      {"dna", MakeRows(20261216, 200, 5000, "ACGTACGTACGTACGTacgtuU-----RYSWKMBDHVNrykn?X")},
      {"protein", MakeRows(777, 60, 1200, "ACDEFGHIKLMNPQRSTVWYacdefghiklmnpqrstvwy-----XBZ*?")}};
  const std::pair<std::string, TFixedRowStyle> styles[] = {
      {"conserved", frConserved}, {"strict", frStrictConsensus}, {"majority", frMajorityConsensus}};
  for (const auto& [name, rows] : sets) {
    ASSERT_EQ(rows.size(), name == "dna" ? 200u : 60u);
    for (const auto& [styleName, style] : styles) {
      const std::string h = Header(rows, style, name == "dna");
      EXPECT_EQ(h, expected[name + " " + styleName]) << name << " " << styleName;
    }
  }
}

TEST(SiteHeader, TheShownSitesComeFirstAndTheLineEqualsOnePass) {
  const VS rows = MakeRows(31, 40, 900, "ACGTACGTacgt--RYN");
  std::vector<const std::string*> ptrs;
  for (const auto& r : rows) ptrs.push_back(&r);
  // 900 sites and the position after them.
  const std::string blank(901, ' ');
  struct Case {
    int64_t from, shownFrom, shownTo;
  };
  // Shown sites inside, at the start, at the end of the computed part, past the line, and before the start.
  const Case cases[] = {{1, 300, 420}, {1, 1, 50}, {200, 850, 990}, {1, 950, 990}, {500, 100, 600}};
  for (const TFixedRowStyle style : {frConserved, frStrictConsensus, frMajorityConsensus})
    for (const Case& c : cases) {
      std::string whole = blank;
      ComputeSiteHeader({ptrs, true}, style, c.from, whole, {}, {}, {});
      TUpdateHeaderStringThread t(blank, c.from, style, {ptrs, true});
      // The shown range and the callback are set before Start, so the worker finds them in place.
      t.FirstShown = c.shownFrom;
      t.LastShown = c.shownTo;
      int calls = 0;
      t.OnShownComputed = [&](int64_t first, std::string text) {
        ++calls;
        // The callback reports a site counted from 1; the string index is one less.
        const std::size_t at = static_cast<std::size_t>(first - 1);
        EXPECT_EQ(text, whole.substr(at, text.size()));
        // Nothing outside the shown sites is written yet.
        std::string rest = t.Header();
        // Blanks out the reported piece in a copy of the line; what is left must still be the
        // untouched start line.
        rest.replace(at, text.size(), text.size(), ' ');
        EXPECT_EQ(rest, blank);
      };
      t.Start();
      t.WaitFor();
      EXPECT_TRUE(t.IsSuccess);
      EXPECT_EQ(t.Header(), whole) << style << " " << c.from << " " << c.shownFrom;
      // One call is due when the shown range meets the computed one, from c.from to 901. Shown
      // sites 850 to 990 meet it and give one call; 950 to 990 lie past 901 and give none.
      EXPECT_EQ(calls, c.shownFrom <= 901 && c.shownTo >= c.from ? 1 : 0) << c.shownFrom;
    }
}

TEST(SiteHeader, ConservedResidueCounts) {
  TSequenceList list;
  list.Add(MakeSeq("a", "ACu-"));
  list.Add(MakeSeq("b", "AGT-"));
  list.Add(MakeSeq("c", "AGTA"));
  TSiteCounts counts;
  counts.Build(list);
  // The arguments are residue, site, number of rows and percentage, with sites counted from 0
  // here. Lower case matches too.
  EXPECT_TRUE(counts.IsConservedResidue('a', 0, 3, 100));
  EXPECT_FALSE(counts.IsConservedResidue('G', 1, 3, 100));
  // Site 1 has C, G and G: two of three is 66.7 percent, which passes at 66 but not at 100.
  EXPECT_TRUE(counts.IsConservedResidue('G', 1, 3, 66));
  // The first row has 'u' here, which counts as T.
  EXPECT_TRUE(counts.IsConservedResidue('T', 2, 3, 100));
  EXPECT_FALSE(counts.IsConservedResidue('-', 3, 3, 100));
  EXPECT_FALSE(counts.IsConservedResidue('N', 0, 3, 1));
}

TEST(SiteHeader, LoaderHookComputesTheWholeLineAndStops) {
  TSequenceList list;
  list.Add(MakeSeq("a", "ACGT"));
  list.Add(MakeSeq("b", "ACCT"));
  const TSiteHeaderComputation compute = MakeSiteHeaderComputation(frStrictConsensus);
  // The line passed in has four characters for four sites, so the result has no position after the
  // longest row. G over C gives S.
  const TSiteHeaderResult r = compute(list, "    ", {}, [] { return false; });
  EXPECT_TRUE(r.Completed);
  EXPECT_FALSE(r.Cancelled);
  EXPECT_EQ(r.Header, "ACST");
}

TEST(SiteHeader, TheFastaLoaderThreadTakesItsHeaderFromTheGridsComputation) {
  const auto dir = MakeTempDir("header");
  {
    // The inner scope closes the stream, so the file is complete on disk before the loader opens
    // it.
    std::ofstream f(dir / "two.fas");
    f << ">a\nACGTA\n>b\nACCTA\n>c\nACGT\n";
  }
  TRawFastaLoaderThread t((dir / "two.fas").string(), nullptr, true, '-', '.', '?');
  t.SiteHeaderComputation = MakeSiteHeaderComputation(frConserved);
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  ASSERT_TRUE(t.LoadSucceeded()) << t.GetMessagesText();
  // The third row ends before site 5, which still counts as conserved. The NUL is added as a
  // character, since a literal would end at it.
  EXPECT_EQ(t.HeaderString(), std::string("**") + '\0' + "**");
}

// A grid with a header lock, over a large random alignment so that the computation takes a while.
struct TBusyGrid {
  // Held by pointer so that a test can destroy the grid while its thread is running.
  std::unique_ptr<TAlignGridCore> G = std::make_unique<TAlignGridCore>();
  explicit TBusyGrid(int rows = 400, int sites = 20000, uint64_t seed = 5) {
    SetUpLabelColumns(*G);
    G->SetHeaderLock(std::make_shared<std::mutex>());
    std::mt19937_64 rng(seed);
    VS data(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(sites), 'A'));
    for (auto& r : data)
      for (auto& c : r) c = "ACGT-"[rng() % 5];
    LoadRows(*G, data);
  }
  // The reference value: one pass over the present rows on the calling thread, apart from the
  // grid's own header. Compare it only after WaitForHeader, when the grid's line has settled.
  std::string Fresh() const {
    std::string h(static_cast<std::size_t>(G->MaxSeqLength()) + 1, ' ');
    ComputeSiteHeader(THeaderRows::Of(G->Sequences), G->FixedRowStyle, 1, h, {}, {}, {});
    return h;
  }
};

TEST(SiteHeaderThread, EditsWhileTheHeaderComputesEndInTheRightHeader) {
  TBusyGrid b;
  TAlignGridCore& g = *b.G;
  g.FixedRowStyle = frMajorityConsensus;
  g.UpdateHeader(1);
  // A second request while it runs is remembered, not started.
  ASSERT_TRUE(g.HeaderThreadRunning());
  g.UpdateHeader(7);
  EXPECT_TRUE(g.HeaderRequestPending);
  std::mt19937_64 rng(11);
  for (int i = 0; i < 40; ++i) {
    // The fixed seed repeats the same 40 edits, inserts and deletions in turn, at random cells.
    g.SetRow(1 + static_cast<int32_t>(rng() % 400));
    g.SetCol(g.SiteToCol(1 + static_cast<int32_t>(rng() % 20000)));
    g.CollapseSelection();
    if (i % 2)
      g.InsertGap();
    else
      g.DeleteSelection();
    // Lets completions of the background thread arrive between edits, not just at the end.
    UI().ProcessQueuedCalls();
  }
  g.WaitForHeader();
  EXPECT_FALSE(g.HeaderRequestPending);
  EXPECT_EQ(g.HeaderString, b.Fresh());
  while (g.CanUndo()) g.Undo();
  g.WaitForHeader();
  EXPECT_EQ(g.HeaderString, b.Fresh());
}

// After the first computation the line follows each edit from its per-site counts, on the grid's own thread
// (no computation runs afterwards), and equals a fresh pass over the rows, as do the conserved-residue counts
// taken from them; a change too large for that drops the counts and the background pass gives the line. Rows
// of unequal lengths, so that edits meet short rows.
TEST(SiteHeaderThread, EachEditAndItsUndoGiveTheLineOfAFreshPass) {
  struct Edit {
    const char* name;
    std::function<void(TAlignGridCore&)> apply;
    // True when the line must follow the edit from the counts at once, false when a background
    // pass is expected.
    bool tallied;
  };
  // Rows are given from 0 without the fixed rows, sites from 1; both are turned into grid
  // coordinates here.
  auto at = [](TAlignGridCore& g, int32_t row, int32_t site) {
    g.SetRow(row + g.FixedRows());
    g.SetCol(g.SiteToCol(site));
    g.CollapseSelection();
  };
  auto block = [](TAlignGridCore& g, int32_t firstSite, int32_t firstRow, int32_t lastSite, int32_t lastRow) {
    g.SetRow(firstRow + g.FixedRows());
    g.SetCol(g.SiteToCol(firstSite));
    g.SetSelection(
        {g.SiteToCol(firstSite), firstRow + g.FixedRows(), g.SiteToCol(lastSite), lastRow + g.FixedRows()});
  };
  // The edits build on one another in a single grid, so their order matters. Rows of 2500 sites
  // may be cut to as few as 1667, which is why a gap column at site 2200 can lie past the end of
  // some.
  const Edit edits[] = {
      {"residue typed over one of the first row",
       [](TAlignGridCore& g) {
         // Typing over a residue is a deletion and an insertion. Grouping the last undo entry lets
         // one Undo take back both, which keeps the undo loop below at one step per edit.
         g.DeleteResidues(0, 2, 1);
         g.InsertResidues(0, 2, "c");
         g.UndoList.Last()->Grouped = true;
       },
       true},
      {"residue typed in front of a row", [](TAlignGridCore& g) { g.InsertResidues(9, 1, "W"); }, true},
      {"residue added at a short row's end",
       [](TAlignGridCore& g) { g.InsertResidues(3, g.SeqLength(3) + 1, "A"); }, true},
      {"gap inserted in one row", [&](TAlignGridCore& g) { at(g, 5, 4), g.InsertGap(); }, true},
      {"residue deleted from the first row", [&](TAlignGridCore& g) { at(g, 0, 1), g.DeleteSelection(); },
       true},
      {"gap column inserted in all rows",
       [&](TAlignGridCore& g) { block(g, 7, 0, 8, g.NoOfSeqs() - 1), g.InsertGap(); }, true},
      {"gap column past the short rows' ends",
       [&](TAlignGridCore& g) { block(g, 2200, 0, 2200, g.NoOfSeqs() - 1), g.InsertGap(); }, true},
      {"sites of all rows deleted",
       [&](TAlignGridCore& g) { block(g, 3, 0, 12, g.NoOfSeqs() - 1), g.DeleteSelection(); }, true},
      {"block of some rows deleted", [&](TAlignGridCore& g) { block(g, 2, 1, 30, 6), g.DeleteSelection(); },
       true},
      {"first row moved down", [](TAlignGridCore& g) { g.MoveRow(1, 4); }, true},
      {"gaps of all rows deleted (too many residues: counted again)",
       [&](TAlignGridCore& g) { block(g, 1, 0, g.MaxSeqLength(), g.NoOfSeqs() - 1), g.DeleteGaps(); }, false},
  };
  for (const bool dna : {true, false}) {
    const VS rows = dna ? MakeRows(41, 30, 2500, "ACGTACGTACGTacgt----RYN")
                        : MakeRows(42, 30, 2500, "LLLLIVAGKDEacdefghiklmn----XBZ*?");
    for (const TFixedRowStyle style : {frConserved, frStrictConsensus, frMajorityConsensus}) {
      TAlignGridCore g;
      SetUpLabelColumns(g);
      g.SetHeaderLock(std::make_shared<std::mutex>());
      g.FixedRowStyle = style;
      LoadRows(g, rows, dna);
      auto fresh = [&] {
        std::string h(static_cast<std::size_t>(g.MaxSeqLength()) + 1, ' ');
        ComputeSiteHeader(THeaderRows::Of(g.Sequences), style, 1, h, {}, {}, {});
        return h;
      };
      g.UpdateHeader(1);
      g.WaitForHeader();
      ASSERT_TRUE(g.HeaderTallied());
      // Compared as a truth value, so a failure does not print two lines of some 2500 characters.
      ASSERT_TRUE(g.HeaderString == fresh());
      auto check = [&](const std::string& what, bool tallied) {
        const std::string where = what + (dna ? " dna " : " protein ") + std::to_string(style);
        // Has to come before the wait, after which no thread would be left to see.
        EXPECT_EQ(g.HeaderThreadRunning(), !tallied) << where;
        g.WaitForHeader();
        EXPECT_TRUE(g.HeaderTallied()) << where;
        EXPECT_TRUE(g.HeaderString == fresh()) << where;
        // The conserved-residue highlight's counts come from the same counts.
        g.BuildSiteCounts();
        TSiteCounts counted;
        counted.Build(g.Sequences);
        ASSERT_EQ(g.SiteCounts.Sites(), counted.Sites()) << where;
        // Differences are summed into one check, since protein rows alone give some 2500 * 22
        // cells per edit.
        int32_t differ = 0;
        for (int32_t site = 0; site < counted.Sites(); ++site)
          for (int32_t c = 0; c < (dna ? 6 : 22); ++c)
            differ += g.SiteCounts.Count(site, c) != counted.Count(site, c);
        EXPECT_EQ(differ, 0) << where;
      };
      for (const Edit& e : edits) {
        e.apply(g);
        check(e.name, e.tallied);
      }
      // Undoes in reverse, one step per edit, and expects the same path as the edit itself:
      // undoing the large gap deletion needs a background pass too.
      for (auto e = std::rbegin(edits); e != std::rend(edits); ++e) {
        g.Undo();
        check(std::string("undoing ") + e->name, e->tallied);
      }
      EXPECT_EQ(RowTexts(g), rows);
    }
  }
}

TEST(SiteHeaderThread, ACallQueuedBehindTheCompletionMayStopTheThreadWhileItIsTaken) {
  // Taking the finished thread runs the calls queued after its completion; this one stops the thread first.
  TBusyGrid b(20, 300, 9);
  b.G->UpdateHeader(1);
  // The computation ends and queues its completion meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The call is queued from a second thread without waiting for it to run: the join comes before
  // the queue is served, so a waiting call would block both threads.
  std::thread([&] { UI().RunOnGuiThread([&] { b.G->StopHeaderThread(); }, false); }).join();
  UI().ProcessQueuedCalls();
  EXPECT_FALSE(b.G->HeaderThreadRunning());
  // Stopping the thread must not lose the line; after the wait the header is complete.
  b.G->WaitForHeader();
  EXPECT_EQ(b.G->HeaderString, b.Fresh());
}

TEST(SiteHeaderThread, AGridDestroyedMidComputationStopsItFirst) {
  for (int i = 0; i < 3; ++i) {
    TBusyGrid b(300, 20000, 40 + i);
    b.G->UpdateHeader(1);
    // Makes sure that the grid is really destroyed while its computation is still running.
    EXPECT_TRUE(b.G->HeaderThreadRunning());
    b.G.reset();
    // A completion call queued by the stopped thread finds no grid.
    UI().ProcessQueuedCalls();
  }
}

}  // namespace
}  // namespace kest::test
