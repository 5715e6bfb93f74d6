// The sparse-learning run without windows: input preparation, the run of the scripted Tobrel stand-in
// (tests/data/velmora/tobrel_standin.py), the result files, their saving and clearing, and the examples.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/ExampleFiles.h"
#include "core/PascalRtl.h"
#include "external/TobrelLinker.h"
#include "methods/SparseLearningInput.h"
#include "methods/SparseLearningResults.h"
#include "methods/VelmoraExampleFiles.h"
#include "seqdata/SeqDataBuilder.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Reads a file as lines without their line feeds; a carriage return would stay in the text. A
// missing file gives an empty list, so a comparison with the expected lines fails instead of
// throwing.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// ---- input preparation

TEST(VelmoraInput, CopiedFastaFilesCountEachNameOnceAndListTheFiles) {
  const fs::path src = test::MakeTempDir("src"), target = test::MakeTempDir("in");
  // Over both files the headers give x twice, "  y" and z once each, hence three names. The second
  // file ends its lines with CR LF, so its x matches the first one only if the CR is dropped.
  WriteFileBytes(src / "a.fas", ">x\nAC\n>  y  \nAC\n>\nAC\n");
  WriteFileBytes(src / "b.fas", ">x\r\nAC\r\n>z\r\nAC\r\n");
  WriteFileBytes(src / "c.txt", "not a FASTA file\n");
  fs::create_directories(src / "sub");
  WriteFileBytes(src / "sub" / "d.fas", ">w\nA\n");
  TCopyFastaFiles p(src.string(), target.string());
  std::vector<std::string> status;
  p.SetStatusCallback([&](const std::string& t) { status.push_back(t); });
  ASSERT_TRUE(p.PrepareInputData());
  // ">" alone adds nothing; blanks after ">" stay in the name, those at the line's end go.
  EXPECT_EQ(p.GetNumTaxa(), 3);
  // The names come out sorted, and the one with leading blanks sorts before the letters.
  EXPECT_EQ(p.TaxaNames.Text(), "  y\r\nx\r\nz\r\n");
  // c.txt holds no header, yet it is copied, listed and counted as an alignment. The file in the
  // subfolder is not, because folders are not entered.
  EXPECT_EQ(p.GetNumAlignments(), 3);
  EXPECT_EQ(
      Lines(target / "alignment_files.txt"),
      (std::vector<std::string>{"alignment_files/a.fas", "alignment_files/b.fas", "alignment_files/c.txt"}));
  // The copy is byte for byte: the CR LF line ends that are ignored for the names stay in the
  // copied file.
  EXPECT_EQ(ReadFileBytes(target / "alignment_files" / "b.fas"), ReadFileBytes(src / "b.fas"));
  EXPECT_FALSE(fs::exists(target / "alignment_files" / "d.fas"));
  // The percentage counts the file being prepared: 1 of 3 is 33, 2 of 3 rounds to 67.
  EXPECT_EQ(status, (std::vector<std::string>{"33% preparing file a.fas", "67% preparing file b.fas",
                                              "100% preparing file c.txt"}));

  // The target still holds the alignment_files folder of the first run, and preparation refuses to
  // mix new files into it.
  TCopyFastaFiles again(src.string(), target.string());
  try {
    again.PrepareInputData();
    ADD_FAILURE() << "a second preparation went ahead";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "bad environment: FAlignmentsDir already exists - " + (target / "alignment_files").string());
  }
}

