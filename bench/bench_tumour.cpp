// Tumour data: reading a large read-count file (beside numpy reading the same file in the same run), and
// the ZEZI imputation of simulated single cells timed per stage. See bench/README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchHeap.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/RuntimeProgress.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "tumour/data/TumourParsers.h"
#include "tumour/zezi/ZeziThread.h"

using namespace kest;

namespace {

// Runs the command through the shell, waits for it to end and returns what it printed; empty if
// the pipe cannot be opened.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

void Reads(const std::string& simulator, const std::filesystem::path& dir, int snvs, int samples) {
  const std::string file = (dir / "reads.txt").string();
  Run("/usr/bin/python3 " + simulator + " --bench-reads " + std::to_string(snvs) + " " +
      std::to_string(samples) + " " + file);
  // Paired rounds: the rows through the tokens (the road every row took before), from the bytes, then numpy.
  auto parse = [&](bool tokensOnly) {
    TDefaultCloneDataParser parser;
    parser.TokenRowsOnly = tokensOnly;
    parser.SetFileName(file);
    std::string msg;
    bool ok = false;
    const double t = bench::Seconds([&] { ok = parser.Parse(msg); });
    if (!ok) std::printf("parse failed: %s\n", msg.c_str());
    return t;
  };
  // Python times loadtxt itself and prints the seconds, so its start and the import of numpy are
  // not counted; skiprows leaves out the header line.
  const std::string numpyCommand = "/usr/bin/python3 -c \"import time, numpy; f='" + file +
                                   "'; t=time.perf_counter(); a=numpy.loadtxt(f, skiprows=1, "
                                   "dtype=numpy.int32); print(time.perf_counter()-t)\"";
  std::vector<double> tokens, bytes, numpy, before, after;
  for (int round = 0; round < 3; ++round) {
    tokens.push_back(parse(true));
    bytes.push_back(parse(false));
    numpy.push_back(std::atof(Run(numpyCommand).c_str()));
    // Ratios are taken within a round, so a machine that slows down over the run weighs on both
    // sides. Below 1 is faster than numpy: 0.5 s against 2.0 s gives 0.25.
    before.push_back(tokens.back() / numpy.back());
    after.push_back(bytes.back() / numpy.back());
    std::printf("round %d: tokens %.3f s, bytes %.3f s, numpy.loadtxt %.3f s\n", round + 1, tokens.back(),
                bytes.back(), numpy.back());
  }
  // Sorts its own copy, so the callers' vectors keep the order of the rounds; of three values it
  // returns the one at index 1.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The ratio shown is the median of the rounds' ratios, not the ratio of the medians: tokens 2,
  // 3, 4 against numpy 1, 3, 2 give 2.00, while the medians alone would give 1.50.
  std::printf(
      "read counts %d SNVs x %d samples (median of 3): tokens %.3f s (ratio %.2f), bytes %.3f s (ratio "
      "%.2f), "
      "numpy.loadtxt %.3f s; peak %ld kB\n",
      snvs, samples, median(tokens), median(before), median(bytes), median(after), median(numpy),
      bench::PeakKB());
}

void Zezi(const std::string& simulator, const std::filesystem::path& dir, int cells, int sites) {
  const std::string file = (dir / "cells.fas").string();
  Run("/usr/bin/python3 " + simulator + " --bench-cells " + std::to_string(cells) + " " +
      std::to_string(sites) + " " + file);
  TStringList seqs, names;
  std::ifstream in(file);
  // A name goes in without its '>', and each other line counts as a whole sequence, so the file
  // must hold every sequence on one line for names and sequences to pair up by index.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) (line[0] == '>' ? names : seqs).Add(line[0] == '>' ? line.substr(1) : line);
  TTreeRun run;
  run.Info = std::make_unique<TAnalysisInfo>();
  run.Progress = std::make_unique<TRuntimeProgress>();
  TAnalysisInfo& info = *run.Info;
  info.InitialUsrOperation = dtdoZEZI;
  info.MyDistPack = std::make_unique<TDistPack>();
  info.MyDistPack->AddType(gdOneNuc);
  info.MyDistPack->AddType(gdJukesCantor);
  info.MyTreePack = std::make_unique<TTreePack>();
  for (TTreeType t : {ttInferTree, ttML, ttAncState}) info.MyTreePack->AddType(t);
  info.ReplaceSeqStrings(seqs);
  info.MyOtuNames.Assign(names);
  info.NoOfSeqs = seqs.Count();
  info.NoOfSites = sites;
  info.NumberOfThreads = 1;
  info.MLSearchFilter = -1;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  // info only borrows the progress object; run owns both, and moving run into the thread moves the
  // owning pointers, not the objects, so this pointer stays good.
  info.SetRuntimeProgress(run.Progress.get());
  TZeziThread z(std::move(run), 2.0);
  auto last = std::chrono::steady_clock::now();
  const auto start = last;
  // Each progress call takes the next label, the first getting "search 1", so the order and number
  // of labels must match the calls the thread makes.
  static const char* const stages[] = {
      "search 1",     "posteriors 1",         "search 2", "posteriors 2", "search 3",
      "posteriors 3", "clones + final search"};
  int stage = 0;
  z.OnProgress = [&](int32_t percent) {
    // The time since the previous call is the length of the stage that has just ended.
    const auto now = std::chrono::steady_clock::now();
    std::printf("  %-22s %3d %%  %.2f s\n", stages[stage++], percent,
                std::chrono::duration<double>(now - last).count());
    std::fflush(stdout);
    last = now;
    return false;
  };
  std::printf("ZEZI %d cells x %d sites, 1 thread:\n", cells, sites);
  z.Start();
  // The callback uses this function's locals by reference, so they must live until the thread has
  // ended.
  z.WaitFor();
  std::printf("  total %.2f s, %s; peak %ld kB\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              z.Success() ? "done" : z.GetMessagesText().c_str(), bench::PeakKB());
}

}  // namespace

int main(int argc, char** argv) {
  bench::StartWithProgramHeap(argc, argv);
  InstallAnalysisInfoParts();
  const std::string simulator = std::string(KEST_SOURCE_DIR) + "/tests/data/tumour/simulate.py";
  const auto dir = std::filesystem::temp_directory_path() / "kest_bench_tumour";
  std::filesystem::create_directories(dir);
  // An unknown word runs neither part. "zezi 400 1000" runs 400 cells x 1,000 sites; without sizes
  // it is 200 x 2,000.
  const std::string what = argc > 1 && std::string(argv[1]) != "--small-pages" ? argv[1] : "all";
  if (what == "all" || what == "reads") Reads(simulator, dir, 100000, 100);
  if (what == "all" || what == "zezi")
    Zezi(simulator, dir, argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 2000);
  return 0;
}
