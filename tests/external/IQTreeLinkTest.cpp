/*
 * Checks how TIQTreeLink turns an option list into iqtree2 arguments, names and cleans up its
 * working files, reads values out of the report and saves results for the user. Most tests call
 * the link directly; the ones that run the program go through RunLink, which hands the link to a
 * TIQTreeLinkThread and takes it back when the thread has ended. Links share one base path on
 * disk, so links alive at the same time are told apart by their Suffix. The tests that need
 * iqtree2 are skipped where it is not found.
 */
#include "external/IQTreeLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "external/ChildProcess.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;
namespace fs = std::filesystem;

TEST(IQTreeLink, OptionsBecomeTheCommandLine) {
  const auto dir = MakeTempDir("iqargs");
  const std::string partitions = (dir / "parts.nex").string();
  WriteFileBytes(partitions, "#nexus\n");
  // One row of the table: the options and user tree go in, and either the arguments or a single
  // error message must come out. A non-empty error marks a row that has to fail, and its middle is
  // then not looked at.
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string userTree;
    std::vector<std::string> middle;  // between "-pre=..." and the end
    std::string error;                // the message when building fails
  };
  // Order within the options matters. Model terms are added to the model already seen, so HKY, +F
  // and +G give -m=HKY+F+G, while a +F ahead of -m is lost. The bootstrap flag and count merge
  // into one argument placed after the others, and -nt=AUTO closes the list when no -nt was given.
  // Custom flags are split into name and value: "-alrt 1000 -abayes" gives "-alrt=1000" and
  // "-abayes=", and a word that starts with a dash begins a new flag, even after an equals sign.
  const std::vector<Case> cases = {
      {"model terms join", {"-m=HKY", "-freqtype=+F", "-ratetype=+G"}, "", {"-m=HKY+F+G", "-nt=AUTO"}, ""},
      {"frequency type before the model is dropped",
       {"-freqtype=+F", "-m=HKY"},
       "",
       {"-m=HKY", "-nt=AUTO"},
       ""},
      {"bootstrap flag and replicates",
       {"-bsflag=-bb", "-bsrep=1000", "-nt=1"},
       "",
       {"-nt=1", "-bb=1000"},
       ""},
      {"bootstrap flag without replicates",
       {"-bsflag=-bb"},
       "",
       {},
       "missing number of bootstrap replicates"},
      {"user tree wins over -t", {"-t=other.nwk"}, "user.nwk", {"-nt=AUTO"}, ""},
      {"-t kept without a user tree", {"-t=other.nwk"}, "Not Applicable", {"-t=other.nwk", "-nt=AUTO"}, ""},
      {"likelihood mapping drops the outgroup", {"-o=T01", "-lmap=200"}, "", {"-lmap=200", "-nt=AUTO"}, ""},
      {"custom flags", {"-custom-flags=-alrt 1000 -abayes"}, "", {"-alrt=1000", "-abayes=", "-nt=AUTO"}, ""},
      {"custom flags with =", {"-custom-flags= -wsr=-wbtl  "}, "", {"-wsr=", "-wbtl=", "-nt=AUTO"}, ""},
      {"custom flags of nothing", {"-custom-flags=="}, "", {}, "unable to parse additional command flags"},
      {"ascertainment without a model",
       {"+ASC=+ASC"},
       "",
       {},
       "the use of ascertainment bias correction requires that a model be specified"},
      {"ascertainment with a model", {"-m=GTR", "+ASC=+ASC"}, "", {"-m=GTR+ASC", "-nt=AUTO"}, ""},
      {"switches",
       {"-gmedian=yes", "-mtree=Enabled", "-mtree=Disabled", "-nt=2"},
       "",
       {"-gmedian=", "-mtree=", "-nt=2"},
       ""},
      {"code table and partitions",
       {"-code-table=CODON1", "-partition-file=" + partitions, "-partition-type=-sp"},
       "",
       {"-st=CODON1", "-sp=" + partitions, "-nt=AUTO"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIQTreeLink link;
    link.UserTreeFile = c.userTree;
    std::vector<std::string> args;
    const bool ok = link.GetCommandLineArgs(&c.options, args);
    if (!c.error.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(link.Messages, std::vector<std::string>{c.error});
      continue;
    }
    ASSERT_TRUE(ok) << link.Messages.front();
    // Rebuilds the fixed head of the arguments in the order the link must produce: alignment, user
    // tree, prefix, partition file, then the row's middle part.
    std::vector<std::string> expected{"-s=" + link.InputAlignment};
    // "Not Applicable" stands for no user tree, as the empty text does, so only the row with
    // user.nwk gets this argument.
    if (c.userTree == "user.nwk") expected.push_back("-t=user.nwk");
    expected.push_back("-pre=" + IQTreeResultBasePath() + link.Suffix);
    // Recognised by the first option alone, so a new row with a code table must list -code-table
    // first to get this argument.
    if (c.options[0].rfind("-code-table", 0) == 0) expected.push_back("-spp=" + link.PartitionFile);
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    EXPECT_EQ(args, expected);
  }
}

TEST(IQTreeLink, ValidationRejectsDuplicatesAndNotesTheModelTest) {
  auto link = TIQTreeLink::CreateKeepingFiles();
  std::string error;
  // Entries are compared whole, value included, and the message quotes the repeated one.
  EXPECT_FALSE(link->ValidateOptions({"-nt=2", "-nt=2"}, error));
  EXPECT_EQ(error, "duplicate command args?: the entry -nt=2 is given twice");
  EXPECT_TRUE(link->ValidateOptions({"-m=HKY"}, error));
  // NoModelTest follows the latest validated options: HKY sets it and TESTONLY clears it again on
  // the same link. The citation is empty while it is set.
  EXPECT_TRUE(link->NoModelTest);
  EXPECT_EQ(link->ModelTestCitation(), "");
  EXPECT_TRUE(link->ValidateOptions({"-m=TESTONLY"}, error));
  EXPECT_FALSE(link->NoModelTest);
  EXPECT_EQ(link->ModelTestCitation(), "Kalyaanamoorthy_et_al_2017");
}

TEST(IQTreeLink, MissingProgramIsReportedWithBothPlacesToLook) {
  const char* old = std::getenv("KEST_IQTREE_PATH");
  // Copied at once, because setenv may invalidate the text that getenv returned. Afterwards old
  // serves only to tell a variable that was set, even to nothing, from one that was not.
  const std::string kept = old ? old : "";
  setenv("KEST_IQTREE_PATH", "/nonexistent/iqtree2", 1);
  std::string error;
  // Must fail even on a machine with iqtree2 on the PATH, so a path set in the variable is not
  // passed over in favour of an installed program.
  EXPECT_FALSE(ExtractIQTreeFiles(error));
  EXPECT_EQ(error,
            "IQ-TREE2 was not found: set KEST_IQTREE_PATH to the program, or install iqtree2 on the PATH");
  if (old)
    setenv("KEST_IQTREE_PATH", kept.c_str(), 1);
  else
    unsetenv("KEST_IQTREE_PATH");
}

TEST(IQTreeLink, RunsSideBySideTakeFreeSuffixesAndCleanUp) {
  auto first = std::make_unique<TIQTreeLink>();
  EXPECT_EQ(first->Suffix, "");
  EXPECT_EQ(first->ResultsPrefix(), "IQTree-2-result");
  WriteFileBytes(first->InputAlignment, "#nexus\n");
  WriteFileBytes(first->TreeFile, "(a,b,c);\n");
  // The first link is still alive and its files are on disk, so the second must move on to "-1",
  // which then shows in its prefix and file names.
  auto second = std::make_unique<TIQTreeLink>();
  EXPECT_EQ(second->Suffix, "-1");
  EXPECT_EQ(second->ResultsPrefix(), "IQTree-2-result-1");
  EXPECT_EQ(second->InputAlignment, IQTreeResultBasePath() + "-1.nex");
  // The path is copied because the string inside the link goes away with it.
  const std::string tree = first->TreeFile;
  first.reset();
  EXPECT_FALSE(fs::exists(tree));
  auto kept = TIQTreeLink::CreateKeepingFiles();
  WriteFileBytes(kept->InputAlignment, "#nexus\n");
  const std::string input = kept->InputAlignment;
  kept.reset();
  EXPECT_TRUE(fs::exists(input));
  // A link from CreateKeepingFiles leaves its files behind when destroyed, so the test removes
  // this one itself.
  fs::remove(input);
}

TEST(IQTreeLink, ReportPhrasesBecomeProperties) {
  TIQTreeLink link;
  link.ReportLines = {
      "Type of analysis: tree reconstruction + ultrafast bootstrap (1000 replicates)",
      "Since you used ultrafast bootstrap (UFBoot) please also cite: ",
      "Log-likelihood of the tree: -3285.9112 (s.e. 77.0817)",
      "Log-likelihood of consensus tree: -3285.911171",
  };
  TPropertyValue v;
  ASSERT_TRUE(link.GetProperty("numbootreps", v));
  EXPECT_EQ(v.Text, "1000");
  // The value is the whole rest of the line, standard error included, and must not be mixed up
  // with the consensus line, which has a phrase of its own.
  EXPECT_EQ(link.LogLikelihoodStr(), "-3285.9112 (s.e. 77.0817)");
  EXPECT_EQ(link.ConsensusLogLikelihoodStr(), "-3285.911171");
  EXPECT_EQ(link.AnalysisTypeStr(), "tree reconstruction + ultrafast bootstrap (1000 replicates)");
  EXPECT_EQ(link.BootstrapTestCitation(), "Hoang_et_al_2018");
  // New lines must change the answers, so nothing read from the earlier report may linger. Without
  // the phrases the count is 0 and the texts are empty.
  link.ReportLines = {"Type of analysis: ModelFinder + tree reconstruction"};
  EXPECT_EQ(link.NumBootReps(), 0);
  EXPECT_EQ(link.BootstrapTestCitation(), "");
  EXPECT_EQ(link.LogLikelihoodStr(), "");
}

// Runs the link in its thread to the end.
std::unique_ptr<TIQTreeLink> RunLink(std::vector<std::string> options, std::string& messages) {
  auto link = std::make_unique<TIQTreeLink>();
  fs::copy_file(DataPath("external/iqtree12.nex"), link->InputAlignment,
                fs::copy_options::overwrite_existing);
  link->Options = std::move(options);
  TIQTreeLinkThread thread;
  // The thread owns the link from here on, and the local pointer is null until ReleaseLink gives
  // the link back.
  thread.SetLink(std::move(link));
  EXPECT_TRUE(thread.Start());
  // The messages and the link are taken only after the thread has ended, so nothing is still
  // writing to them.
  thread.WaitFor();
  messages = thread.MessagesText();
  return thread.ReleaseLink();
}

// Returns the text after the first occurrence of key up to the end of that line, without
// surrounding spaces or a trailing carriage return, or nothing if key is absent. "Type of
// analysis: ModelFinder" with the key "Type of analysis:" gives "ModelFinder". On a last line
// without a newline, substr stops at the end of the text.
std::string ReportLine(const std::string& file, const std::string& key) {
  const std::string text = ReadFileBytes(file);
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const size_t end = text.find('\n', at);
  std::string value = text.substr(at + key.size(), end - at - key.size());
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  return value;
}

bool SameTree(const std::string& a, const std::string& b, std::string& why) {
  TChildProcess p;
  p.Start("/usr/bin/python3", {DataPath("external/same_tree.py").string(), a, b}, "");
  char buf[512];
  // Drains the script's output into why before waiting, since a child can block while nobody reads
  // what it prints. Exit code 0 means the trees agree.
  for (size_t n; (n = p.Read(buf, sizeof buf)) > 0;) why.append(buf, n);
  return p.Wait().Code == 0;
}

TEST(IQTreeLink, RealIqtreeRunReadsBackItsReportAndTrees) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  std::string messages;
  // The fixed seed and single thread keep the run repeatable, which the comparison with the stored
  // tree relies on.
  auto link = RunLink({"-bsflag=-bb", "-bsrep=1000", "-seed=1", "-nt=1", "-m=HKY+G"}, messages);
  ASSERT_EQ(link->ExitCode.load(), 0) << messages;
  EXPECT_EQ(link->ErrorKind, akNone);
  EXPECT_EQ(link->LogLikelihoodStr(), ReportLine(link->ReportFile, "Log-likelihood of the tree:"));
  // Needed beside the comparison above: if the phrase were missing, both sides would be empty and
  // still equal.
  EXPECT_FALSE(link->LogLikelihoodStr().empty());
  EXPECT_EQ(link->AnalysisTypeStr(), "tree reconstruction + ultrafast bootstrap (1000 replicates)");
  EXPECT_EQ(link->NumBootReps(), 1000);
  EXPECT_EQ(link->BootstrapTestCitation(), "Hoang_et_al_2018");
  EXPECT_EQ(link->TreeFileCount(), 2);
  std::string why;
  EXPECT_TRUE(SameTree(link->TreeFile, DataPath("external/iqtree12_direct.treefile").string(), why)) << why;
  // The argument list uses "-pre=", while the command line separates name and value with a space.
  EXPECT_NE(link->CommandLine.find(" -pre " + IQTreeResultBasePath()), std::string::npos);

  auto test = RunLink({"-m=TESTONLY", "-nt=1"}, messages);
  ASSERT_EQ(test->ExitCode.load(), 0) << messages;
  // The link of the first run is still held, so this one has to take the next suffix.
  EXPECT_EQ(test->Suffix, "-1");
  EXPECT_EQ(test->AnalysisTypeStr(), ReportLine(test->ReportFile, "Type of analysis:"));
  EXPECT_EQ(test->NumBootReps(), 0);
  EXPECT_EQ(test->ModelTestCitation(), "Kalyaanamoorthy_et_al_2017");
  EXPECT_EQ(test->TreeFileCount(), 1);
}