TEST(VelmoraInput, ManyFilesReportOnePercentFirstAndEmptyFoldersFail) {
  const fs::path src = test::MakeTempDir("many");
  // i % 7 leaves seven distinct names over 250 files. The number is padded to three digits, so
  // sorting by name gives the same order as counting.
  for (int i = 0; i < 250; ++i)
    WriteFileBytes(src / Format("g%.3d.fas", i), ">t" + IntToStr(i % 7) + "\nA\n");
  TCopyFastaFiles p(src.string(), test::MakeTempDir("in").string());
  std::vector<std::string> status;
  p.SetStatusCallback([&](const std::string& t) { status.push_back(t); });
  ASSERT_TRUE(p.PrepareInputData());
  ASSERT_EQ(status.size(), 250u);
  // 1 of 250 is 0.4 percent, which would round to 0; the first report is raised to 1.
  EXPECT_EQ(status[0], "1% preparing file g000.fas");
  EXPECT_EQ(status[1], "1% preparing file g001.fas");  // 0.8 rounds to 1
  EXPECT_EQ(status[249], "100% preparing file g249.fas");
  EXPECT_EQ(p.GetNumTaxa(), 7);

  const fs::path onlySub = test::MakeTempDir("sub");
  fs::create_directories(onlySub / "inner");
  WriteFileBytes(onlySub / "inner" / "a.fas", ">a\nA\n");
  TCopyFastaFiles none(onlySub.string(), test::MakeTempDir("in").string());
  // The inner try checks the text and throws again, so that EXPECT_THROW still sees the exception.
  // Without the second throw only one of the two could be checked.
  EXPECT_THROW(
      {
        try {
          none.PrepareInputData();
        } catch (const std::exception& e) {
          EXPECT_STREQ(e.what(), "zero input alignment files found");
          throw;
        }
      },
      std::exception);
}

TEST(VelmoraInput, DomainsAndSegmentsBecomeNamedFilesInTheAlignmentsFolder) {
  test::TScopedSeqExplorerState vs;
  // Twelve sites with two domains over indexes 0 to 3 and 4 to 7, which leaves 8 to 11 in no
  // domain. Those go to independent.fas. The first file is named after its gene, the second after
  // its domain because its gene name is empty.
  auto d = test::BuildSeqData({{"a", "AACCGGTTACGT", "", true}, {"b", "ATCCGATTAAGT", "", true}}, true, false,
                              {{"first", "geneA", 0, 3, false}, {"second", "", 4, 7, false}});
  const fs::path in = test::MakeTempDir("in");
  TDomainsToFastaFiles domains(d.get(), (in / "alignment_files").string());
  ASSERT_TRUE(domains.PrepareInputData());
  EXPECT_EQ(Lines(in / "alignment_files.txt"),
            (std::vector<std::string>{"alignment_files/geneA.fas", "alignment_files/independent.fas",
                                      "alignment_files/second.fas"}));
  EXPECT_EQ(domains.GetNumAlignments(), 3);
  EXPECT_EQ(domains.GetNumTaxa(), 2);

  const fs::path in2 = test::MakeTempDir("in");
  // Twelve sites in pieces of five give 1 to 5, 6 to 10 and a short last piece, 11 to 12. The list
  // is in text order, where "sites_11" comes before "sites_1_" because the digit 1 sorts before
  // the underscore.
  TSegmentsToFastaFiles segments(d.get(), (in2 / "alignment_files").string(), 5);
  ASSERT_TRUE(segments.PrepareInputData());
  EXPECT_EQ(
      Lines(in2 / "alignment_files.txt"),
      (std::vector<std::string>{"alignment_files/sites_11_to_12.fas", "alignment_files/sites_1_to_5.fas",
                                "alignment_files/sites_6_to_10.fas"}));
  // A segment as long as the whole alignment would give a single file, and it is refused.
  TSegmentsToFastaFiles tooLong(d.get(), (test::MakeTempDir("in") / "alignment_files").string(), 12);
  EXPECT_THROW(tooLong.PrepareInputData(), std::exception);
}

// ---- result files and caption

