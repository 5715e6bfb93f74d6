// External programs through their links beside the same commands run directly, and the cost of pumping a
// large output through the runner. Usage: bench_external <tests/data/external folder>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchClock.h"
#include "core/ProgramPaths.h"
#include "data/D_Sequences.h"
#include "external/IQTreeLink.h"
#include "external/MuscleLink.h"

using namespace kest;
namespace fs = std::filesystem;

namespace {

// User plus system time of this process with all its threads. RUSAGE_SELF leaves out child
// processes, so the time a launched program burns is not in it. 2 s and 500,000 microseconds give
// 2.5.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A link with next to no work of its own: no input files, fixed arguments, and output that is
// counted and dropped, so that the measured cost is that of running the program and moving its
// text.
class TPumpLink : public TAppLink {
 public:
  void PrepareInputFiles() override {}
  bool GetCommandLineArgs(const std::vector<std::string>*, std::vector<std::string>& args) override {
    args = {"pump", "200"};
    return true;
  }
  void ProcessOutput(const std::string& text) override { Seen += text.size(); }
  size_t Seen = 0;
};

// Inside single quotes the shell neither splits at spaces nor expands $, so a path such as /tmp/a
// b stays one argument.
std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::path("tests/data/external");
  // The process id keeps two runs at the same time in separate folders.
  const fs::path work = fs::temp_directory_path() / ("kest_bench_external_" + std::to_string(getpid()));
  fs::create_directories(work);
  // Set ahead of the path lookups and links below, so that code consulting these variables gets
  // the work folder.
  setenv("XDG_DATA_HOME", work.c_str(), 1);
  setenv("XDG_CONFIG_HOME", work.c_str(), 1);

  // MUSCLE: 16 random-root sequences of 400 sites, one thread.
  if (!GetMuscleExePath().empty()) {
    std::mt19937 random(87);
    std::string root;
    for (int k = 0; k < 400; ++k) root += "ACGT"[random() % 4];
    auto list = std::make_unique<TSequenceList>();
    std::ofstream fa(work / "in.fa");
    for (int i = 0; i < 16; ++i) {
      std::string s = root;
      // At most 40 of the 400 sites, 10 %, differ from the root: a position can be drawn twice,
      // and the drawn base can equal the old one.
      for (int k = 0; k < 40; ++k) s[random() % s.size()] = "ACGT"[random() % 4];
      fa << ">TX" << i << "\n" << s << "\n";
      auto seq = std::make_unique<TSequence>();
      seq->SeqData = s;
      list->Add(std::move(seq));
    }
    // The stream is still in scope when the direct command reads the file; without closing it, the
    // last buffered records could be absent.
    fa.close();
    TMuscleLink link;
    link.IsDNA = true;
    link.SetSequences(std::move(list));
    link.Options = {"-threads=1"};
    const double viaLink = bench::Seconds([&] { link.Align(); });
    const std::string cmd = Quote(GetMuscleExePath()) + " -align " + Quote((work / "in.fa").string()) +
                            " -output " + Quote((work / "out.fa").string()) + " -threads 1 > /dev/null 2>&1";
    const double direct = bench::Seconds([&] { std::system(cmd.c_str()); });
    std::printf("muscle 16x400: link %.3f s, direct %.3f s, ratio %.3f (exit %d)\n", viaLink, direct,
                viaLink / direct, link.ExitCode.load());
  }

  // IQ-TREE 2: the 12-taxon fixture with 1000 ultrafast bootstrap replicates.
  if (!GetIQTreeExePath().empty()) {
    auto link = std::make_unique<TIQTreeLink>();
    fs::copy_file(data / "iqtree12.nex", link->InputAlignment, fs::copy_options::overwrite_existing);
    // These settings mirror -bb 1000 -seed 1 -nt 1 -m HKY+G in the direct command; a change on one
    // side needs the same on the other, or the ratio compares different work.
    link->Options = {"-bsflag=-bb", "-bsrep=1000", "-seed=1", "-nt=1", "-m=HKY+G"};
    const double viaLink = bench::Seconds([&] { link->Launch(); });
    fs::copy_file(data / "iqtree12.nex", work / "aln.nex", fs::copy_options::overwrite_existing);
    const std::string cmd = Quote(GetIQTreeExePath()) + " -s " + Quote((work / "aln.nex").string()) +
                            " -pre " + Quote((work / "direct").string()) +
                            " -bb 1000 -seed 1 -nt 1 -m HKY+G > /dev/null 2>&1";
    const double direct = bench::Seconds([&] { std::system(cmd.c_str()); });
    std::printf("iqtree2 12 taxa -bb 1000: link %.3f s, direct %.3f s, ratio %.3f (exit %d)\n", viaLink,
                direct, viaLink / direct, link->ExitCode.load());
  }

  // 200 MB of output through the runner, beside the same program writing to /dev/null.
  {
    TPumpLink link;
    link.ExePath = (data / "fake_tool.sh").string();
    const double cpu0 = CpuSeconds();
    const double viaLink = bench::Seconds([&] { link.Run(); });
    const double cpu = CpuSeconds() - cpu0;
    const std::string cmd = Quote(link.ExePath) + " pump 200 > /dev/null";
    const double direct = bench::Seconds([&] { std::system(cmd.c_str()); });
    std::printf(
        "pump 200 MB: link %.3f s wall, %.3f s CPU in this process, %zu bytes; direct to /dev/null %.3f s; "
        "ratio %.3f; peak RSS %ld kB\n",
        viaLink, cpu, link.Seen, direct, viaLink / direct, bench::PeakKB());
  }
  // Each link lives in a block that has ended by now, so its destructor has run before the folder
  // goes.
  fs::remove_all(work);
  return 0;
}
