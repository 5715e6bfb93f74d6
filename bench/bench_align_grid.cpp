// The alignment grid's edits with undo on a 10,000 x 100,000 alignment, each beside a plain loop that makes
// the same string edits on the same rows in the same run; the header line from a middle site and from site 1
// beside a plain site-by-site loop; edits near the start with the header kept from per-site counts; peak
// memory. Run: build/bin/bench_align_grid [rows sites]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "alignment/AlignGridCore.h"
#include "core/UIServices.h"

namespace {

using namespace kest;

using bench::Seconds;

using bench::PeakKB;

void Row(const char* job, double grid, double plain) {
  std::printf("| %s | %.3f s | %.3f s | %.2f |\n", job, grid, plain, plain > 0 ? grid / plain : 0.0);
}

std::vector<std::string*> RowStrings(TAlignGridCore& g) {
  std::vector<std::string*> r;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) r.push_back(&g.SequenceAt(i)->SeqData);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 2 ? std::atoi(argv[1]) : 10000;
  const int sites = argc > 2 ? std::atoi(argv[2]) : 100000;
  std::printf("alignment %d x %d\n\n| job | grid | plain loop | grid / plain |\n|---|---|---|---|\n", rows,
              sites);

  // Rows copy one random sequence (a gap in ten sites) with a change at one site in 200, as aligned
  // sequences do, so that conserved sites last for many rows.
  TSequenceList source;
  uint64_t x = 20261216;
  auto next = [&x](uint64_t n) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    return (x >> 33) % n;
  };
  std::string base(static_cast<std::size_t>(sites), 'A');
  for (char& c : base) c = "ACGTACGTA-"[next(10)];
  for (int r = 0; r < rows; ++r) {
    std::string s = base;
    for (char& c : s)
      if (next(200) == 0) c = "ACGT-"[next(5)];
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "taxon " + std::to_string(r);
    seq->SeqData = std::move(s);
    source.Add(std::move(seq));
  }

  double plain = Seconds([&] {
    std::vector<std::string> copy;
    copy.reserve(static_cast<std::size_t>(rows));
    for (int32_t i = 0; i < source.Count(); ++i) copy.push_back(source.GetItems(i)->SeqData);
  });
  TAlignGridCore g;
  g.Columns.Add("Species/Abbrv");
  g.SetFixedCols(1);
  double grid = Seconds([&] { g.AssignSequences(source); });
  Row("assigning the rows", grid, plain);
  source.Clear();
  std::vector<std::string*> data = RowStrings(g);

  // A gap column at the middle site in all rows.
  const int32_t mid = sites / 2;
  auto selectGapColumn = [&] {
    g.SetCol(g.SiteToCol(mid));
    g.SetRow(1);
    g.SetSelection({g.SiteToCol(mid), 1, g.SiteToCol(mid), rows});
  };
  // A first run grows every row's buffer, which the plain loop then finds grown: both are measured warm.
  selectGapColumn();
  const double gridFirst = Seconds([&] { g.InsertGap(); });
  g.Undo();
  selectGapColumn();
  grid = Seconds([&] { g.InsertGap(); });
  const double gridUndo = Seconds([&] { g.Undo(); });
  plain = Seconds([&] {
    for (std::string* s : data) s->insert(static_cast<std::size_t>(mid - 1), "-");
  });
  const double plainUndo = Seconds([&] {
    for (std::string* s : data) s->erase(static_cast<std::size_t>(mid - 1), 1);
  });
  Row("inserting a gap column in all rows", grid, plain);
  std::printf("| (the grid's first gap column, growing every row) | %.3f s | | |\n", gridFirst);
  Row("undoing it", gridUndo, plainUndo);

  // A block of all rows x 1,000 sites.
  const int32_t from = sites / 5, width = 1000;
  g.SetCol(g.SiteToCol(from));
  g.SetSelection({g.SiteToCol(from), 1, g.SiteToCol(from + width - 1), rows});
  grid = Seconds([&] { g.DeleteSelection(); });
  const double gridBlockUndo = Seconds([&] { g.Undo(); });
  std::vector<std::string> saved;
  plain = Seconds([&] {
    saved.reserve(data.size());
    for (std::string* s : data) {
      saved.push_back(s->substr(static_cast<std::size_t>(from - 1), width));
      s->erase(static_cast<std::size_t>(from - 1), width);
    }
  });
  const double plainBlockUndo = Seconds([&] {
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i]->insert(static_cast<std::size_t>(from - 1), saved[i]);
  });
  saved.clear();
  saved.shrink_to_fit();
  Row("deleting a block of all rows x 1,000 sites", grid, plain);
  Row("undoing it", gridBlockUndo, plainBlockUndo);

  // The gaps of every row, from the delete-gaps command: one undo step for the command. Then the same
  // records made one step per row again (as the command used to record them), undone step by step.
  std::vector<std::string> before;
  for (const std::string* s : data) before.push_back(*s);
  g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, rows});
  grid = Seconds([&] { g.DeleteGaps(); });
  const int32_t steps = g.UndoList.Count();
  const double gridGapsUndo = Seconds([&] {
    while (g.CanUndo()) g.Undo();
  });
  bool sameAfterUndo = true;
  for (std::size_t i = 0; i < data.size(); ++i) sameAfterUndo = sameAfterUndo && *data[i] == before[i];
  g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, rows});
  g.DeleteGaps();
  for (int32_t i = 0; i < g.UndoList.Count(); ++i)
    if (g.UndoList.Items(i)->Kind == ukResiduesDeleted) g.UndoList.Items(i)->Grouped = false;
  int32_t rowSteps = 0;
  const double rowStepsUndo = Seconds([&] {
    for (; g.CanUndo(); ++rowSteps) g.Undo();
  });
  for (std::size_t i = 0; i < data.size(); ++i) sameAfterUndo = sameAfterUndo && *data[i] == before[i];
  before.clear();
  before.shrink_to_fit();
  // The same string edits as the grid's: the row out, its gapless form in; undo the other way round.
  std::vector<std::size_t> kept;
  plain = Seconds([&] {
    saved.reserve(data.size());
    for (std::string* s : data) {
      saved.push_back(*s);
      std::string t = *s;
      std::erase(t, '-');
      kept.push_back(t.size());
      s->erase(0, s->size());
      s->insert(0, t);
    }
  });
  const double plainGapsUndo = Seconds([&] {
    for (std::size_t i = 0; i < data.size(); ++i) {
      data[i]->erase(0, kept[i]);
      data[i]->insert(0, saved[i]);
    }
  });
  saved.clear();
  saved.shrink_to_fit();
  Row("deleting the gaps of all rows", grid, plain);
  std::printf("| undoing it (%d records, one step) | %.3f s | %.3f s | %.2f |\n", steps, gridGapsUndo,
              plainGapsUndo, gridGapsUndo / plainGapsUndo);
  std::printf("| (undoing the same records as %d steps, one per row) | %.3f s | %.3f s | %.2f |\n", rowSteps,
              rowStepsUndo, plainGapsUndo, rowStepsUndo / plainGapsUndo);

  // The header line, computed row by row, beside the plain loop over sites and then rows.
  const THeaderRows hr = THeaderRows::Of(g.Sequences);
  std::string header(static_cast<std::size_t>(sites) + 1, ' ');
  const double fromMid = Seconds([&] { ComputeSiteHeader(hr, frConserved, mid, header, {}, {}, {}); });
  const double fromOne = Seconds([&] { ComputeSiteHeader(hr, frConserved, 1, header, {}, {}, {}); });
  std::string plainHeader(static_cast<std::size_t>(sites) + 1, ' ');
  const double plainHeaderTime = Seconds([&] {
    for (std::size_t c = 0; c < plainHeader.size(); ++c) {
      bool conserved = true;
      for (std::size_t p = 1; p < data.size() && conserved; ++p)
        if (data[0]->size() > c && data[p]->size() > c &&
            std::toupper((*data[0])[c]) != std::toupper((*data[p])[c]))
          conserved = false;
      plainHeader[c] = conserved ? '*' : '\0';
    }
  });
  const double majority = Seconds([&] { ComputeSiteHeader(hr, frMajorityConsensus, 1, header, {}, {}, {}); });
  std::printf("| header (conserved) from site %d | %.3f s | | |\n", mid, fromMid);
  std::printf("| header (conserved) from site 1 | %.3f s | %.3f s | %.2f |\n", fromOne, plainHeaderTime,
              fromOne / plainHeaderTime);
  std::printf("| header (majority consensus) from site 1 | %.3f s | | |\n", majority);
  // The header thread with a window's worth of shown sites (150) from site 1 and from the middle: time until
  // the shown sites are handed over, and until the whole line is done, beside one pass over the line (the
  // shown sites were ready only at its end).
  bool shownEqual = true;
  std::printf(
      "\n| header from site | style | shown sites ready | whole line, shown first | one pass | shown / one "
      "pass |\n"
      "|---|---|---|---|---|---|\n");
  for (const int64_t from : {int64_t{1}, int64_t{mid}})
    for (const auto& [style, name] :
         {std::pair{frConserved, "conserved"}, std::pair{frMajorityConsensus, "majority"}}) {
      const std::string blank(static_cast<std::size_t>(sites) + 1, ' ');
      std::string onePass = blank;
      const double whole = Seconds([&] { ComputeSiteHeader(hr, style, from, onePass, {}, {}, {}); });
      TUpdateHeaderStringThread t(blank, from, style, hr);
      t.FirstShown = from;
      t.LastShown = from + 149;
      const auto start = std::chrono::steady_clock::now();
      double shown = 0;
      t.OnShownComputed = [&](int64_t, std::string) {
        shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      };
      t.Start();
      t.WaitFor();
      const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      shownEqual = shownEqual && t.Header() == onePass;
      std::printf("| %lld | %s | %.4f s | %.3f s | %.3f s | %.4f |\n", static_cast<long long>(from), name,
                  shown, all, whole, shown / whole);
    }
  // Edits near the start, first without a header (the edit alone), then with the header kept by the grid
  // as in the editor window: the line follows from the per-site counts on this thread. Before, each edit
  // was followed by a pass over the rows from the edited site (timed here as that pass); the plain loop is
  // the site-by-site conservation loop from it.
  const int32_t near = 10;
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"gap typed in row 2", [&] { g.InsertResidues(1, near, "-"); }},
      {"undoing it", [&] { g.Undo(); }},
      {"residue typed over in row 2",
       [&] {
         g.DeleteResidues(1, near, 1);
         g.InsertResidues(1, near, "T");
         g.UndoList.Last()->Grouped = true;
       }},
      {"undoing it", [&] { g.Undo(); }},
      {"gap column in all rows",
       [&] {
         g.SetCol(g.SiteToCol(near));
         g.SetRow(1);
         g.SetSelection({g.SiteToCol(near), 1, g.SiteToCol(near), rows});
         g.InsertGap();
       }},
      {"undoing it", [&] { g.Undo(); }},
  };
  // Each edit is followed by its undo, so the list runs again on the same rows; medians of five runs.
  constexpr int kRuns = 5;
  auto medians = [&](const std::function<void()>& after) {
    std::vector<std::vector<double>> t(std::size(edits));
    for (int run = 0; run < kRuns; ++run)
      for (std::size_t k = 0; k < std::size(edits); ++k)
        t[k].push_back(Seconds([&] {
          edits[k].second();
          after();
        }));
    std::vector<double> m;
    for (auto& v : t) {
      std::sort(v.begin(), v.end());
      m.push_back(v[kRuns / 2]);
    }
    return m;
  };
  const std::vector<double> alone = medians([] {});
  const double peakBefore = static_cast<double>(PeakKB()) / 1048576.0;
  g.SetHeaderLock(std::make_shared<std::mutex>());
  g.FixedRowStyle = frConserved;
  const double firstLine = Seconds([&] {
    g.UpdateHeader(1);
    g.WaitForHeader();
  });
  std::string fromNear(static_cast<std::size_t>(g.MaxSeqLength()) + 1, ' ');
  const double plainNear = Seconds([&] {
    for (std::size_t c = near - 1; c < fromNear.size(); ++c) {
      bool conserved = true;
      for (std::size_t p = 1; p < data.size() && conserved; ++p)
        if (data[0]->size() > c && data[p]->size() > c &&
            std::toupper((*data[0])[c]) != std::toupper((*data[p])[c]))
          conserved = false;
      fromNear[c] = conserved ? '*' : '\0';
    }
  });
  std::printf(
      "\nfirst line with the counts: %.3f s (counts kept: %s); peak memory before: %.2f GB\n\n"
      "| edit at site %d | style | edit alone | edit with its header | header work | pass over the rows from "
      "the site (before) | plain loop from the site | header work / before | header work / plain |\n"
      "|---|---|---|---|---|---|---|---|---|\n",
      firstLine, g.HeaderTallied() ? "yes" : "no", peakBefore, near);
  bool tallyEqual = true;
  for (const auto& [style, name] :
       {std::pair{frConserved, "conserved"}, std::pair{frMajorityConsensus, "majority"}}) {
    g.FixedRowStyle = style;
    g.UpdateHeader(1);
    std::string old(static_cast<std::size_t>(g.MaxSeqLength()) + 1, ' ');
    const double pass =
        Seconds([&] { ComputeSiteHeader(THeaderRows::Of(g.Sequences), style, near, old, {}, {}, {}); });
    const std::vector<double> withHeader = medians([&] { g.WaitForHeader(); });
    for (std::size_t k = 0; k < std::size(edits); ++k) {
      const double t = withHeader[k];
      const double work = std::max(t - alone[k], 0.0);
      std::printf("| %s | %s | %.4f s | %.4f s | %.4f s | %.3f s | %.3f s | %.4f | %.4f |\n", edits[k].first,
                  name, alone[k], t, work, pass, plainNear, work / pass, work / plainNear);
    }
    std::string fresh(static_cast<std::size_t>(g.MaxSeqLength()) + 1, ' ');
    ComputeSiteHeader(THeaderRows::Of(g.Sequences), style, 1, fresh, {}, {}, {});
    tallyEqual = tallyEqual && g.HeaderTallied() && fresh == g.HeaderString;
  }
  // The conserved-residue highlight's counts, made again after each edit while it is shown: from the rows
  // (before) and from the header's counts.
  TSiteCounts fromRows;
  const double countsFromRows = Seconds([&] { fromRows.Build(g.Sequences); });
  const double countsFromTally = Seconds([&] { g.BuildSiteCounts(); });
  bool countsEqual = g.SiteCounts.Sites() == fromRows.Sites();
  for (int32_t site = 0; countsEqual && site < fromRows.Sites(); ++site)
    for (int32_t c = 0; c < 6; ++c)
      countsEqual = countsEqual && g.SiteCounts.Count(site, c) == fromRows.Count(site, c);
  std::printf(
      "\n| conserved-residue counts after an edit | from the header's counts | from the rows (before) | "
      "ratio |\n"
      "|---|---|---|---|\n| all sites | %.4f s | %.3f s | %.4f |\n",
      countsFromTally, countsFromRows, countsFromTally / countsFromRows);
  tallyEqual = tallyEqual && countsEqual;
  std::printf("\nlines after the edits and the residue counts equal to a fresh pass, counts kept: %s\n",
              tallyEqual ? "yes" : "no");
  std::printf("\nrows equal after both undos: %s\nlines with the shown sites first equal to one pass: %s\n",
              sameAfterUndo ? "yes" : "no", shownEqual ? "yes" : "no");
  std::string conservedAgain(static_cast<std::size_t>(sites) + 1, ' ');
  ComputeSiteHeader(hr, frConserved, 1, conservedAgain, {}, {}, {});
  std::printf("\nheader equal to the plain loop's: %s\npeak resident memory: %.2f GB\n",
              conservedAgain == plainHeader ? "yes" : "no", static_cast<double>(PeakKB()) / 1048576.0);
  return conservedAgain == plainHeader && sameAfterUndo && shownEqual && tallyEqual ? 0 : 1;
}