TEST(VelmoraResultFiles, KindsFollowTheNamesAndPartFoldersAreSkipped) {
  const fs::path out = test::MakeTempDir("out");
  // The list mixes names that count with near misses: a PSS file without _summary, one in lower
  // case, and Velmora.txt beside Velmora.log. The two PSS summaries differ only in case, so the
  // file system has to tell case apart.
  for (const char* name : {"M-Grid_A.png", "M-Grid_A.txt", "PSS_A.txt", "pss_A_summary.txt",
                           "PSS_A_summary.txt", "SPS_A_summary.txt", "GSS_A_summary.txt", "Velmora.log",
                           "Velmora.txt", "run_part2/GSS_B_summary.txt", "run_part2x/SPS_B_summary.txt"}) {
    fs::create_directories((out / name).parent_path());
    WriteFileBytes(out / name, "x\n");
  }
  const auto files = ListEslResultsFiles(out.string(), "A");
  std::vector<std::string> got;
  for (const auto& f : files) got.push_back(IntToStr(f.Kind) + " " + fs::relative(f.FileName, out).string());
  // Sorted by kind, then by name. The folder run_part2 is skipped as a part folder, but run_part2x
  // does not match that pattern and its file is listed, even though it belongs to clade B and the
  // call asked for A.
  EXPECT_EQ(got, (std::vector<std::string>{"1 M-Grid_A.png", "2 M-Grid_A.txt", "3 PSS_A_summary.txt",
                                           "4 SPS_A_summary.txt", "4 run_part2x/SPS_B_summary.txt",
                                           "5 GSS_A_summary.txt", "6 Velmora.log"}));
  TAppLinkerResultsFile pss("PSS_C1_summary.txt", "C1", "PSS_C1_summary", "PSS (Position Sparsity Score)");
  EXPECT_EQ(pss.DisplayName(), "PSS (Position Sparsity Score)-C1");
  // A doubled ending is reduced to one, and the number added on the next line goes before the
  // extension.
  EXPECT_EQ(EslSavedFileName("A_esl_output_esl_output.txt"), "A_esl_output.txt");
  EXPECT_EQ(EslNumberedName("/x/M-Grid_A.png", "-0"), "/x/M-Grid_A-0.png");
  // The match ignores case in both the name and the extension, but .log is not a temporary type,
  // and an empty clade name matches nothing.
  EXPECT_TRUE(IsEslCladeTempFile("/o/m-grid_clade7.TXT", "Clade7"));
  EXPECT_FALSE(IsEslCladeTempFile("/o/M-Grid_Clade7.log", "Clade7"));
  EXPECT_FALSE(IsEslCladeTempFile("/o/anything.txt", ""));
}

TEST(VelmoraResultFiles, CaptionSentenceFourAndElevenFollowTheRun) {
  struct TCase {
    int Clade, Rows;
    const char* Kind;
    const char* Four;
    const char* Eleven;
  };
  // With 10 species and 10 rows everything is shown, so the sentence says "all of which"; with 25
  // species and 10 rows it gives the number shown. The source kind decides whether the columns are
  // called domains or segments.
  for (const TCase& c : {TCase{10, 10, kEslDomains,
                               " Of these, the selected clade contained 10 species, all of which "
                               "are displayed in the image.",
                               "as many as 5 domains (columns)"},
                         TCase{25, 10, kEslSegments,
                               " Of these, the selected clade contained 25 species of which 10 "
                               "are displayed in the image.",
                               "as many as 5 segments (columns)"}}) {
    TVelmoraCaptionFacts f;
    f.CladeSize = c.Clade;
    f.NumRows = c.Rows;
    f.NumColumns = 5;
    f.NumTaxa = 1234;
    f.NumAlignments = 12;
    f.DataSourceKind = c.Kind;
    const std::string text = TVelmoraCaption(f).BuildText();
    EXPECT_NE(text.find(c.Four), std::string::npos) << text;
    EXPECT_NE(text.find(c.Eleven), std::string::npos) << text;
    EXPECT_NE(text.find("The input matrix contained 1,234 rows (e.g., species) and 12 columns"),
              std::string::npos);
    EXPECT_NE(text.find("each species' clustering"), std::string::npos);
    // The citation markers must still be in the built text, because BuildText does not resolve
    // them.
    EXPECT_NE(text.find("[{POST_PROCESS_CITATION:TobrelCitation}]"), std::string::npos);
    EXPECT_NE(text.find("conducted in Kest 12 [{POST_PROCESS_CITATION:"), std::string::npos);
  }
}

// ---- the run

