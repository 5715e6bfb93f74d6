#include "external/MuscleLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <unistd.h>

#include "alignment/MuscleAlignSeam.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "data/D_Sequences.h"
#include "external/AppOptionsWindow.h"
#include "external/ChildProcess.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;

// A progress line in the fixed columns of MUSCLE 3.
std::string V3Line(const char* memoryPercent, const char* percent, const char* status) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "00:00:01%6d MB(%s%%)  Iter%4d  %6s%% %s", 12, memoryPercent, 1, percent,
                status);
  return buf;
}

struct TEvents {
  std::vector<std::string> Rows;  // "name=value" status rows, "line:" and "percent:" entries in order
  void Connect(TMuscleLink& link) {
    link.OnOutputLine = [this](const std::string& l) { Rows.push_back("line:" + l); };
    link.OnPercent = [this](int p) { Rows.push_back("percent:" + std::to_string(p)); };
    link.OnStatusInfo = [this](const std::string& n, const std::string& v) { Rows.push_back(n + "=" + v); };
  }
};

// An options window that only remembers its help context.
class TNoteWindow : public IAppOptionsWindow {
 public:
  explicit TNoteWindow(int* context) : FContext(context) {}
  void SetHelpContext(int context) override { *FContext = context; }
  bool LoadJsonSettings(const std::string&, int) override { return true; }
  std::vector<std::string> GetCommandLineOptions() const override { return {}; }
  int ShowModal() override { return 0; }

 private:
  int* FContext;
};

TEST(MuscleLink, OptionsWindowComesFromTheInstalledFactoryWithTheToolsHelp) {
  int context = 0;
  void* owner = nullptr;
  SetAppOptionsFactory([&](void* o) -> std::unique_ptr<IAppOptionsWindow> {
    owner = o;
    return std::make_unique<TNoteWindow>(&context);
  });
  int marker = 0;
  TMuscleLink link(&marker);
  SetAppOptionsFactory(nullptr);
  EXPECT_NE(link.OptionsWindow, nullptr);
  EXPECT_EQ(owner, &marker);
  EXPECT_EQ(context, 2027);
  EXPECT_EQ(TMuscleLink().OptionsWindow, nullptr);
}

TEST(MuscleLink, ProgressLinesBecomeStatusRowsAndPercent) {
  const std::string at80 = V3Line("80", "100.00", "K-mer dist pass 1");
  const std::string at81 = V3Line("81", " 50.00", "Align node");
  struct Case {
    const char* name;
    std::string chunk;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"memory 80 gives no warning",
       at80,
       {"line:" + at80, "percent:100", "Memory Used (MB)=12", "Status=K-mer dist pass 1", "Iteration:=1"}},
      {"memory 81 warns",
       at81 + "\n",
       {"line:" + at81, "percent:50", "Warning=Memory low, only 19% left", "Memory Used (MB)=12",
        "Status=Align node", "Iteration:=1"}},
      {"a non-numeric percent is skipped for the line before it",
       at80 + "\n" + V3Line("80", "ab.cd", "Refine"),
       {"line:" + at80, "percent:100", "Memory Used (MB)=12", "Status=K-mer dist pass 1", "Iteration:=1"}},
      {"no progress line, no event", "MUSCLE v3.8 by Robert\nsome text\n", {}},
      {"the form of version 5, last line first",
       "00:00 8.9Mb     6.7% Calc posteriors\r00:02 1.5Gb    22.4% Refining\r00:02 1.5G",
       {"line:00:02 1.5Gb    22.4% Refining", "percent:22", "Memory Used (MB)=1536", "Status=Refining"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMuscleLink link;
    TEvents events;
    events.Connect(link);
    link.ProcessOutput(c.chunk);
    EXPECT_EQ(events.Rows, c.rows);
  }
}

TEST(MuscleLink, EveryLineOfARealVersion5RunParses) {
  const std::string text = ReadFileBytes(DataPath("external/muscle5_progress.txt"));
  size_t lines = 0;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    TMuscleProgress p;
    const std::string line = text.substr(start, end - start);
    EXPECT_TRUE(ParseMuscleProgressLine(line, p)) << line;
    EXPECT_GE(p.Percent, 0);
    EXPECT_LE(p.Percent, 100);
    EXPECT_FALSE(p.Status.empty());
    ++lines;
  }
  EXPECT_GT(lines, 4u);
}

