// The alignment editor on a large and a small alignment in the same run: the page scroll bars moved to the
// far corner, paging there with the grid's keys, and a residue typed there, each followed by a synchronous
// repaint of the grid; the header update after the typed residue is timed to its end. The times should not
// grow with the alignment.
//
//   ui_bench_align_scroll [ROWS SITES]     (default 10000 100000, beside 100 x 1000)
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "BenchClock.h"
#include "UIBenchSupport.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "data/D_Sequences.h"

namespace {

using namespace kest;

// Copies of one random sequence with a change at one site in 200 and a gap in ten sites (fixed seed).
void Fill(TAlignGrid* g, int rows, int sites) {
  std::mt19937_64 rng(91);
  std::string root(static_cast<std::size_t>(sites), 'A');
  for (char& c : root) c = "ACGT"[rng() % 4];
  TSequenceList list;
  list.IsDNA = true;
  for (int i = 0; i < rows; ++i) {
    std::string r = root;
    for (int k = 0; k < sites; k += 1 + static_cast<int>(rng() % 200))
      r[static_cast<std::size_t>(k)] = "ACGT-"[rng() % 5];
    for (int k = 5; k < sites; k += 10) r[static_cast<std::size_t>(k)] = '-';
    auto s = std::make_unique<TSequence>();
    s->SeqName = "taxon_" + std::to_string(i + 1);
    s->SetSeqData(std::move(r));
    list.Add(std::move(s));
  }
  g->AdoptSequences(list);
}

void Key(TAlignGrid* g, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(g, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(g, &release);
}

struct TFigures {
  double Corner = 0, PageLeft = 0, PageUp = 0, Type = 0, Header = 0;
};

// Median of n runs of job (each followed by a repaint), in milliseconds.
double Median(TAlignGrid* g, int n, const std::function<void()>& job) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i)
    t.push_back(1000 * bench::Seconds([&] {
                  job();
                  g->viewport()->repaint();
                }));
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

TFigures Run(TAlignEditMainForm* w, int rows, int sites) {
  TAlignGrid* g = w->DnaGrid();
  Fill(g, rows, sites);
  w->ResetPages();
  w->SyncScrollBars(0, true);
  QApplication::processEvents();
  g->WaitForHeader();
  TFigures f;
  QScrollBar* h = w->HorizScrollbar();
  QScrollBar* v = w->VertScrollbar();
  // From the first cell to the far corner through the page's bars, five times.
  std::vector<double> corner;
  for (int i = 0; i < 5; ++i) {
    h->setValue(h->minimum());
    v->setValue(v->minimum());
    g->viewport()->repaint();
    corner.push_back(1000 * bench::Seconds([&] {
                       h->setValue(h->maximum());
                       v->setValue(v->maximum());
                       g->viewport()->repaint();
                     }));
  }
  std::sort(corner.begin(), corner.end());
  f.Corner = corner[corner.size() / 2];
  g->SetCol(g->ColCount() - 1);
  g->SetRow(g->RowCount() - 1);
  g->CollapseSelection();
  f.PageLeft = Median(g, 9, [&] { Key(g, Qt::Key_Left, Qt::ControlModifier); });
  f.PageUp = Median(g, 9, [&] { Key(g, Qt::Key_Up, Qt::ControlModifier); });
  // A residue typed at the cursor there: the edit, its repaint, then the header computed again from it.
  std::vector<double> type, header;
  for (int i = 0; i < 9; ++i) {
    type.push_back(1000 * bench::Seconds([&] {
                     Key(g, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
                     g->viewport()->repaint();
                   }));
    header.push_back(1000 * bench::Seconds([&] { g->WaitForHeader(); }));
  }
  std::sort(type.begin(), type.end());
  std::sort(header.begin(), header.end());
  f.Type = type[type.size() / 2];
  f.Header = header[header.size() / 2];
  g->Modified = false;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rows = argc > 2 ? std::atoi(argv[1]) : 10000;
  const int sites = argc > 2 ? std::atoi(argv[2]) : 100000;
  bench::TQuietUI ui;
  SetUIServices(&ui);
  TAlignEditMainForm* w = GetAlignEditMainForm(true);
  w->resize(1200, 800);
  QApplication::processEvents();
  std::printf("%-20s %12s %12s %12s %12s %12s\n", "alignment", "corner ms", "page left", "page up", "type",
              "header");
  for (auto [r, s] : {std::pair{100, 1000}, std::pair{rows, sites}}) {
    const TFigures f = Run(w, r, s);
    std::printf("%-20s %12.2f %12.2f %12.2f %12.2f %12.2f\n",
                (std::to_string(r) + " x " + std::to_string(s)).c_str(), f.Corner, f.PageLeft, f.PageUp,
                f.Type, f.Header);
    std::fflush(stdout);
  }
  std::printf("peak memory %ld MB\n", bench::PeakKB() / 1024);
  w->DnaGrid()->Modified = false;
  w->close();
  return 0;
}
