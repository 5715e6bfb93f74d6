/*
 * Runs the joining of a folder's alignment files into one alignment with one domain per file, and
 * checks the rows, the domains and the messages. Three of the cases write small files into a
 * temporary folder and start the worker through RunConcatenation, which collects progress, status
 * and results in a TConcatRun. The extension case drives TAlignmentConcatenator itself, in the
 * order FindFiles, AddFile for each file found, then Finalize.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "data/DomainInfo.h"
#include "formats/AlignConcatThread.h"
#include "formats/AlignmentConcatenator.h"
#include "formats/DataFileInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// The symbols here must agree with those in a native file's Format line. kNativeB declares the
// same three, while a file that says Missing=N makes the run fail.
TDataFileInfo NucleotideInfo() {
  TDataFileInfo info("");
  info.SetDataType(snNucleotide);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  return info;
}

// Five sites long. Y also occurs in the FASTA file it is joined with, Z does not, and X is left
// out, so both directions of padding are exercised.
const char* const kNativeB =
    "#kest\n!Title b;\n!Format DataType=Nucleotide Identical=. Missing=? Indel=-;\n#Y ACGTA\n#Z ACGTT\n";

// Holds what the termination handler took out of the worker. It owns the alignment and the
// domains, so they can be examined after the thread object is gone.
struct TConcatRun {
  bool Success = false;
  bool OnGui = false;
  std::string Log;
  std::unique_ptr<TFastSequenceList> Alignment;
  std::unique_ptr<TAllDomainInfo> Domains;
  std::vector<std::string> Progress;
  std::vector<std::string> Status;
};

// Runs the worker as the window thread does: its results are taken by the termination handler.
TConcatRun RunConcatenation(const std::filesystem::path& folder, int stopAtCall = -1) {
  // Declared before the thread because the handlers below capture it by reference, and locals are
  // destroyed in reverse order.
  TConcatRun run;
  const TDataFileInfo info = NucleotideInfo();
  TAlignConcatThread thread(folder.string(), info);
  thread.OnProgress = [&](int percent, const std::string& text) {
    run.Progress.push_back(std::to_string(percent) + " " + text);
    // Returning true asks the worker to stop. The count is at least 1 after the push, so the
    // default of -1 never matches, while 2 stops the run at the second report.
    return static_cast<int>(run.Progress.size()) == stopAtCall;
  };
  thread.OnStatus = [&](const std::string& key, const std::string& value) {
    run.Status.push_back(key + "=" + value);
  };
  thread.OnTerminate = [&](TKESTThread& t) {
    auto& c = static_cast<TAlignConcatThread&>(t);
    run.OnGui = UI().IsGuiThread();
    run.Success = c.IsSuccess();
    run.Log = c.GetLogText();
    run.Alignment = c.TakeAlignment();
    run.Domains = c.TakeDomains();
  };
  EXPECT_TRUE(thread.Start());
  // The tests read the results as soon as this function returns, so they rely on the termination
  // handler having run by the end of the wait.
  thread.WaitFor();
  return run;
}

TEST(AlignmentConcatenatorTest, JoinsFilesByTaxonNameOneDomainPerFile) {
  const std::filesystem::path dir = test::MakeTempDir("concat");
  // Written in the reverse of name order.
  test::WriteFileBytes(dir / "b.kst", kNativeB);
  test::WriteFileBytes(dir / "a.fasta", ">X\nACGTACGTAC\n>Y\nTTGTACGTAC\n");
  TConcatRun run = RunConcatenation(dir);
  ASSERT_TRUE(run.Success) << run.Log;
  EXPECT_TRUE(run.OnGui);
  ASSERT_TRUE(run.Alignment);
  ASSERT_EQ(run.Alignment->Count(), 3);
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 3; ++i)
    rows.emplace_back(run.Alignment->GetItems(i)->SeqName, run.Alignment->GetItems(i)->SeqData);
  // Taxa stand in order of first appearance, and one that a file lacks is filled with the missing
  // symbol over that file's width. X gets 5 after its 10 residues, Z gets 10 before its 5, so each
  // row is 15 long.
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                      {"X", "ACGTACGTAC?????"}, {"Y", "TTGTACGTACACGTA"}, {"Z", "??????????ACGTT"}}));
  ASSERT_EQ(run.Domains->NoOfDomains(), 2);
  const TDomainInfo& a = *run.Domains->GetItem(0);
  const TDomainInfo& b = *run.Domains->GetItem(1);
  EXPECT_EQ(a.Name, "Data-1");
  EXPECT_EQ(a.GeneName, "a");
  // Domain bounds count from 0 and include both ends: 10 sites give 0 to 9, and the next 5 give 10
  // to 14.
  EXPECT_EQ(a.FromSite, 0);
  EXPECT_EQ(a.ToSite, 9);
  EXPECT_TRUE(a.IsDomain());
  EXPECT_EQ(b.Name, "Data-2");
  EXPECT_EQ(b.GeneName, "b");
  EXPECT_EQ(b.FromSite, 10);
  EXPECT_EQ(b.ToSite, 14);
  // The percentage counts the files before the one named: 0 of 2 is 0, 1 of 2 is 50.
  EXPECT_EQ(run.Progress[0], "0 Processing file: a.fasta");
  EXPECT_EQ(run.Progress[1], "50 Processing file: b.kst");
  EXPECT_EQ(run.Status[0], "No. of files read=1");
  EXPECT_EQ(run.Status.back(), "Status=finalizing...");
}

TEST(AlignmentConcatenatorTest, FailuresEndTheRunWithTheReasonInTheLog) {
  // A second file with another missing-data symbol.
  std::filesystem::path dir = test::MakeTempDir("concatsym");
  test::WriteFileBytes(dir / "a.fas", ">X\nACGT\n");
  test::WriteFileBytes(
      dir / "b.kst",
      "#kest\n!Title b;\n!Format DataType=Nucleotide Identical=. Missing=N Indel=-;\n#X ACNT\n");
  TConcatRun run = RunConcatenation(dir);
  EXPECT_FALSE(run.Success);
  EXPECT_NE(
      run.Log.find("Exception when processing a file: b.kst. All files must use the same special symbols "
                   "for indels, identicals, and missing data"),
      std::string::npos)
      << run.Log;

  // A broken FASTA file stops the joining; later files are not loaded.
  dir = test::MakeTempDir("concatbad");
  // Y has 3 residues against 4 for X, and these unequal rows bring the parse error expected below.
  test::WriteFileBytes(dir / "a.fas", ">X\nACGT\n>Y\nACG\n");
  test::WriteFileBytes(dir / "b.fas", ">X\nACGT\n");
  run = RunConcatenation(dir);
  EXPECT_FALSE(run.Success);
  EXPECT_NE(run.Log.find("Exception when processing a file: a.fas. " + (dir / "a.fas").string() +
                         ": Fasta parse error."),
            std::string::npos)
      << run.Log;
  EXPECT_EQ(run.Log.find("b.fas"), std::string::npos);

  run = RunConcatenation(test::MakeTempDir("concatempty"));
  EXPECT_FALSE(run.Success);
  // The whole log is compared, so a further line, or a line end other than CR LF, would fail here.
  EXPECT_EQ(run.Log, "No alignment type files found in the source directory\r\n");

  run = RunConcatenation("/nonexistent/folder");
  EXPECT_EQ(run.Log, "Source directory not found(/nonexistent/folder)\r\n");
}

// The file kinds come from the one table, so upper-case and every FASTA extension are found and loaded.
TEST(AlignmentConcatenatorTest, FindsFilesThroughTheExtensionTable) {
  const std::filesystem::path dir = test::MakeTempDir("concatext");
  test::WriteFileBytes(dir / "c.FAS", ">X\nAC\n");
  test::WriteFileBytes(dir / "B.fsa", ">X\nGG\n");
  test::WriteFileBytes(dir / "a.faa", ">X\nTT\n");
  test::WriteFileBytes(dir / "notes.txt", "not an alignment");
  const TDataFileInfo info = NucleotideInfo();
  TAlignmentConcatenator c(dir.string(), info);
  ASSERT_TRUE(c.FindFiles());
  ASSERT_EQ(c.Files.Count(), 3);
  // Names are ordered without regard to case. By byte value B.fsa would come first, since B is 66
  // and a is 97.
  EXPECT_EQ(std::filesystem::path(c.Files[0]).filename(), "a.faa");
  EXPECT_EQ(std::filesystem::path(c.Files[1]).filename(), "B.fsa");
  EXPECT_EQ(std::filesystem::path(c.Files[2]).filename(), "c.FAS");
  for (const std::string& f : c.Files) EXPECT_TRUE(c.AddFile(f)) << c.Messages.Text();
  c.Finalize(nullptr);
  // The one row follows the sorted order of the files: TT from a.faa, GG from B.fsa, AC from
  // c.FAS.
  EXPECT_EQ(c.Alignment->GetItems(0)->SeqData, "TTGGAC");
}

TEST(AlignmentConcatenatorTest, AStopRequestEndsTheRunUnsuccessfully) {
  const std::filesystem::path dir = test::MakeTempDir("concatstop");
  for (const char* name : {"a.fas", "b.fas", "c.fas"}) test::WriteFileBytes(dir / name, ">X\nACGT\n");
  TConcatRun run = RunConcatenation(dir, 2);
  EXPECT_FALSE(run.Success);
  // Exactly two reports for three files shows that nothing more is reported once the stop was
  // asked for.
  EXPECT_EQ(run.Progress.size(), 2u);
}

}  // namespace
}  // namespace kest