class VelmoraRun : public ::testing::Test {
 protected:
  // The program under test is replaced through the environment, and setenv copies its strings, so
  // the temporary paths may go at once. The mode is unset, so each test starts with an ordinary
  // successful run.
  void SetUp() override {
    setenv("KEST_TOBREL_PATH", test::DataPath("velmora/tobrel_standin.py").c_str(), 1);
    Argv = test::MakeTempDir("argv") / "argv.json";
    setenv("TOBREL_STANDIN_ARGV", Argv.c_str(), 1);
    unsetenv("TOBREL_STANDIN_MODE");
    Fasta = test::MakeTempDir("genes");
    // Twelve genes; some names recur, so the rows are the distinct names.
    for (int g = 0; g < 12; ++g) {
      std::string text;
      // Gene g uses taxa g to g + 5, modulo 9: the first has 0 to 5, the fourth 3 to 8. Together
      // the twelve genes hold 72 sequences but only nine distinct names.
      for (int t = 0; t < 6; ++t) text += ">taxon_" + IntToStr((g + t) % 9) + "\nACGTACGT\n";
      WriteFileBytes(Fasta / Format("gene%.2d.fas", g + 1), text);
    }
    test::RecordingUI().Clear();
  }
  void TearDown() override {
    unsetenv("KEST_TOBREL_PATH");
    unsetenv("TOBREL_STANDIN_ARGV");
    unsetenv("TOBREL_STANDIN_MODE");
  }
  std::unique_ptr<TVelmoraLinkerThread> MakeRun() {
    auto t = TVelmoraLinkerThread::CreateForFastaFiles(kEslFastaFiles, Fasta.string());
    t->CladeSize = 5;
    t->Link()->NumRows = 5;
    t->Link()->NumColumns = 10;
    // Each argument is split at its equals sign before the launch. The first one has only a blank
    // as its value and arrives as the bare option --Velmora.
    t->SetExtraArguments({"--Velmora= ", "--data_type=nucleotide", "--m_grid=5,10"});
    t->NewickString = "((a,b,c,d,e)CladeX,f);";
    t->SetCladeName("CladeX");
    t->SetOnOutput([this](const std::string& line) { Output.push_back(line); });
    return t;
  }
  // Waits for the thread and then runs the calls it queued for this thread. Checks made before
  // that last step could miss output or results still in the queue.
  void RunToEnd(TVelmoraLinkerThread& t) {
    ASSERT_TRUE(t.Start());
    t.WaitFor();
    test::RecordingUI().ProcessQueuedCalls();
  }
  fs::path Argv, Fasta;
  std::vector<std::string> Output;
};

TEST_F(VelmoraRun, TheStandInGetsTheArgumentsAndItsFilesBecomeTheResults) {
  auto t = MakeRun();
  RunToEnd(*t);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  // A reference into the thread's own link, so it is valid only while t exists.
  TEslLinker& link = *t->Link();
  const std::string argv = ReadFileBytes(Argv);
  // Comparing the whole argument list fixes the order too: the tree comes first, the alignment
  // list last, and the output folder is passed by its bare name rather than its full path.
  const std::string expected = "[\"--tree\", \"" + link.TreeFile +
                               "\", \"--Velmora\", \"--data_type\", \"nucleotide\", \"--m_grid\", \"5,10\", "
                               "\"--output\", \"esl_output\", \"--clade_list\", \"" +
                               link.CladeListFile + "\", \"" + link.AlignmentListFile + "\"]";
  EXPECT_EQ(argv, expected);
  EXPECT_EQ(fs::path(link.OutputDir).parent_path().string(), VelmoraModuleDir());
  // The tree and the clade name are each written with a line feed added at the end.
  EXPECT_EQ(ReadFileBytes(link.TreeFile), "((a,b,c,d,e)CladeX,f);\n");
  EXPECT_EQ(ReadFileBytes(link.CladeListFile), "CladeX\n");
  // Nine distinct names from the twelve files, not the 72 sequences.
  EXPECT_EQ(link.NumTaxa, 9);
  EXPECT_EQ(link.NumAlignments, 12);
  // The chunks split a line; the page still gets whole lines.
  EXPECT_NE(std::find(Output.begin(), Output.end(), "Tobrel stand-in: reading 12 alignment files"),
            Output.end());
  EXPECT_NE(std::find(Output.begin(), Output.end(), "100% preparing file gene12.fas"), Output.end());
  // One caption per kind of result in the order of the kinds, with the model grid first and the
  // save command last.
  EXPECT_EQ(link.ItemCaptions(),
            (std::vector<std::string>{
                kEslModelGridCaption, "Model Grid (Gene Contribution Weights - Textual)",
                "PSS (Position Sparsity Score)", "SPS-SPP (Species Prediction Score and Probability)",
                "GSS (Group Sparsity Score)", "Velmora Run Log", kEslSaveResultsCaption}));
  EXPECT_EQ(link.ModelGridImage, (fs::path(link.OutputDir) / "M-Grid_CladeX.png").string());
  // The rows and columns in the file match the 5 and 10 given with --m_grid.
  EXPECT_EQ(Lines(fs::path(link.OutputDir) / "M-Grid_CladeX.txt")[0], "rows\t5");
  EXPECT_EQ(Lines(fs::path(link.OutputDir) / "M-Grid_CladeX.txt")[1], "columns\t10");
  EXPECT_TRUE(link.ResultsNotSaved);
  EXPECT_EQ(t->ExitCode, 0);

  // A second run while the first one's folders exist gets numbered folders.
  auto second = MakeRun();
  RunToEnd(*second);
  ASSERT_TRUE(second->Success()) << second->GetMessagesText();
  EXPECT_EQ(fs::path(second->Link()->OutputDir).filename(), "esl_output-0");
  EXPECT_EQ(fs::path(second->Link()->InputDir).filename(), "esl_input-0");
  EXPECT_NE(ReadFileBytes(Argv).find("\"--output\", \"esl_output-0\""), std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(link.OutputDir) / "M-Grid_CladeX.png"));

  // The link that nobody took goes with its thread, and its folders with it.
  const std::string input = second->Link()->InputDir, output = second->Link()->OutputDir;
  second.reset();
  EXPECT_FALSE(fs::exists(input));
  EXPECT_FALSE(fs::exists(output));
  t->DeleteWorkingDir();
  EXPECT_FALSE(fs::exists(link.InputDir));
}

