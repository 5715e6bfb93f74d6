/*
 * Puts sequence files of several kinds into an alignment grid and checks the rows, the dialogs and
 * the answer that come back. Each case writes its bytes to a temporary file, and
 * ImportSequenceFile picks a reader from the leading bytes: plain text, FASTA or trace. Dialogs go
 * to the shared RecordingUI, so a test clears its log and queues the answer before the import that
 * asks. The trace importer is also shared between tests, and the one that swaps it puts the old
 * one back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "alignment/AlignGridCore.h"
#include "alignment/AlignGridFiles.h"
#include "alignment/AlignGridTestRows.h"
#include "alignment/trace/TraceData.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// The given name is kept as the last part of the path, because text and SCF imports name their row
// after it: "my read.txt" gives "my read".
std::string Write(const std::string& name, const std::string& bytes) {
  const auto file = test::MakeTempDir("import") / name;
  test::WriteFileBytes(file, bytes);
  return file.string();
}

TEST(AlignGridImport, TheKindComesFromTheFirstBytes) {
  const std::string mac(128, '\0');
  struct Case {
    const char* Name;
    std::string Bytes;
    TSeqFileKind Kind;
  };
  // Counted from one, 255 letters put the '>' at byte 256, still FASTA, while 256 letters put it
  // at byte 257, which is text. The header cases need the 128 bytes skipped before the tag is
  // compared.
  const Case cases[] = {
      {"abif at 0", "ABIF" + std::string(60, '\x01'), sfkAbi},
      {"abif behind a Macintosh header", mac + "ABIF" + std::string(60, '\x01'), sfkAbi},
      {"scf at 0", ".scf" + std::string(60, '\x02'), sfkScf},
      {"scf behind a Macintosh header", mac + ".scf", sfkScf},
      {"'>' after other text", "some words\n>a\nACGT\n", sfkFasta},
      {"'>' at byte 256", std::string(255, 'A') + ">", sfkFasta},
      {"'>' after byte 256", std::string(256, 'A') + ">a\nACGT\n", sfkText},
      {"plain lines", "ACG T\nGG\n", sfkText},
      {"empty", "", sfkText},
  };
  // The extension .dat tells nothing about the kind, so the bytes alone decide.
  for (const Case& c : cases) EXPECT_EQ(DetectSequenceFileKind(Write("kind.dat", c.Bytes)), c.Kind) << c.Name;
}

TEST(AlignGridImport, PlainTextBecomesOneRowNamedAfterTheFile) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Residues;
  };
  const Case cases[] = {
      {"blanks around and inside", "  ACG T  \n   GG \n", "ACGTGG"},
      {"CR LF and CR line ends", "AC\r\nG T\rGG\r\n", "ACGTGG"},
      {"gaps and lower case", "ac--\ngt\n", "ac--gt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    test::LoadRows(g, {"TTTT"});
    ASSERT_TRUE(g.ImportSequenceFile(Write("my read.txt", c.Bytes)));
    EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
    // The new row goes in at the current row, here the first, so TTTT moves down and index 0 holds
    // the import.
    ASSERT_EQ(g.NoOfSeqs(), 2);
    EXPECT_EQ(g.SequenceAt(0)->SeqName, "my read");
    EXPECT_EQ(g.SequenceAt(0)->GetSeqData(), c.Residues);
    EXPECT_TRUE(g.CanUndo());
  }
  // An empty text file counts as a success that adds no row, unlike a FASTA file without rows,
  // which answers false.
  TAlignGridCore g;
  EXPECT_TRUE(g.ImportSequenceFile(Write("empty.txt", "")));
  EXPECT_EQ(g.NoOfSeqs(), 0);
}

// One question names every invalid character once; No inserts nothing, Yes the row as it stands.
TEST(AlignGridImport, InvalidCharactersAskOneQuestionNamingThem) {
  // J occurs twice and O once, yet the question lists two letters. The blank in "OG J" is dropped
  // without being reported, so Yes gives ACJT + OGJ.
  const std::string file = Write("bad.txt", "ACJT\nOG J\n");
  const std::string question = "Invalid characters found: \"J\", \"O\". Continue?";
  for (const bool yes : {false, true}) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(yes ? mrYes : mrNo);
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    EXPECT_EQ(g.ImportTextFile(file), yes);
    int asked = 0;
    // The comparison adds 1 for a message with exactly this text, so a second question or other
    // wording makes the count differ from 1.
    for (const auto& s : RecordingUI().Log()) asked += s.Text == question;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.NoOfSeqs(), yes ? 1 : 0);
    if (yes) EXPECT_EQ(g.SequenceAt(0)->GetSeqData(), "ACJTOGJ");
  }
  // The reader itself asks nobody: it stops with the question until it is answered.
  try {
    // With no stored answers the reader throws the question. The caller repeats the call with the
    // answer filed under the question's text: true returns the residues, false returns no value.
    // The gap and the lower-case a, c and t pass although the set is "ACGT"; one bad letter gives
    // the singular wording.
    PlainSequenceResidues({"ac-jt"}, "ACGT", {});
    ADD_FAILURE() << "no question";
  } catch (const EReadQuestion& stop) {
    EXPECT_EQ(stop.Question.Text, "Invalid character found: \"j\". Continue?");
    EXPECT_EQ(PlainSequenceResidues({"ac-jt"}, "ACGT", {{stop.Question.Text, true}}), "ac-jt");
    EXPECT_EQ(PlainSequenceResidues({"ac-jt"}, "ACGT", {{stop.Question.Text, false}}), std::nullopt);
  }
  // Protein letters are checked against the protein set.
  RecordingUI().Clear();
  TAlignGridCore p;
  test::SetUpLabelColumns(p);
  p.SetIsDNA(false);
  // L is no nucleotide code, so a silent import shows that the kind of data set just before chose
  // the letters.
  EXPECT_TRUE(p.ImportTextFile(Write("protein.txt", "MKWL\n")));
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST(AlignGridImport, FastaRowsGoInAtTheCurrentRow) {
  TAlignGridCore g;
  test::SetUpLabelColumns(g);
  test::LoadRows(g, {"TTTT", "GGGG"}, true, {"first", "second"});
  // Rows of the grid count the fixed heading rows, so this is data row 1, "second"; the imported
  // rows go in above it.
  g.SetRow(g.FixedRows() + 1);
  ASSERT_TRUE(
      g.ImportSequenceFile(Write("rows.fas", "a header line\n>x_1 from the lab\nAC GT\nAA\n>y\nCCCC\n")));
  EXPECT_EQ(test::RowNames(g), (std::vector<std::string>{"first", "x_1", "y", "second"}));
  EXPECT_EQ(g.SequenceAt(1)->GetSeqData(), "ACGTAA");
  EXPECT_EQ(g.SequenceAt(1)->Description, "from the lab");
  // A file with no rows answers false.
  EXPECT_FALSE(g.ImportFastaFile(Write("none.fas", ">\n")));
  EXPECT_EQ(g.NoOfSeqs(), 4);
}

// Trace files go to the installed importer; without one they are refused with a message naming the file.
TEST(AlignGridImport, TraceFilesGoToTheTraceImporter) {
  const std::string abi = Write("read.ab1", "ABIF" + std::string(100, '\0'));
  TAlignGridCore g;
  RecordingUI().Clear();
  // The call hands back the importer it replaces, which is kept for the end of the test.
  TTraceImporter previous = SetTraceImporter(nullptr);
  EXPECT_FALSE(g.ImportSequenceFile(abi));
  EXPECT_NE(RecordingUI().LastText().find(abi), std::string::npos);

  std::vector<TSeqFileKind> seen;
  // The lambda holds references to locals of this test and must be uninstalled before they go out
  // of scope. The EXPECT checks up to that point carry on after a failure, so the restoring call
  // is still reached.
  SetTraceImporter([&](TAlignGridCore&, const std::string& f, TSeqFileKind kind) {
    EXPECT_EQ(f, abi);
    seen.push_back(kind);
    return true;
  });
  EXPECT_TRUE(g.ImportSequenceFile(abi));
  SetTraceImporter(std::move(previous));
  EXPECT_EQ(seen, std::vector<TSeqFileKind>{sfkAbi});
}

std::string TraceFixture(const std::string& name) {
  return test::ReadFileBytes(test::DataPath("trace/" + name));
}

// The ABIF with the directory entry name+number renumbered.
std::string Renumbered(std::string abif, const std::string& name, char from, char to) {
  // An ABIF directory entry starts with a four-letter name and a four-byte number, high byte
  // first. PBAS 1 is thus "PBAS", three zero bytes and 1, and the byte to change is at offset 7.
  // The explicit length 3 is needed because a plain literal would end at its first zero.
  const std::size_t at = abif.find(name + std::string("\0\0\0", 3) + from);
  EXPECT_NE(at, std::string::npos);
  abif[at + 7] = to;
  return abif;
}

// Our SCF writer's file of run12.ab1 with those clips.
std::string ClippedScf(int32_t left, int32_t right) {
  TTraceData t;
  EXPECT_TRUE(t.LoadFromFile(test::DataPath("trace/run12.ab1").string()));
  t.LeftClip = left;
  t.RightClip = right;
  return t.SCFBytes();
}

// The default importer: one row of base calls at the current row; ABIF named by its sample, SCF by the file.
TEST(AlignGridImport, TraceFilesBecomeOneRowOfBaseCalls) {
  const auto peer = test::ReadTabTable("trace/biopython.tsv");  // Biopython SeqIO.read(f, "abi")
  const std::string run12 = peer.at("run12.ab1.PBAS1");
  std::string version2 = TraceFixture("ours_run12.scf");
  // Byte 36 of an SCF header starts the version text, so this turns the file into version 2, which
  // is expected to insert nothing, show no message and still answer true.
  version2[36] = '2';
  struct Case {
    const char* File;
    std::string Bytes;
    std::string Name;  // empty: nothing inserted
    std::string Residues;
  };
  // Clips 10 and 20 leave bases 11 to 19, nine in all: the left clip is the last base cut, the
  // right clip the first one cut again. Clips of 0 keep the whole read. Without PBAS 1 the row is
  // still inserted, with no residues.
  const Case cases[] = {
      {"run12.ab1", TraceFixture("run12.ab1"), "run12-read", run12},
      // A name of three characters lies inside its entry; PBAS 2 (lower case there) is not taken.
      {"smpl3.ab1", TraceFixture("smpl3.ab1"), "r03", peer.at("smpl3.ab1.PBAS1")},
      {"prefix128.abi", TraceFixture("prefix128.abi"), "prefixed", peer.at("nofwo.ab1.PBAS1")},
      {"nopbas1.ab1", Renumbered(TraceFixture("run12.ab1"), "PBAS", '\1', '\3'), "run12-read", ""},
      {"ours_run12.scf", TraceFixture("ours_run12.scf"), "ours_run12", run12.substr(4, 106)},
      {"clips.scf", ClippedScf(10, 20), "clips", run12.substr(10, 9)},
      {"mac.scf", std::string(128, '\0') + ClippedScf(10, 20), "mac", run12.substr(10, 9)},
      {"unclipped.scf", ClippedScf(0, 0), "unclipped", run12},
      {"version2.scf", version2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    RecordingUI().Clear();
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    test::LoadRows(g, {"TTTT", "GGGG"}, true, {"first", "second"});
    g.SetRow(g.FixedRows() + 1);
    EXPECT_TRUE(g.ImportSequenceFile(Write(c.File, c.Bytes)));
    EXPECT_EQ(RecordingUI().LastText(), "");
    if (c.Name.empty()) {
      EXPECT_EQ(g.NoOfSeqs(), 2);
      continue;
    }
    ASSERT_EQ(test::RowNames(g), (std::vector<std::string>{"first", c.Name, "second"}));
    EXPECT_EQ(g.SequenceAt(1)->GetSeqData(), c.Residues);
    // One undo step takes the whole import back, from three rows to two.
    g.Undo();
    EXPECT_EQ(g.NoOfSeqs(), 2);
  }
}

TEST(AlignGridImport, DamagedTracesAreRefusedNamingTheFile) {
  const std::string abif = TraceFixture("run12.ab1");
  const std::string scf = TraceFixture("ours_run12.scf");
  std::string hugeDirectory = abif;
  // Byte 18 is the high byte of the directory's entry count; 0x7f there claims over two billion
  // entries.
  hugeDirectory[18] = '\x7f';
  // The length byte 0x0a stands for the ten letters of "run12-read"; 0x40 claims 64.
  std::string longName = abif;
  // The sample name's length byte claims more than its entry holds.
  longName[abif.find(std::string("\x0a") + "run12-read")] = '\x40';
  std::string noVersion = scf;
  noVersion[36] = 'x';
  std::string manyBases = scf;
  // Byte 12 is the high byte of the SCF base count, so a 1 there claims over 16 million bases.
  manyBases[12] = '\x01';
  const std::pair<const char*, std::string> cases[] = {
      {"short.ab1", abif.substr(0, 400)}, {"directory.ab1", hugeDirectory}, {"name.ab1", longName},
      {"short.scf", scf.substr(0, 2000)}, {"version.scf", noVersion},       {"bases.scf", manyBases},
  };
  for (const auto& [file, bytes] : cases) {
    SCOPED_TRACE(file);
    RecordingUI().Clear();
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    test::LoadRows(g, {"TTTT"});
    EXPECT_FALSE(g.ImportSequenceFile(Write(file, bytes)));
    // The message names the file without its folder, so the bare name is compared here.
    EXPECT_EQ(RecordingUI().LastText(),
              std::string("Invalid file format. '") + file + "' file could not be opened.");
    EXPECT_EQ(test::RowTexts(g), (std::vector<std::string>{"TTTT"}));
  }
}

TEST(AlignGridImport, TracesIntoProteinRowsAskFirst) {
  const std::string file = Write("run12.ab1", TraceFixture("run12.ab1"));
  // Cancel leaves the one protein row alone; Ignore goes on and inserts the DNA read beside it.
  for (const auto& [answer, rows] : {std::pair{mrCancel, 1}, std::pair{mrIgnore, 2}}) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(answer);
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    test::LoadRows(g, {"MKV"}, false);
    EXPECT_EQ(g.ImportSequenceFile(file), answer == mrIgnore);
    EXPECT_EQ(RecordingUI().LastText(), "You are inserting DNA data in protein data.");
    EXPECT_EQ(g.NoOfSeqs(), rows);
  }
}

}  // namespace
}  // namespace kest
