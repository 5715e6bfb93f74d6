// The alignment grid's edits with undo on a 10,000 x 100,000 alignment, each beside a plain loop that makes
// the same string edits on the same rows in the same run; the header line from a middle site and from site 1
// beside a plain site-by-site loop; peak memory. Run: build/bin/bench_align_grid [rows sites]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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

  // The gaps of every row, from the delete-gaps command: one undo step per row.
  g.SetSelection({g.FixedCols(), 1, g.ColCount() - 1, rows});
  grid = Seconds([&] { g.DeleteGaps(); });
  const int32_t steps = g.UndoList.Count();
  const double gridGapsUndo = Seconds([&] {
    while (g.CanUndo()) g.Undo();
  });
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
  std::printf("| undoing it (%d records, one step per row) | %.3f s | %.3f s | %.2f |\n", steps, gridGapsUndo,
              plainGapsUndo, gridGapsUndo / plainGapsUndo);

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
  std::string conservedAgain(static_cast<std::size_t>(sites) + 1, ' ');
  ComputeSiteHeader(hr, frConserved, 1, conservedAgain, {}, {}, {});
  std::printf("\nheader equal to the plain loop's: %s\npeak resident memory: %.2f GB\n",
              conservedAgain == plainHeader ? "yes" : "no", static_cast<double>(PeakKB()) / 1048576.0);
  return conservedAgain == plainHeader ? 0 : 1;
}
