/*
 * Runs a scripted tool through TAppLink and checks what the link reports afterwards: exit code,
 * error kind, log lines, output chunks and the command line it built. TScriptLink supplies fixed
 * entries and collects output, while TConfigLink leaves the entries to the base class and its XML
 * lookup. Two tests stop a run midway, once from the output check and once from another thread,
 * and read the process ids the tool printed to see that its children are gone too. Run blocks
 * until the program has ended, so results are read after it returns or after the thread is joined.
 */
#include "external/AppLinker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "external/ChildProcess.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;

// A link that runs the scripted stand-in with fixed argument entries and keeps every chunk it is handed.
class TScriptLink : public TAppLink {
 public:
  explicit TScriptLink(std::vector<std::string> entries) : FEntries(std::move(entries)) {
    ExePath = DataPath("external/fake_tool.sh").string();
  }
  void PrepareInputFiles() override {}
  // Ignores the options it is given, so no configuration file is needed. Returning true lets the
  // run go ahead.
  bool GetCommandLineArgs(const std::vector<std::string>*, std::vector<std::string>& args) override {
    args = FEntries;
    return true;
  }
  // Chunks stay apart so that a test can see where one read ended. Joined gives the whole text.
  void ProcessOutput(const std::string& text) override { Chunks.push_back(text); }
  std::string Joined() const {
    std::string s;
    for (const auto& c : Chunks) s += c;
    return s;
  }
  std::vector<std::string> Chunks;

 private:
  std::vector<std::string> FEntries;
};

class TScriptThread : public TAppLinkThread {
 public:
  // Holds a reference, so the link has to outlive the thread.
  explicit TScriptThread(TScriptLink& link) : FLink(link) {}
  void Execute() override {
    ConnectLink(FLink);
    // The link is registered for the length of Run and cleared afterwards, so a later stop request
    // finds no finished link.
    SetProcessLink(&FLink);
    FLink.Run();
    SetProcessLink(nullptr);
  }

 private:
  TScriptLink& FLink;
};

