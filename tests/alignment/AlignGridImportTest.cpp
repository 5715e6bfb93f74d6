#include <gtest/gtest.h>

#include <filesystem>

#include "alignment/AlignGridCore.h"
#include "alignment/AlignGridFiles.h"
#include "alignment/AlignGridTestRows.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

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
    ASSERT_EQ(g.NoOfSeqs(), 2);
    EXPECT_EQ(g.SequenceAt(0)->SeqName, "my read");
    EXPECT_EQ(g.SequenceAt(0)->GetSeqData(), c.Residues);
    EXPECT_TRUE(g.CanUndo());
  }
  TAlignGridCore g;
  EXPECT_TRUE(g.ImportSequenceFile(Write("empty.txt", "")));
  EXPECT_EQ(g.NoOfSeqs(), 0);
}

// Each bad residue asks; Cancel inserts nothing, Ignore asks again at the next bad one.
TEST(AlignGridImport, InvalidCharactersAskForEachResidue) {
  const std::string file = Write("bad.txt", "ACJT\nOG\n");
  struct Case {
    std::vector<int> Answers;
    bool Result;
    int Questions;
  };
  const Case cases[] = {
      {{mrCancel}, false, 1}, {{mrIgnore, mrCancel}, false, 2}, {{mrIgnore, mrIgnore}, true, 2}};
  for (const Case& c : cases) {
    RecordingUI().Clear();
    for (int a : c.Answers) RecordingUI().QueueAnswer(a);
    TAlignGridCore g;
    test::SetUpLabelColumns(g);
    EXPECT_EQ(g.ImportTextFile(file), c.Result);
    int asked = 0;
    for (const auto& s : RecordingUI().Log()) asked += s.Text == "Invalid character found. Continue?";
    EXPECT_EQ(asked, c.Questions);
    EXPECT_EQ(g.NoOfSeqs(), c.Result ? 1 : 0);
    if (c.Result) EXPECT_EQ(g.SequenceAt(0)->GetSeqData(), "ACJTOG");
  }
  // Protein letters are checked against the protein set.
  RecordingUI().Clear();
  TAlignGridCore p;
  test::SetUpLabelColumns(p);
  p.SetIsDNA(false);
  EXPECT_TRUE(p.ImportTextFile(Write("protein.txt", "MKWL\n")));
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST(AlignGridImport, FastaRowsGoInAtTheCurrentRow) {
  TAlignGridCore g;
  test::SetUpLabelColumns(g);
  test::LoadRows(g, {"TTTT", "GGGG"}, true, {"first", "second"});
  g.SetRow(g.FixedRows() + 1);
  ASSERT_TRUE(
      g.ImportSequenceFile(Write("rows.fas", "a header line\n>x_1 from the lab\nAC GT\nAA\n>y\nCCCC\n")));
  EXPECT_EQ(test::RowNames(g), (std::vector<std::string>{"first", "x 1", "y", "second"}));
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
  EXPECT_FALSE(g.ImportSequenceFile(abi));
  EXPECT_NE(RecordingUI().LastText().find(abi), std::string::npos);

  std::vector<TSeqFileKind> seen;
  TTraceImporter previous = SetTraceImporter([&](TAlignGridCore&, const std::string& f, TSeqFileKind kind) {
    EXPECT_EQ(f, abi);
    seen.push_back(kind);
    return true;
  });
  EXPECT_TRUE(g.ImportSequenceFile(abi));
  SetTraceImporter(std::move(previous));
  EXPECT_EQ(seen, std::vector<TSeqFileKind>{sfkAbi});
}

}  // namespace
}  // namespace kest