TEST(IQTreeLink, RejectedOptionFailsWithTheExitStatus) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  std::string messages;
  auto link = RunLink({"--no-such-option=", "-nt=1"}, messages);
  EXPECT_EQ(link->ExitCode.load(), 2);
  EXPECT_EQ(link->ErrorKind, akExitStatus);
  // The log gets just the summary line, which is also the thread's message text; what the program
  // printed about the option is looked for in Messages.
  EXPECT_EQ(link->Log, std::vector<std::string>{"iqtree2 finished with exit code 2"});
  EXPECT_EQ(messages, "iqtree2 finished with exit code 2");
  std::string output;
  for (const auto& m : link->Messages) output += m;
  EXPECT_NE(output.find("--no-such-option"), std::string::npos);
}

TEST(IQTreeLink, SavingAsksOnlyWhenNamesAreTakenAndNumbersOnNo) {
  TIQTreeLink link;
  WriteFileBytes(link.TreeFile, "(a,b,c);\n");
  WriteFileBytes(link.LogFile, "log\n");
  WriteFileBytes(link.ReportFile, "report\n");
  const auto empty = MakeTempDir("save_empty");
  // Empties the record so that the counts below cover only the questions asked by this test.
  RecordingUI().Clear();
  ASSERT_TRUE(link.SaveResultFilesTo(empty.string()));
  EXPECT_TRUE(RecordingUI().Log().empty());
  EXPECT_EQ(ReadFileBytes(empty / "inferred-tree.nwk"), "(a,b,c);\n");
  EXPECT_TRUE(fs::exists(empty / "iqtree-report.txt"));
  EXPECT_FALSE(link.ResultsUnsaved);

  const auto taken = MakeTempDir("save_taken");
  WriteFileBytes(taken / "iqtree-log.txt", "old\n");
  // The answer has to be queued before the save that asks for it.
  RecordingUI().QueueAnswer(mrNo);
  ASSERT_TRUE(link.SaveResultFilesTo(taken.string()));
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Overwrite Existing File(s)?");
  EXPECT_EQ(ReadFileBytes(taken / "iqtree-log.txt"), "old\n");
  EXPECT_EQ(ReadFileBytes(taken / "iqtree-log-0.txt"), "log\n");
  // Only the log's name was taken, yet all three files get the same "-0", so one save stays
  // recognisable as a set.
  EXPECT_TRUE(fs::exists(taken / "inferred-tree-0.nwk"));
  EXPECT_TRUE(fs::exists(taken / "iqtree-report-0.txt"));
  EXPECT_FALSE(fs::exists(taken / "inferred-tree.nwk"));
  // Yes replaces an old file whole.
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_EQ(
      ReplacedWhole(taken / "iqtree-log.txt", [&] { EXPECT_TRUE(link.SaveResultFilesTo(taken.string())); }),
      "");
  EXPECT_EQ(ReadFileBytes(taken / "iqtree-log.txt"), "log\n");
}

}  // namespace
}  // namespace kest