// Pulls the number out of texts such as "child 123" or "left 124". Pass the joined output, since a
// chunk border may cut a number in two.
std::vector<pid_t> PidsIn(const std::string& text) {
  std::vector<pid_t> out;
  static const std::regex re("(child|left) ([0-9]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back(static_cast<pid_t>(std::stoi((*it)[2])));
  return out;
}

// Polls in 20 ms steps and looks at least once before giving up. An empty list counts as gone,
// which is why callers first assert that they found two ids.
bool AllGoneWithin(const std::vector<pid_t>& pids, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    bool alive = false;
    for (pid_t p : pids) alive = alive || ProcessAlive(p);
    if (!alive) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(AppLinker, ExitStatusesBecomeFailureCodesAndLogTexts) {
  struct Case {
    const char* mode;
    int32_t exitCode;
    uint8_t errorKind;
    std::vector<std::string> log;
  };
  // A signal is reported as 128 plus its number, so signal 11 gives 139. The two cases with exit
  // code 3 differ in error kind, so the code alone does not settle it.
  const std::vector<Case> cases = {
      {"chunks", 0, akNone, {}},
      {"exit2", 2, akOutOfMemory, {"fake_tool.sh finished with exit code 2"}},
      {"exit3", 3, akExitStatus, {"fake_tool.sh finished with exit code 3"}},
      {"exit3oom", 3, akOutOfMemory, {"fake_tool.sh finished with exit code 3"}},
      {"segv", 128 + 11, akExitStatus, {"fake_tool.sh ended by signal 11 (Segmentation fault)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TScriptLink link({c.mode});
    int finished = 0;
    link.OnFinished = [&](TAppLink&) { ++finished; };
    link.Run();
    EXPECT_EQ(link.ExitCode.load(), c.exitCode);
    EXPECT_EQ(link.ErrorKind, c.errorKind);
    EXPECT_EQ(link.Log, c.log);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(link.GetCancelled());
  }
}

TEST(AppLinker, ChunksArriveAsReadEvenInTheMiddleOfALine) {
  TScriptLink link({"chunks"});
  link.Run();
  EXPECT_EQ(link.Joined(), "first line\nsecond half\nthird line\n");
  // Guards front() below. The first chunk has to stop after "second ", so nothing may hold text
  // back until its line is complete.
  ASSERT_GE(link.Chunks.size(), 2u);
  EXPECT_EQ(link.Chunks.front(), "first line\nsecond ");
  EXPECT_EQ(link.BytesRead, link.Joined().size());
}

TEST(AppLinker, EntriesSplitAtTheFirstEqualsIntoFlagAndNonBlankValue) {
  // A bare path marked by a trailing "= " stays whole even when it holds "=" itself.
  TScriptLink link({"args", "-in=/tmp/a b=c.fa", "-gmedian=", "-blank=   ", "-out=x", "/tmp/k=1/list.txt= "});
  link.Run();
  EXPECT_EQ(link.Joined(),
            "[-in]\n[/tmp/a b=c.fa]\n[-gmedian]\n[-blank]\n[-out]\n[x]\n[/tmp/k=1/list.txt]\n");
  // The recorded command line is joined with plain spaces and no quotes, so it serves for reading,
  // not for splitting back into arguments.
  EXPECT_EQ(link.CommandLine,
            link.ExePath + " args -in /tmp/a b=c.fa -gmedian -blank -out x /tmp/k=1/list.txt");
  EXPECT_TRUE(link.Log.empty());
}

TEST(AppLinker, RelativeProgramPathIsTakenFromTheCallersFolder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(DataPath("external").parent_path());
  TScriptLink link({"args", "-x=1"});
  link.ExePath = "external/fake_tool.sh";
  link.Run();
  // The working folder belongs to the whole process, so it is put back before the checks.
  // Log.front() in the next check is evaluated only if the log is not empty.
  std::filesystem::current_path(here);
  EXPECT_TRUE(link.Log.empty()) << link.Log.front();
  EXPECT_EQ(link.Joined(), "[-x]\n[1]\n");
}

TEST(AppLinker, MissingProgramEndsInTheLog) {
  TScriptLink link({"args"});
  link.ExePath = "/nonexistent/tool";
  link.Run();
  ASSERT_EQ(link.Log.size(), 1u);
  // rfind with position 0 tests for a prefix; the reason after the colon is left open.
  EXPECT_EQ(link.Log[0].rfind("unable to start /nonexistent/tool: ", 0), 0u);
  EXPECT_EQ(link.ExitCode.load(), -1);
}

// The base reads its argument entries from an XML configuration.
class TConfigLink : public TAppLink {
 public:
  void PrepareInputFiles() override {}
  void ProcessOutput(const std::string&) override {}
  const std::vector<std::string>* GetArgOptions() override { return &Options; }
  std::vector<std::string> Options;
};

TEST(AppLinker, ConfigurationFindsCommandsByOptionName) {
  const auto dir = MakeTempDir("cfg");
  const std::string config = (dir / "tool.xml").string();
  // The padded " Iterations " and the upper-case NAME attribute must still match, while
  // "iterations" must not take the value meant for "Iterations".
  WriteFileBytes(config,
                 "<tool><group label=\"Search\">"
                 "<integer name=\" Iterations \" cmd=\"-maxiters\"/>"
                 "<double NAME=\"Gap Open\" cmd=\"-gapopen\"/>"
                 "<boolean name=\"Verbose\" cmd=\"-verbose\"/>"
                 "<integer name=\"iterations\" cmd=\"-wrongcase\"/>"
                 "</group><string name=\"NoCommand\"/></tool>");
  struct Case {
    std::string name, value, expected;
  };
  const std::vector<Case> cases = {
      {"Iterations", "16", "-maxiters=16"},
      {"Gap Open", "1.5", "-gapopen=1.5"},
      {"Verbose", "yes", "-verbose"},
      {"Unmatched", "3", ""},
      {"NoCommand", "x", ""},
  };
  TConfigLink link;
  link.ConfigFile = config;
  for (const Case& c : cases) link.Options.push_back(c.name + "=" + c.value);
  std::vector<std::string> args;
  ASSERT_TRUE(link.GetCommandLineArgs(link.GetArgOptions(), args));
  // Five options give three arguments: the unmatched name and the one without a command drop out,
  // and "Verbose=yes" becomes a bare flag.
  EXPECT_EQ(args, (std::vector<std::string>{"-maxiters=16", "-gapopen=1.5", "-verbose"}));

  // Without options there is nothing to build, and Run ends with a log line.
  TConfigLink empty;
  empty.ConfigFile = config;
  empty.ExePath = DataPath("external/fake_tool.sh").string();
  empty.Run();
  EXPECT_EQ(empty.Log, (std::vector<std::string>{"unable to generate command-line arguments"}));

  TConfigLink missing;
  missing.ConfigFile = (dir / "none.xml").string();
  missing.Options = {"Verbose=yes"};
  missing.ExePath = empty.ExePath;
  missing.Run();
  EXPECT_EQ(missing.Log, (std::vector<std::string>{"Missing config file for applinker: " + missing.ConfigFile,
                                                   "unable to generate command-line arguments"}));
}

TEST(AppLinker, StopRequestedByTheCheckEndsTheWholeTree) {
  TScriptLink link({"slow"});
  std::string seen;
  int finished = 0;
  link.OnFinished = [&](TAppLink&) { ++finished; };
  link.OnCheckCancel = [&](const std::string& text) {
    // Text is gathered over calls because "tick" may arrive split between two chunks.
    seen += text;
    return seen.find("tick") != std::string::npos;
  };
  link.Run();
  EXPECT_TRUE(link.GetCancelled());
  EXPECT_EQ(link.ExitCode.load(), kAbortExitCode);
  EXPECT_TRUE(link.Log.empty());
  EXPECT_EQ(finished, 1);
  const auto pids = PidsIn(seen);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_TRUE(AllGoneWithin(pids, 2000));
}

TEST(AppLinker, ThreadStopFromAnotherThreadEndsTheProgramAndItsChildren) {
  TScriptLink link({"slow"});
  // The output check runs during the worker's Run while this thread reads the same string, so both
  // sides take the lock.
  std::mutex lock;
  std::string seen;
  link.OnCheckCancel = nullptr;
  TScriptThread thread(link);
  thread.OnOutputCheckCancel = [&](const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    seen += text;
    return false;
  };
  ASSERT_TRUE(thread.Start());
  // Waits up to about 3 s for "tick 2", so that the tool is well under way when the stop comes.
  for (int i = 0; i < 300; ++i) {
    {
      std::lock_guard<std::mutex> g(lock);
      if (seen.find("tick 2") != std::string::npos) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  thread.RequestStop();
  // Joining first makes the link's plain fields readable from here.
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_TRUE(link.GetCancelled());
  EXPECT_EQ(link.ExitCode.load(), kAbortExitCode);
  EXPECT_TRUE(link.Log.empty());
  std::lock_guard<std::mutex> g(lock);
  const auto pids = PidsIn(seen);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_TRUE(AllGoneWithin(pids, 2000));
}

}  // namespace
}  // namespace kest
