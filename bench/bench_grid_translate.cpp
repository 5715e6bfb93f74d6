// The grid's translation and untranslation of 2,000 x 30,000 coding nucleotides, and its gap-only removal
// and motif search on 10,000 x 100,000 sites. The rows and the grid's results go to files in the folder
// given, for bench/grid_translate_vs_python.sh to time Biopython and Python re on the same rows.
// Run: build/bin/bench_grid_translate OUT_DIR [rows sites rows2 sites2]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "BenchClock.h"
#include "alignment/AlignGridCore.h"

namespace {

using namespace kest;

using bench::Seconds;

struct TLcg {
  uint64_t X;
  uint64_t operator()(uint64_t n) {
    X = X * 6364136223846793005ULL + 1442695040888963407ULL;
    return (X >> 33) % n;
  }
};

void Write(const std::string& path, const TAlignGridCore& g) {
  std::ofstream out(path, std::ios::binary);
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) out << g.SequenceAt(i)->GetSeqData() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_grid_translate OUT_DIR [rows sites rows2 sites2]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int rows = argc > 5 ? std::atoi(argv[2]) : 2000;
  const int sites = argc > 5 ? std::atoi(argv[3]) : 30000;
  const int rows2 = argc > 5 ? std::atoi(argv[4]) : 10000;
  const int sites2 = argc > 5 ? std::atoi(argv[5]) : 100000;
  TLcg next{20261216};

  {
    TSequenceList list;
    std::string base(static_cast<std::size_t>(sites), 'A');
    for (char& c : base) c = "ACGT"[next(4)];
    for (int i = 0; i < rows; ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = "c" + std::to_string(i);
      std::string d = base;
      for (char& c : d)
        if (next(20) == 0) c = "ACGT"[next(4)];
      s->SetSeqData(std::move(d));
      list.Add(std::move(s));
    }
    TAlignGridCore g;
    g.AssignSequences(list);
    Write(dir + "/coding.txt", g);
    const double there = Seconds([&] { g.TranslateToProtein(); });
    Write(dir + "/protein.txt", g);
    const double back = Seconds([&] { g.UntranslateToDNA(); });
    std::printf("translation %d x %d: grid %.3f s, untranslation %.3f s\n", rows, sites, there, back);
  }

  {
    // Rows copy one random sequence (a gap in ten sites, every 40th site a gap in all rows) with a change at
    // one site in 200.
    TSequenceList list;
    std::string base(static_cast<std::size_t>(sites2), 'A');
    for (std::size_t k = 0; k < base.size(); ++k) base[k] = k % 40 == 7 ? '-' : "ACGTACGTA-"[next(10)];
    for (int i = 0; i < rows2; ++i) {
      auto s = std::make_unique<TSequence>();
      s->SeqName = "r" + std::to_string(i);
      std::string d = base;
      for (std::size_t k = 0; k < d.size(); ++k)
        if (k % 40 != 7 && next(200) == 0) d[k] = "ACGT-"[next(5)];
      s->SetSeqData(std::move(d));
      list.Add(std::move(s));
    }
    TAlignGridCore g;
    g.AdoptSequences(list);
    Write(dir + "/aligned.txt", g);
    const double removal = Seconds([&] { g.RemoveGapOnlySites(); });
    std::printf("gap-only removal %d x %d: grid %.3f s, %d sites left\n", rows2, sites2, removal,
                g.MaxSeqLength());
    Write(dir + "/nogaps.txt", g);
    int64_t hits = 0;
    g.SetSearchMotif("GAYTRC");
    const double search = Seconds([&] {
      for (int32_t r = 0; r < g.NoOfSeqs(); ++r)
        for (int32_t p = 1; (p = g.FindMotifForward(r, p)) > 0; ++p) ++hits;
    });
    std::printf("motif GAYTRC %d rows: grid %.3f s, %lld hits\n", rows2, search,
                static_cast<long long>(hits));
  }
  return 0;
}