TEST_F(VelmoraRun, FailuresEndWithTheirMessages) {
  {
    // Each mode has a block of its own, so that its thread, and the folders that go with it, are
    // gone before the next run starts.
    setenv("TOBREL_STANDIN_MODE", "exit3", 1);
    auto t = MakeRun();
    RunToEnd(*t);
    EXPECT_FALSE(t->Success());
    // The message shown to the user only says that the code is unknown; the number 3 is kept in
    // ExitCode and in the log.
    EXPECT_EQ(t->Messages(), std::vector<std::string>{"ESL failed with error: unknown error code"});
    EXPECT_EQ(t->ExitCode, 3);
    const TStringList log = t->GetLog();
    // The next checks count back from the end of the log, so it must have at least three entries.
    ASSERT_GE(log.Count(), 3);
    EXPECT_EQ(log[log.Count() - 3], "ESL process finished with abnormal exit code 3");
    EXPECT_EQ(log[log.Count() - 2], "ESL process was launched with the following command line:");
    EXPECT_EQ(log[log.Count() - 1].substr(0, 1), "\t");
    const std::string saved = ReadFileBytes(fs::path(t->Link()->OutputDir) / "Velmora.log");
    // The saved log has what the program itself printed. The lines about the exit code were added
    // to the thread's log only.
    EXPECT_NE(saved.find("failing on purpose"), std::string::npos);
    EXPECT_EQ(saved.find("abnormal exit code"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(t->Link()->OutputDir) / "M-Grid_CladeX.txt"));
  }
  {
    setenv("TOBREL_STANDIN_MODE", "noresults", 1);
    auto t = MakeRun();
    RunToEnd(*t);
    EXPECT_FALSE(t->Success());
    EXPECT_EQ(t->Messages(),
              std::vector<std::string>{"ESL failed with error: ESL has encountered a Fatal Exception."});
    const TStringList log = t->GetLog();
    EXPECT_EQ(log[log.Count() - 1],
              "Error when executing the Kest ESL linker: failed to retrieve results files");
  }
  // Without the program the run says so and names the setting that finds it.
  const std::string standIn = getenv("KEST_TOBREL_PATH");
  // First a path that does not exist, then an empty setting. PATH points nowhere as well, so a
  // Tobrel installed on the machine cannot turn up and make the run succeed.
  for (const char* setting : {"/nonexistent/Tobrel", ""}) {
    SCOPED_TRACE(setting);
    setenv("KEST_TOBREL_PATH", setting, 1);
    const std::string path = getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    auto t = MakeRun();
    RunToEnd(*t);
    // Restored before the assertions, since a failed ASSERT leaves the test at once and TearDown
    // does not reset PATH.
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(t->Messages().size(), 1u);
    const std::string said = t->Messages()[0];
    // rfind with position 0 looks only at the start of the text, so this checks a prefix.
    EXPECT_EQ(said.rfind("The Tobrel program was not found: ", 0), 0u) << said;
    EXPECT_NE(said.find("Set KEST_TOBREL_PATH to the path of the Tobrel program."), std::string::npos)
        << said;
    if (*setting) EXPECT_NE(said.find(setting), std::string::npos) << said;
    const TStringList log = t->GetLog();
    EXPECT_EQ(log[log.Count() - 1], said);
  }
  setenv("KEST_TOBREL_PATH", standIn.c_str(), 1);
  // Each factory takes only its own kind of data source; this one gets the kind for segments and
  // throws.
  EXPECT_THROW(TVelmoraLinkerThread::CreateForFastaFiles(kEslSegments, "x"), std::exception);
  try {
    TVelmoraLinkerThread::CreateForSegments(kEslDomains, 5, nullptr);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "constructor is reserved for ALIGNMENT_SEGMENTS but got ALIGNMENT_DOMAINS");
  }
}