TEST(MuscleLink, LogAndOutputDecideTheFailureCode) {
  const auto dir = MakeTempDir("mlog");
  const std::string good = ReadFileBytes(DataPath("external/muscle5_good.log"));
  const std::string fatal = ReadFileBytes(DataPath("external/muscle5_fatal.log"));
  struct Case {
    const char* name;
    const char* log;  // null: no log file
    std::string text;
    bool output;
    int32_t exitCode;
    uint8_t kind;
  };
  const std::vector<Case> cases = {
      {"version 3 log ends normally", "", "MUSCLE v3\nIter 1\nFinished at 12:00\n", true, 0, akNone},
      {"version 5 log ends normally", "", good, true, 0, akNone},
      {"no output file", "", good, false, 0, akNoOutputFile},
      {"not completed", "", "Started\nAlignment not completed\n", true, 0, akNotCompleted},
      {"log ends early", "", "Started\nIter 1\n", true, 0, akLogNotEnded},
      {"fatal error before Finished", "", "Started\nFatal error here\nFinished\n", true, 0, akFatalError},
      {"version 5 fatal error", "", fatal, false, 1, akFatalError},
      {"out of memory", "", "*** OUT OF MEMORY ***\nFinished\n", true, 0, akOutOfMemory},
      {"memory limit", "", "*** Max MEMORY SPECIFIED EXCEEDED***\nFinished\n", true, 0, akMemoryLimit},
      {"empty log", "", "", true, 0, akNoLog},
      {"no log after a failed run", nullptr, "", true, 1, akNoLog},
      {"no log after a clean run with output", nullptr, "", true, 0, akNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMuscleLink link;
    link.OutputFile = (dir / "out.fa").string();
    link.LogFile = (dir / "run.log").string();
    std::filesystem::remove(link.OutputFile);
    std::filesystem::remove(link.LogFile);
    if (c.output) WriteFileBytes(link.OutputFile, ">TX0\nAC\n");
    if (c.log) WriteFileBytes(link.LogFile, c.text);
    link.ExitCode = c.exitCode;
    link.CheckLog(0);
    EXPECT_EQ(link.ErrorKind, c.kind);
  }
  EXPECT_EQ(TMuscleLink::ErrorMessageFor(akOutOfMemory),
            "MUSCLE alignment failed with an \"OUT OF MEMORY\" error.");
  EXPECT_EQ(TMuscleLink::ErrorMessageFor(12), "MUSCLE produced an unknown error code");
}

std::unique_ptr<TSequenceList> Rows(const std::vector<std::string>& rows) {
  auto list = std::make_unique<TSequenceList>();
  for (const auto& r : rows) {
    auto s = std::make_unique<TSequence>();
    s->SeqData = r;
    list->Add(std::move(s));
  }
  return list;
}

TEST(MuscleLink, SettingsOnlyInputNamesRowsAndReplacesCharacters) {
  struct Case {
    const char* name;
    bool dna, protein;
    std::vector<std::string> rows;
    std::string fasta, replaced;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"nucleotides, lower case kept",
       true,
       false,
       {"ACGTN", "acgu-?x"},
       ">TX0\nACGTN\n>TX1\nacgu-NN\n",
       "N?x",
       {}},
      {"amino acids with a stop",
       false,
       true,
       {"MKB*W", "mk-lq"},
       ">TX0\nMKXXW\n>TX1\nmk-lq\n",
       "B*",
       {"Stop Codon(s) are found in the sequences. Is the correct genetic code selected."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMuscleLink link;
    link.IsDNA = c.dna;
    link.IsProtein = c.protein;
    link.SetSequences(Rows(c.rows));
    link.PrepareInputFiles();
    EXPECT_EQ(ReadFileBytes(link.InputFile), c.fasta);
    EXPECT_EQ(link.ReplacedCharacters, c.replaced);
    EXPECT_EQ(link.Messages, c.messages);
    EXPECT_EQ(link.Options.front(), "-log=" + link.LogFile);
    EXPECT_NE(link.LogFile.find("Private/temp/MuscleRunLog_"), std::string::npos);
    EXPECT_EQ(link.Options.size(), c.dna ? 1u : 2u);
  }
  TMuscleLink single;
  single.IsDNA = true;
  single.SetSequences(Rows({"ACGT"}));
  try {
    single.PrepareInputFiles();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Error: No sequences were found for muscle alignment.  Please check your input data file.");
  }
}

TEST(MuscleLink, CommandLineFollowsTheVersionFound) {
  TMuscleLink link;
  link.InputFile = "/w/in.fa";
  link.OutputFile = "/w/out.fa";
  link.LogFile = "/w/run.log";
  const std::vector<std::string> options = {"-seqtype=Protein", "-maxiters=16", "-threads=1",
                                            "-log=/w/run.log"};
  std::vector<std::string> args;
  link.MajorVersion = 5;
  ASSERT_TRUE(link.GetCommandLineArgs(&options, args));
  EXPECT_EQ(args, (std::vector<std::string>{"-amino=", "-threads=1", "-align=/w/in.fa", "-output=/w/out.fa",
                                            "-log=/w/run.log"}));
  EXPECT_EQ(link.Messages, (std::vector<std::string>{"MUSCLE 5 has no option -maxiters; it was left out."}));
  link.MajorVersion = 3;
  ASSERT_TRUE(link.GetCommandLineArgs(&options, args));
  EXPECT_EQ(args,
            (std::vector<std::string>{"-seqtype=Protein", "-maxiters=16", "-threads=1", "-log=/w/run.log",
                                      "-in=/w/in.fa", "-out=/w/out.fa", "-log=/w/run.log"}));
}

std::vector<std::string> FastaRows(const std::string& text, std::vector<std::string>& names) {
  std::vector<std::string> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line[0] == '>') {
      names.push_back(line.substr(1));
      rows.emplace_back();
    } else if (!rows.empty()) {
      rows.back() += line;
    }
    pos = end + 1;
  }
  return rows;
}

