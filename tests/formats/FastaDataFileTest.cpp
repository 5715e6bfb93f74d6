#include "formats/FastaDataFile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

TDataFileInfo InfoFor(const std::string& text, TSnTokenCode type, const std::string& ext = ".fas") {
  const auto dir = test::MakeTempDir("fasta");
  const auto path = dir / ("f" + ext);
  test::WriteFileBytes(path, text);
  TDataFileInfo info(path.string());
  info.SetDataType(type);
  info.SetMissingSym('?');
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  return info;
}

std::string ErrorOf(const std::string& text, TSnTokenCode type = snNucleotide) {
  try {
    ReadFastaFile(InfoFor(text, type), nullptr);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(read)";
}

TEST(FastaDataFile, ReadsAlignedSequencesOverSeveralLines) {
  TFastaRead r =
      ReadFastaFile(InfoFor(">a one\r\nAC GT\r\nAC\r\n>b\nACGTA.\n>c\n??-TAC", snNucleotide), nullptr);
  ASSERT_EQ(r.Names.size(), 3u);
  EXPECT_EQ(r.Names[0], "a");
  EXPECT_EQ(r.NoOfSites, 6);
  EXPECT_EQ(r.Sequences[0], "ACGTAC");
  EXPECT_EQ(r.Sequences[1], "ACGTAC");  // "." is the first sequence's character
  EXPECT_EQ(r.Sequences[2], "??-TAC");
}

// Titles cut at their first blank that become alike are told apart, the warning naming both lines.
TEST(FastaDataFile, NamesMadeAlikeByTheCutAreToldApart) {
  TFastaRead r =
      ReadFastaFile(InfoFor(">Homo sapiens\nAC\n>Homo erectus\nAG\n>Homo\nAT\n", snNucleotide), nullptr);
  EXPECT_EQ(r.Names, (std::vector<std::string>{"Homo", "Homo(2)", "Homo(3)"}));
  ASSERT_EQ(r.Warnings.size(), 2u);
  EXPECT_EQ(r.Warnings[0],
            "The names on lines 1 and 3 are both \"Homo\" as the file writes them; the second is read as "
            "\"Homo(2)\".");
  EXPECT_EQ(r.Warnings[1].substr(0, 32), "The names on lines 1 and 5 are b");
}

// Every message names the file and the line; an empty, binary or BOM-led file is told what it is, not to
// align its sequences.
TEST(FastaDataFile, MessagesOfBadFiles) {
  struct Row {
    const char* Text;
    TSnTokenCode Type;
    int Line;
    const char* Message;
  };
  const Row rows[] = {
      {">a\nACGT\n>b\nACG\n>c\nACGT\n", snNucleotide, 5,
       "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths."},
      {">a\nACGT\n>b\nACGTA\n", snNucleotide, 4,
       "Fasta parse error.  Expected '>', but found A.  Sequences are different lengths, check that they "
       "have "
       "been aligned BEFORE analysis."},
      // The last sequence is checked too, and the message names it.
      {">a\nACGT\n>b\nACGT\n>tail seq\nAC\n", snNucleotide, 6,
       "Fasta parse error.  The last sequence, tail, has 2 sites, but the first sequence has 4.  Sequences "
       "are "
       "different lengths, check that they have been aligned BEFORE analysis."},
      {">a\nAC.T\n>b\nACGT\n", snNucleotide, 2,
       "Fasta parse error.  An identical symbol was found in the first sequence."},
      {"x\n>a\nACGT\n", snNucleotide, 1,
       "A FASTA file begins with a title line starting with '>', but this one begins with 'x'."},
      {"\x01\x02\x7F>a\n", snNucleotide, 1,
       "A FASTA file begins with a title line starting with '>', but this one begins with a byte that is not "
       "text: it is damaged or is not a text file."},
      {">\nACGT\n", snNucleotide, 1, "Fasta parse error.  Expected a name to follow '>', but none found"},
      {">a\n\n>b\nACGT\n", snNucleotide, 3,
       "FastA data parsing error.  Expected a sequence, but none found."},
      {"", snNucleotide, 1, "The file is empty: it holds no FASTA sequence."},
      {"\xEF\xBB\xBF", snNucleotide, 1, "The file is empty: it holds no FASTA sequence."},
      {"\n\n", snNucleotide, 3, "The file holds no FASTA sequence, only blank lines."},
      {">a\nACXT\n", snNucleotide, 2, "Invalid base found.  Expecting a nucleotide base, but found 'X' "},
      {">a\nMKJL\n", snProtein, 2, "Invalid Amino found.  Expecting an amino acid, but found 'J' "},
  };
  for (const Row& r : rows) {
    const TDataFileInfo info = InfoFor(r.Text, r.Type);
    std::string message = "(read)";
    try {
      ReadFastaFile(info, nullptr);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, info.GetFileName() + ", line " + std::to_string(r.Line) + ": " + r.Message) << r.Text;
  }
  EXPECT_EQ(ErrorOf(">a\nMKX*-\n>b\nmkvl.\n", snProtein), "(read)");
  // A byte-order mark and blank lines before the first title are no part of the data.
  TFastaRead read = ReadFastaFile(InfoFor("\xEF\xBB\xBF\n>a b\nACGT\n>c\nACGA\n", snNucleotide), nullptr);
  EXPECT_EQ(read.Names, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(read.Sequences, (std::vector<std::string>{"ACGT", "ACGA"}));
}

class FastaOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataFileOpener();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
};

TEST_F(FastaOpening, FastaFileBecomesActiveWithOneDataDomain) {
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrNo);   // not coding
  const std::string file = test::DataPath("opening/aligned.fas").string();
  ASSERT_TRUE(DoOpenDataFile(file, true));
  EXPECT_EQ(ActiveData().DataTitle(), "fasta file");
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  EXPECT_FALSE(ActiveData().IsCodingNucleotideData());
  TD_InputSeqData* d = D_InputSeqData();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->NoOfTaxa, 3);
  EXPECT_EQ(d->NoOfSites, 10);
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->Name, "first");
  ASSERT_EQ(d->AllDomainInfo->NoOfDomains(), 1);
  EXPECT_EQ(d->AllDomainInfo->GetItem(0)->Name, "Data");
  EXPECT_EQ(d->GetDomainMark(9), d->AllDomainInfo->GetItem(0));
}