TEST_F(VelmoraRun, StopEndsTheProgramAndItsChild) {
  setenv("TOBREL_STANDIN_MODE", "slow", 1);
  auto t = MakeRun();
  ASSERT_TRUE(t->Start());
  int child = 0;
  for (int i = 0; i < 200 && child == 0; ++i) {
    test::RecordingUI().ProcessQueuedCalls();
    // The number begins after the six characters of "child ".
    for (const std::string& l : Output)
      if (l.rfind("child ", 0) == 0) child = std::atoi(l.c_str() + 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The number must be positive: given 0, kill would address the test's own process group and not
  // the child.
  ASSERT_GT(child, 0);
  t->RequestStop();
  t->WaitFor();
  EXPECT_EQ(t->ExitCode, kAbortExitCode);
  EXPECT_TRUE(t->Cancelled());
  bool gone = false;
  // Ending a process takes a moment, so this looks up to 80 times, for about two seconds.
  for (int i = 0; i < 80 && !gone; ++i) {
    // Signal 0 sends nothing; the call only tells whether the process still exists.
    gone = kill(child, 0) != 0;
    if (!gone) {
      // A process that has ended but has not been collected by its parent still exists for kill.
      // The third field of its stat entry is then Z, which counts as gone.
      std::ifstream stat("/proc/" + IntToStr(child) + "/stat");
      std::string pid, name, state;
      stat >> pid >> name >> state;
      gone = state == "Z";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(gone) << "the stand-in's child " << child << " is still running";
}

TEST_F(VelmoraRun, SavingNumbersTheSecondCopyAndClearingAsksFirst) {
  auto t = MakeRun();
  RunToEnd(*t);
  ASSERT_TRUE(t->Success());
  TEslLinker& link = *t->Link();
  // A file with the doubled ending is added by hand, on disk and in the list, to see that saving
  // shortens its name to A_esl_output.txt.
  WriteFileBytes(fs::path(link.OutputDir) / "A_esl_output_esl_output.txt", "x\n");
  link.ResultsFiles.push_back(TAppLinkerResultsFile(
      (fs::path(link.OutputDir) / "A_esl_output_esl_output.txt").string(), "CladeX", "A", "extra"));
  const fs::path target = test::MakeTempDir("saved");
  auto& ui = test::RecordingUI();
  ASSERT_TRUE(link.SaveResultsTo(target.string()));
  EXPECT_TRUE(ui.Log().empty());  // nothing there yet: no question
  EXPECT_TRUE(fs::exists(target / "A_esl_output.txt"));
  EXPECT_FALSE(link.ResultsNotSaved);
  // No keeps the files already there and saves the new ones under the next free number: -0 this
  // time, -1 on the following save. Cancel saves nothing and returns false.
  ui.QueueAnswer(mrNo);
  ASSERT_TRUE(link.SaveResultsTo(target.string()));
  ASSERT_EQ(ui.Log().size(), 1u);
  EXPECT_EQ(ui.Log()[0].Caption, "Overwrite Existing File(s)?");
  EXPECT_TRUE(fs::exists(target / "M-Grid_CladeX-0.png"));
  EXPECT_TRUE(fs::exists(target / "A_esl_output-0.txt"));
  ui.QueueAnswer(mrNo);
  ASSERT_TRUE(link.SaveResultsTo(target.string()));
  EXPECT_TRUE(fs::exists(target / "Velmora-1.log"));
  ui.QueueAnswer(mrCancel);
  EXPECT_FALSE(link.SaveResultsTo(target.string()));
  EXPECT_FALSE(fs::exists(target / "Velmora-2.log"));
  // Yes replaces an old file whole.
  ui.QueueAnswer(mrYes);
  // ReplacedWhole runs the save and watches the old file; an empty text is its sign of success.
  EXPECT_EQ(test::ReplacedWhole(target / "A_esl_output.txt",
                                [&] { EXPECT_TRUE(link.SaveResultsTo(target.string())); }),
            "");
  EXPECT_EQ(ReadFileBytes(target / "A_esl_output.txt"), "x\n");

  // Saving has cleared this flag, so it is set again to have unsaved results to ask about.
  link.ResultsNotSaved = true;
  ui.Clear();
  ui.QueueAnswer(mrCancel);
  EXPECT_FALSE(link.ClearResults());
  ASSERT_EQ(ui.Log().size(), 1u);
  // The captions stand for Yes, No and Cancel in this order. Cancel above keeps everything, while
  // No below discards the results.
  EXPECT_EQ(ui.Log()[0].ButtonCaptions,
            (std::vector<std::string>{"Save Velmora results files?", "Discard Results", "Cancel"}));
  EXPECT_TRUE(fs::exists(link.ModelGridImage));
  ui.QueueAnswer(mrNo);
  EXPECT_TRUE(link.ClearResults());
  // Only the working folder goes; the copies saved earlier in target stay.
  EXPECT_FALSE(fs::exists(link.OutputDir));
  EXPECT_TRUE(fs::exists(target / "M-Grid_CladeX.png"));
}

// ---- examples

TEST(VelmoraExamples, UnpackedOnceAndTheTreeFileMarksIt) {
  const std::string tree = VelmoraExamplesTreeFile();
  // Removes what an earlier run may have unpacked, so that the first Unpack has to read the
  // archive.
  fs::remove_all(fs::path(GetExamplesFolder()) / "Velmora");
  {
    TVelmoraExampleFiles e;
    e.Unpack();
    ASSERT_TRUE(e.Success) << e.LastError;
    EXPECT_TRUE(fs::exists(fs::path(tree).parent_path() / "alignments" / "gene_16.fas"));
  }
  // The user's change survives: the archive is not read again.
  WriteFileBytes(tree, "(a,(b,c));\n");
  {
    TVelmoraExampleFiles e;
    // This path does not exist, so Unpack can succeed only if it finds the tree file and leaves
    // the archive alone.
    e.ArchivePath = "/nonexistent/Velmora_Example.zip";
    e.Unpack();
    EXPECT_TRUE(e.Success);
    EXPECT_EQ(ReadFileBytes(tree), "(a,(b,c));\n");
  }
  // Only the tree file is removed; the alignments are still there. Unpack nevertheless turns to
  // the archive, which shows that this one file decides whether the examples count as present.
  fs::remove(tree);
  {
    TVelmoraExampleFiles e;
    e.ArchivePath = "/nonexistent/Velmora_Example.zip";
    e.Unpack();
    EXPECT_FALSE(e.Success);
    EXPECT_EQ(e.LastError, "missing Velmora example files sourceArchive: /nonexistent/Velmora_Example.zip");
  }
  {
    // An archive without the tree file.
    const fs::path zip = test::MakeTempDir("zip") / "other.zip";
    // Builds an archive with the expected folder but only a.txt in it, so extracting works and yet
    // no tree file appears.
    const std::string cmd =
        "cd " + zip.parent_path().string() +
        " && mkdir -p Velmora/Fungi_example_slow && echo x > Velmora/Fungi_example_slow/a.txt"
        " && /usr/bin/python3 -c \"import zipfile;z=zipfile.ZipFile('other.zip','w');"
        "z.write('Velmora/Fungi_example_slow/a.txt');z.close()\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TVelmoraExampleFiles e;
    e.ArchivePath = zip.string();
    e.Unpack();
    EXPECT_FALSE(e.Success);
    EXPECT_EQ(e.LastError, "failed to extract Velmora example files to destination: " + GetExamplesFolder());
    // Success depends on the tree file being there after extraction. Files already extracted are
    // not removed again when it is missing.
    EXPECT_TRUE(fs::exists(fs::path(GetExamplesFolder()) / "Velmora" / "Fungi_example_slow" / "a.txt"));
  }
}

}  // namespace
}  // namespace kest
