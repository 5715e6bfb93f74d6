// The sequence data explorer on a generated 10,000 x 100,000 alignment (fixed seed; made in memory, never
// written): set-up, one full-HD screen drawn into an image, a page right and down, the conserved-site
// highlight, and peak memory beside the data set alone. The motif count runs on its own 1,000 x 100,000 set
// (with gaps), written as FASTA to KEST_BENCH_OUT for the independent count of seq_motif_vs_python.sh.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "core/UIServices.h"
#include "core/ui/UIServicesQt.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/ui/SeqDataExplorer.h"

namespace {

constexpr int kTaxa = 10000;
constexpr int kSites = 100000;

long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct TBig {
  std::unique_ptr<kest::TD_InputSeqData> Data;
  kest::TVS_SeqDataExplorer View;
  long DataPeakKb = 0;
};

// A generated nucleotide data set of rows x kSites; fill writes row i's sequence.
std::unique_ptr<kest::TD_InputSeqData> Generated(int rows, const std::string& prefix,
                                                 const std::function<void(int, std::string&)>& fill) {
  auto d = kest::TD_InputSeqData::CreateWithoutWindow();
  d->IsNuc = true;
  d->NoOfTaxa = rows;
  d->NoOfSites = kSites;
  d->DataFileName = "generated";
  d->OtuInfos = std::make_unique<kest::TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(rows);
  std::string seq(kSites, 'A');
  for (int i = 0; i < rows; ++i) {
    fill(i, seq);
    auto o = std::make_unique<kest::TOtuInfo>();
    o->Id = i;
    o->Name = prefix + std::to_string(i + 1);
    o->SetSequenceData(seq);
    o->IsUsed = true;
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  d->AllDomainInfo = std::make_unique<kest::TAllDomainInfo>();
  d->DomainMarks = std::make_unique<kest::TAllSiteDomainMark>();
  d->DomainMarks->SetNoOfSites(kSites);
  d->DomainMarks->IsDirty = false;
  d->Initialize();
  d->UpdateDispTaxaList();
  return d;
}

TBig& Big() {
  static TBig* big = [] {
    auto* b = new TBig;
    kest::SetVS_SeqDataExplorer(&b->View);
    std::mt19937_64 rng(47);
    std::string root(kSites, 'A');
    for (char& c : root) c = "ACGT"[rng() & 3];
    auto d = Generated(kTaxa, "taxon_", [&](int, std::string& seq) {
      seq = root;
      for (int k = 0; k < kSites / 100; ++k) seq[rng() % kSites] = "ACGT"[rng() & 3];
    });
    b->Data = std::move(d);
    b->DataPeakKb = PeakKb();
    return b;
  }();
  return *big;
}

std::unique_ptr<kest::TV_SeqDataExplorer> Explorer() {
  auto e = std::make_unique<kest::TV_SeqDataExplorer>(Big().Data.get(), &Big().View);
  e->resize(1920, 1080 + 120);
  e->Initialize();
  e->Grid()->resize(1920, 1080);
  e->UpdateScrollBars(false);
  return e;
}

void BM_OpenExplorer(benchmark::State& state) {
  Big();
  for (auto _ : state) {
    auto e = Explorer();
    benchmark::DoNotOptimize(e->Metrics().ColCount);
  }
}
BENCHMARK(BM_OpenExplorer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrawScreen(benchmark::State& state) {
  auto e = Explorer();
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    e->Grid()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMillisecond);

void BM_PageRightAndDownThenDraw(benchmark::State& state) {
  auto e = Explorer();
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    e->GridKey(Qt::Key_Right, Qt::ShiftModifier);
    e->GridKey(Qt::Key_Down, Qt::ShiftModifier);
    e->Grid()->render(&image);
    benchmark::DoNotOptimize(image.bits());
    if (e->Metrics().LeftCol >= kest::MaxLeftCol(e->Metrics()) ||
        e->Metrics().TopRow >= kest::MaxTopRow(e->Metrics()))
      e->SetCurrentCell(1, e->Metrics().FixedCols);
  }
}
BENCHMARK(BM_PageRightAndDownThenDraw)->Unit(benchmark::kMillisecond);

void BM_ConservedHighlight(benchmark::State& state) {
  auto e = Explorer();
  for (auto _ : state) {
    e->Data()->ClearCountedAttrs();
    e->HighlightSitesClick(kest::hsConserved);
    benchmark::DoNotOptimize(e->Data()->NoOfSitesOfAttr[8]);
    state.PauseTiming();
    e->HighlightSitesClick(kest::hsConserved);  // off again
    state.ResumeTiming();
  }
  state.counters["data_peak_MB"] = static_cast<double>(Big().DataPeakKb) / 1024.0;
  state.counters["peak_MB"] = static_cast<double>(PeakKb()) / 1024.0;
}
BENCHMARK(BM_ConservedHighlight)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 random rows of 100,000 sites, 2 % gaps.
std::unique_ptr<kest::TD_InputSeqData> MotifData() {
  std::mt19937_64 rng(48);
  const char* out = std::getenv("KEST_BENCH_OUT");
  std::ofstream fasta;
  if (out) fasta.open(std::string(out) + "/motif.fasta");
  return Generated(1000, "row_", [&](int i, std::string& seq) {
    for (char& c : seq) c = rng() % 50 == 0 ? '-' : "ACGT"[rng() & 3];
    if (fasta) fasta << ">row_" << i + 1 << "\n" << seq << "\n";
  });
}

// The count of a 6-letter motif from the window: the copy taken on the window thread, the whole count up
// to its shown result, and the grid drawn again and again meanwhile (its slowest frame).
void BM_MotifCountWhileDrawing(benchmark::State& state) {
  // The count reports through the window thread's event loop.
  kest::TQtUIServices ui;
  kest::IUIServices* before = kest::SetUIServices(&ui);
  auto data = MotifData();
  kest::TVS_SeqDataExplorer view;
  kest::SetVS_SeqDataExplorer(&view);
  kest::TV_SeqDataExplorer e(data.get(), &view);
  e.resize(1920, 1080 + 120);
  e.Initialize();
  e.Grid()->resize(1920, 1080);
  e.UpdateScrollBars(false);
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    QElapsedTimer whole;
    whole.start();
    e.StartMotifCount("GAYTRC");
    const double startMs = static_cast<double>(whole.nsecsElapsed()) / 1e6;
    int frames = 0;
    double slowest = 0;
    while (e.MotifCountLabel()->text() == "Counting motifs...") {
      QElapsedTimer frame;
      frame.start();
      e.Grid()->render(&image);
      QCoreApplication::processEvents();
      slowest = std::max(slowest, static_cast<double>(frame.nsecsElapsed()) / 1e6);
      ++frames;
    }
    state.SetIterationTime(static_cast<double>(whole.nsecsElapsed()) / 1e9);
    state.counters["start_ms"] = startMs;
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
  }
  std::printf("%s\n", e.MotifCountLabel()->text().toStdString().c_str());
  kest::SetUIServices(before);
}
BENCHMARK(BM_MotifCountWhileDrawing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