// The name is the title's first word, as other readers take it; the whole title stays with the taxon for the
// explorer to show.
TEST_F(FastaOpening, TheWholeTitleStaysWithTheTaxon) {
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("opening/aligned.fas").string(), true));
  TD_InputSeqData* d = D_InputSeqData();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->Name, "first");
  EXPECT_EQ(d->OtuInfos->GetInfo(0)->Title, "first one");
}

TEST_F(FastaOpening, UpperCaseExtensionIsFastaByTheOneTable) {
  const auto dir = test::MakeTempDir("upper");
  test::WriteFileBytes(dir / "x.FAS", ">a\nMKV\n>b\nMKL\n");
  RecordingUI().QueueAnswer(mrNo);  // protein
  ASSERT_TRUE(DoOpenDataFile((dir / "x.FAS").string(), true));
  EXPECT_EQ(ActiveData().DataType(), snProtein);
  EXPECT_EQ(ActiveData().DataTitle(), "fasta file");
}

TEST_F(FastaOpening, RaggedFileLeavesThePreviousDataActive) {
  RecordingUI().QueueAnswer(mrYes);
  RecordingUI().QueueAnswer(mrNo);
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("opening/aligned.fas").string(), true));
  TD_InputSeqData* before = D_InputSeqData();
  const auto dir = test::MakeTempDir("ragged");
  test::WriteFileBytes(dir / "r.fasta", ">a\nACGT\n>b\nAC\n");
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_THROW(DoOpenDataFile((dir / "r.fasta").string(), true), EKestError);
  EXPECT_EQ(D_InputSeqData(), before);
  EXPECT_EQ(ActiveData().DataTitle(), "fasta file");
  EXPECT_EQ(D_InputSeqData()->NoOfSites, 10);
}

TEST_F(FastaOpening, CancelledDataTypeQuestionOpensNothing) {
  RecordingUI().QueueAnswer(mrCancel);
  EXPECT_FALSE(DoOpenDataFile(test::DataPath("opening/aligned.fas").string(), true));
  EXPECT_FALSE(ActiveData().HasActiveData());
}

}  // namespace
}  // namespace kest
