// The mutation explorer's predictions table with 100,000 rows beside 100 rows in the same run: the rows
// taken from one reply, then frames of scrolling (a page down and a jump to the end, each followed by a
// synchronous repaint). The time per frame should not grow with the rows.
//
//   ui_bench_mutation_table [ROWS]     (default 100000, beside 100)

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "UIBenchSupport.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace {

using namespace kest;

// Gives the mutation explorer form a generated reply of comma-separated rows and measures the fill
// and two kinds of scrolling frame. main calls Run for 100 rows and then for the requested number,
// each with a form of its own, and prints both in milliseconds. The UI services have to be
// installed before the first form is made.
std::vector<std::string> Reply(int rows) {
  std::vector<std::string> lines;
  for (int i = 0; i < rows; ++i) {
    // Each row has 44 fields, and those not set below stay "NA".
    std::vector<std::string> c(44, "NA");
    c[0] = "chr1";
    c[1] = std::to_string(1000 + i);
    c[4] = "rs" + std::to_string(i);
    c[6] = "NM_000261";
    c[10] = "NP_" + std::to_string(252 + i);
    // Runs from 1 to 900 and starts over: row 899 gets 900, row 900 gets 1.
    c[11] = std::to_string(1 + i % 900);
    c[12] = "K";
    c[13] = "P";
    c[21] = c[24] = c[27] = "0.4567";
    c[22] = "0.000123";
    std::string line;
    for (size_t k = 0; k < c.size(); ++k) line += (k ? "," : "") + c[k];
    lines.push_back(line);
  }
  return lines;
}

// Milliseconds: Fill is a single measurement, the other two are medians of 25 frames.
struct TFigures {
  double Fill = 0, PageDown = 0, Jump = 0;
};

TFigures Run(int rows) {
  auto* w = new TMutationExplorerForm(nullptr);
  w->resize(1019, 664);
  w->show();
  TFigures f;
  f.Fill = 1000 * bench::Seconds([&] {
             w->CurrentReply = Reply(rows);
             // Puts the form in the state of one running query with no reply handled yet, then
             // calls the handler directly.
             w->HaveCurrentReply = true;
             w->QueryCount = 1;
             w->RepliesDone = 0;
             w->QueryRunning = true;
             w->ProcessReply();
           });
  // Handles the events left by showing and filling, so that they do not land in the first timed
  // frame.
  QApplication::processEvents();
  QTableView* g = w->PredictionsDrawGrid;
  QScrollBar* v = g->verticalScrollBar();
  std::vector<double> page, jump;
  for (int i = 0; i < 25; ++i) {
    page.push_back(1000 * bench::Seconds([&] {
                     v->setValue(v->value() + v->pageStep());
                     // repaint() draws before it returns, where update() would only queue the work
                     // outside the measurement.
                     g->viewport()->repaint();
                   }));
    jump.push_back(1000 * bench::Seconds([&] {
                     // Alternates between the end and the top, so every jump crosses the whole
                     // table.
                     v->setValue(i % 2 ? v->minimum() : v->maximum());
                     g->viewport()->repaint();
                   }));
  }
  std::sort(page.begin(), page.end());
  std::sort(jump.begin(), jump.end());
  // Index 12 of 25 sorted times, the median, which a single slow frame hardly moves.
  f.PageDown = page[page.size() / 2];
  f.Jump = jump[jump.size() / 2];
  if (static_cast<int>(w->Predictions.size()) != rows) std::fprintf(stderr, "rows missing\n");
  delete w;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // A platform already set in the environment is kept, so the run can also use a real display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  bench::TQuietUI ui;
  SetUIServices(&ui);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const TFigures small = Run(100), large = Run(rows);
  std::printf("rows      fill (ms)  page down (ms/frame)  jump (ms/frame)\n");
  std::printf("%-9d %9.1f  %20.3f  %15.3f\n", 100, small.Fill, small.PageDown, small.Jump);
  std::printf("%-9d %9.1f  %20.3f  %15.3f\n", rows, large.Fill, large.PageDown, large.Jump);
  // Clears the pointer while ui still exists.
  SetUIServices(nullptr);
  return 0;
}