TEST(MuscleLink, RealMuscleThroughTheLinkGivesTheRowsOfADirectRun) {
  const std::string exe = GetMuscleExePath();
  if (exe.empty()) GTEST_SKIP() << "muscle is not installed";
  const auto dir = MakeTempDir("mreal");
  const std::string input = DataPath("external/muscle5_input.fa").string();
  const std::string direct = (dir / "out.fa").string();
  TChildProcess p;
  p.Start(exe, {"-align", input, "-output", direct, "-threads", "1"}, dir.string());
  char buf[4096];
  while (p.Read(buf, sizeof buf) > 0) {
  }
  ASSERT_EQ(p.Wait().Code, 0);
  std::vector<std::string> names;
  const std::vector<std::string> aligned = FastaRows(ReadFileBytes(direct), names);
  std::vector<std::string> expected(aligned.size());
  for (size_t i = 0; i < names.size(); ++i) expected[std::stoi(names[i].substr(2))] = aligned[i];

  std::vector<std::string> unaligned;
  names.clear();
  unaligned = FastaRows(ReadFileBytes(input), names);
  bool finished = false;
  TMuscleAlignment result;
  std::string error;
  ASSERT_TRUE(AlignRowsWithMuscle(
      unaligned, {"-threads=1"}, true, false,
      [&](const TMuscleAlignment& r) {
        result = r;
        finished = true;
      },
      error))
      << error;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < until) {
    RecordingUI().ProcessQueuedCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(finished);
  EXPECT_TRUE(result.Success);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_TRUE(result.Messages.empty()) << result.Messages.front();
  EXPECT_EQ(result.Rows, expected);
}

// The alignment editor's aligner as the program installs it: the editor's own input and merge around the
// link give the rows of a direct run, and a stop from the editor's worker ends the run at once.
TEST(MuscleLink, InstalledEditorAlignerGivesTheDirectRowsAndStops) {
  const std::string exe = GetMuscleExePath();
  if (exe.empty()) GTEST_SKIP() << "muscle is not installed";
  const auto dir = MakeTempDir("meditor");
  const std::string input = DataPath("external/muscle5_input.fa").string();
  const std::string direct = (dir / "out.fa").string();
  TChildProcess p;
  p.Start(exe, {"-align", input, "-output", direct, "-threads", "1"}, dir.string());
  char buf[4096];
  while (p.Read(buf, sizeof buf) > 0) {
  }
  ASSERT_EQ(p.Wait().Code, 0);
  std::vector<std::string> names;
  const std::vector<std::string> aligned = FastaRows(ReadFileBytes(direct), names);
  std::vector<std::string> expected(aligned.size());
  for (size_t i = 0; i < names.size(); ++i) expected[std::stoi(names[i].substr(2))] = aligned[i];
  names.clear();
  const std::vector<std::string> rows = FastaRows(ReadFileBytes(input), names);

  const TMuscleAligner before = SetMuscleAligner(nullptr);
  InstallMuscleAligner();
  ASSERT_TRUE(MuscleAligner());
  const TMuscleInput in = MakeMuscleInput(rows, true);
  TMuscleAlignRequest request;
  request.IsDNA = true;
  request.Options = {"-threads=1"};
  request.InputFasta = in.Fasta;
  std::atomic<bool> cancel{false};
  const TMuscleAlignResult r = MuscleAligner()(request, cancel);
  ASSERT_TRUE(r.Succeeded) << r.Message;
  EXPECT_FALSE(r.Cancelled);
  EXPECT_EQ(r.ExitStatus, msOk);
  const TMuscleMerge merged = MergeMuscleResult(r.ResultFasta, names, rows, in.ReplacedChars, true);
  EXPECT_TRUE(merged.Warning.empty()) << merged.Warning;
  EXPECT_EQ(merged.Rows, expected);

  // Random rows keep MUSCLE busy for many seconds.
  std::mt19937 random(92);
  std::vector<std::string> slow;
  for (int i = 0; i < 300; ++i) {
    std::string row;
    for (int k = 0; k < 300; ++k) row += "ACGT"[random() % 4];
    slow.push_back(row);
  }
  request.InputFasta = MakeMuscleInput(slow, true).Fasta;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const TMuscleAlignResult stopped = MuscleAligner()(request, cancel);
  stopper.join();
  EXPECT_TRUE(stopped.Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The stopped run's input, output and log are gone.
  for (const std::string& file :
       {MuscleInputFileName(), MuscleResultFileName(),
        GetPrivateFilePath("Private/temp/MuscleRunLog_" + std::to_string(getpid()) + ".txt")})
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  SetMuscleAligner(before);
}

}  // namespace
}  // namespace kest
