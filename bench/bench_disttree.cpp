// Neighbour joining on random matrices (the full row scan beside the bounded search) and a 500-replicate
// NJ bootstrap on 1, 2 and 4 workers; see bench/README.md. "bench_disttree phylip N FILE" writes the
// seeded N-taxon matrix as PHYLIP text for the peer, "bench_disttree native N FILE" the same values as the
// program's own distance file; "bench_disttree nj N scan|bounded|lower [FILE]" joins it once in a process of
// its own (for whole-process timings and peak memory; "lower" keeps only the lower triangle). With FILE the
// matrix is the native file read as the program reads it (header, matrix, distance data set), with the
// reading's seconds on standard error; without it, it is made in memory. "bench_disttree read N FILE" only
// reads the file so (header, matrix, distance data set) and ends, to be timed beside cat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "BenchHeap.h"
#include "analysis/DistPack.h"
#include "core/DistanceMatrix.h"
#include "core/KestErrors.h"
#include "data/D_InputDistData.h"
#include "data/OtuInfo.h"
#include "distance/DistSequences.h"
#include "distance/NucDist.h"
#include "formats/LexDist.h"
#include "tree/TreeData.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treebuild/JoinKernels.h"
#include "treebuild/TreeComputer.h"

namespace {

using namespace kest;

void FillRandom(PDistanceMatrix m, int n, bool full = true) {
  std::mt19937_64 e(static_cast<uint64_t>(n));
  std::uniform_real_distribution<double> u(0.05, 1.0);
  for (int i = 0; i < n; ++i) {
    m[i][i] = 0;
    for (int j = 0; j < i; ++j) {
      m[i][j] = u(e);
      if (full) m[j][i] = m[i][j];
    }
  }
}

// Second argument: 0 the full row scan (the kernel before the bounded search), 1 the bounded search.
void BM_NJ(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TDistMatrixGuard m(n, true);
  FillRandom(m.Get(), n);
  for (auto _ : state) {
    TTreeData tree(n, true, false, false);
    TNJTreeComputer nj(&tree, m.Get());
    nj.Kernel = state.range(1) ? jkBounded : jkAvx2;
    nj.Compute();
    benchmark::DoNotOptimize(tree.GetBLen(0));
  }
}
BENCHMARK(BM_NJ)
    ->ArgsProduct({{100, 300, 1000, 3000, 5000, 10000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_NJBootstrap500(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const int n = 100, sites = 1000;
  std::mt19937_64 e(7);
  std::vector<std::string> texts(n, std::string(sites, 'A'));
  const char* bases = "ACGT";
  for (int s = 0; s < sites; ++s) texts[0][s] = bases[e() % 4];
  for (int i = 1; i < n; ++i) {
    texts[i] = texts[e() % i];
    for (char& c : texts[i])
      if (e() % 100 < 4) c = bases[e() % 4];
  }
  TDistPack pack;
  pack.Clear();
  pack.AddType(gdOneNuc);
  pack.AddType(gdJukesCantor);
  TDistSeqList seqs;
  for (const auto& t : texts) seqs.push_back(EncodeNucleotides(t));
  TNucDist dist;
  dist.SetDistPack(&pack);
  dist.SetSequences(&seqs, sites);
  TDistMatrixGuard lower(n, false), full(n, true);
  dist.D = lower.Get();
  dist.ComputeDistances();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) full[i][j] = full[j][i] = lower[i][j];
  for (auto _ : state) {
    TTreeData tree(n, true, false, false);
    TBootstrapNJThread boot(&tree, full.Get());
    boot.SetDistEstimator(dist, false);
    boot.SetNumThreads(workers);
    boot.NoOfReplicates = 500;
    boot.MasterSeed = 1;
    boot.Start();
    boot.WaitFor();
    benchmark::DoNotOptimize(boot.ReplicatesDone);
  }
}
BENCHMARK(BM_NJBootstrap500)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program's road from a native distance file: the reader, then the distance data set the opened data
// holds, whose rows fill the matrix the joining takes.
// Without m, the data set is all.
void ReadNativeMatrix(const char* file, PDistanceMatrix m, int n, bool full) {
  const auto start = std::chrono::steady_clock::now();
  TLexDist reader;
  reader.OpenFile(file);
  reader.ReadHeader();
  reader.Read();
  const auto read = std::chrono::steady_clock::now();
  const auto data = reader.BuildDistData();
  const auto built = std::chrono::steady_clock::now();
  if (data->NoOfTaxa != n) throw EKestError("the file holds another number of taxa");
  for (int i = 0; m && i < n; ++i) {
    const double* row = data->OtuInfos->GetInfo(i)->Distances();
    for (int j = 0; j < (full ? n : i + 1); ++j) m[i][j] = row[j];
  }
  const auto done = std::chrono::steady_clock::now();
  std::fprintf(stderr, "read %s: %.3f s (file %.3f s, data set %.3f s, matrix %.3f s; %d threads)\n", file,
               std::chrono::duration<double>(done - start).count(),
               std::chrono::duration<double>(read - start).count(),
               std::chrono::duration<double>(built - read).count(),
               std::chrono::duration<double>(done - built).count(), reader.ReadThreads);
}

}  // namespace

int main(int argc, char** argv) {
  kest::bench::StartWithProgramHeap(argc, argv);
  const bool phylip = argc == 4 && std::strcmp(argv[1], "phylip") == 0;
  if (phylip || (argc == 4 && std::strcmp(argv[1], "native") == 0)) {
    const int n = std::stoi(argv[2]);
    TDistMatrixGuard m(n, true);
    FillRandom(m.Get(), n);
    std::FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    if (phylip) {
      std::fprintf(f, "%d\n", n);
      for (int i = 0; i < n; ++i) {
        std::fprintf(f, "t%d", i);
        for (int j = 0; j < n; ++j) std::fprintf(f, " %.10f", m[i][j]);
        std::fprintf(f, "\n");
      }
    } else {
      std::fprintf(f, "#kest\n!Title random;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=%d;\n", n);
      for (int i = 0; i < n; ++i) std::fprintf(f, "#t%d\n", i);
      for (int i = 1; i < n; ++i) {
        // The reader takes lines of up to 99,999 characters: long rows are wrapped.
        for (int j = 0; j < i; ++j)
          std::fprintf(f, j == 0 ? "%.10f" : j % 1000 ? " %.10f" : "\n%.10f", m[i][j]);
        std::fprintf(f, "\n");
      }
    }
    std::fclose(f);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) {
    ReadNativeMatrix(argv[3], nullptr, std::stoi(argv[2]), false);
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "nj") == 0) {
    const int n = std::stoi(argv[2]);
    const char* file = argc == 5 ? argv[4] : nullptr;
    TTreeData tree(n, true, false, false);
    if (std::strcmp(argv[3], "lower") == 0) {
      // The same values in a lower triangle alone (half the memory), joined by the bounded search.
      TDistMatrixGuard m(n, false);
      if (file)
        ReadNativeMatrix(file, m.Get(), n, false);
      else
        FillRandom(m.Get(), n, false);
      JoinClusters(jcNJ, m.Get(), n, tree, nullptr, nullptr, jkBounded);
    } else {
      TDistMatrixGuard m(n, true);
      if (file)
        ReadNativeMatrix(file, m.Get(), n, true);
      else
        FillRandom(m.Get(), n);
      TNJTreeComputer nj(&tree, m.Get());
      nj.Kernel = std::strcmp(argv[3], "scan") == 0 ? jkAvx2 : jkBounded;
      nj.Compute();
    }
    std::printf("last join %d %d, root branch %.17g\n", tree.GetNode(n - 2).des1, tree.GetNode(n - 2).des2,
                tree.GetBLen(tree.GetNode(n - 2).des1));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
