/*
 * Drives the checks and questions that settle what a data file holds: the three alignment symbols,
 * the data type and the genetic code. Answers are queued on the recording UI before a prompt runs
 * and its log is read afterwards; the recorder is shared state, so the tests clear it first. The
 * last test also writes small files, guesses their types from the residues and checks that the
 * guess becomes the default answer when a file is opened.
 */
#include "formats/InputDataPrompts.h"

#include <gtest/gtest.h>

#include "core/GeneticCodeTables.h"
#include "core/UIServices.h"
#include "formats/DataFileInfo.h"
#include "formats/DataFileOpening.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(InputDataPrompts, SymbolChecksOfTheOkButton) {
  struct Row {
    const char *Gap, *Missing, *Identical, *Message;
    // Index of the field at fault: 0 gap, 1 missing, 2 identical. -1 marks a clash between the
    // symbols, and -2 means the check left the value alone.
    int Focus;
  };
  const Row rows[] = {
      {"-", "?", ".", "", -2},
      {"-", "N", ".", "", -2},
      {"-x", "?", ".", "", -2},  // only the first character counts
      {" ", "?", ".", "Please provide a gap symbol", 0},
      {"-", "", ".", "Please provide a missing data symbol", 1},
      {"-", "?", "  ", "Please provide an identical data symbol", 2},
      {"A", "?", ".", "Invalid alignment gap symbol: A", 0},
      {"-", "a", ".", "Invalid Missing data symbol: a", 1},
      {"-", "?", "t", "Invalid identical symbol: t", 2},
      {"1", "?", "t", "Invalid identical symbol: t", 2},  // the last failing check speaks
      {"-", "-", ".", "Three symbols must be different: -,-,.", -1},
      {"-", "?", "#", "Invalid identical symbol: #", 2},
  };
  for (const Row& r : rows) {
    // Preset to a value no failing row expects, so a passing row proves that focus was not
    // written.
    int focus = -2;
    EXPECT_EQ(CheckInputSymbols(r.Gap, r.Missing, r.Identical, focus), r.Message)
        << r.Gap << r.Missing << r.Identical;
    EXPECT_EQ(focus, r.Focus) << r.Gap << r.Missing << r.Identical;
  }
}

TEST(InputDataPrompts, InstalledPromptsAnswerAndTheDefaultsAsk) {
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrNo);
  TInputDataChoice choice;
  ASSERT_TRUE(AskInputDataOptions(choice));
  EXPECT_EQ(choice.DataType, snProtein);
  EXPECT_EQ(choice.GapSym, '-');
  test::RecordingUI().QueueAnswer(mrCancel);
  EXPECT_FALSE(AskInputDataOptions(choice));

  // The setter hands back the handler it replaces. The new one answers by itself, so no UI answer
  // is queued here.
  auto previous = SetDataTypePrompt([](TInputDataChoice& c) {
    c.DataType = snNucleotide;
    c.MissingSym = 'N';
    return true;
  });
  TInputDataChoice answered;
  ASSERT_TRUE(AskInputDataOptions(answered));
  EXPECT_EQ(answered.MissingSym, 'N');
  // Put back for the tests that run later in the same process.
  SetDataTypePrompt(previous);

  test::RecordingUI().QueueAnswer(mrOk);
  TGeneticCodeChoice code;
  // Looked up regardless of case; the answer carries the table's own spelling.
  code.Name = "vertebrate mitochondrial";
  ASSERT_TRUE(AskGeneticCode(code));
  EXPECT_EQ(code.Name, "Vertebrate Mitochondrial");
  EXPECT_EQ(code.Table, CodeTableAt(1));
}

// The residues decide the preselected answer; symbols of gaps, missing data and identity do not count.
TEST(InputDataPrompts, FileResiduesDecideThePreselectedDataType) {
  struct Row {
    const char* Text;
    TSnTokenCode Type;
  };
  const Row rows[] = {
      {">p1 kinase\nMKVLAAGIVLLLSWQPEQRT\n>p2\nMKVLSAGLVLLLSWHPDQRT\n", snProtein},
      {">s1\nACGTTGCA--ACGT??ACGT\n>s2\nACGTTGCAN.ACGTACACGT\n", snNucleotide},
      {"; comment\r\n>s1\r\nacguuacgu\r\n", snNucleotide},
      {"#s1 MKVLAAGIVLLLSWQPEQRT\n#s2 MKVLSAGLVLLLSWHPDQRT\n", snProtein},
      {">only a name\n", snNoToken},
  };
  const auto dir = test::MakeTempDir("guess");
  int k = 0;
  for (const Row& r : rows) {
    // Numbered in row order: the prompts below rely on f0 being protein and f1 nucleotide.
    const auto file = (dir / ("f" + std::to_string(k++) + ".fas")).string();
    test::WriteFileBytes(file, r.Text);
    EXPECT_EQ(GuessDataTypeOfFile(file), r.Type) << r.Text;
  }
  // A file that does not exist gives no guess instead of an exception.
  EXPECT_EQ(GuessDataTypeOfFile((dir / "missing.fas").string()), snNoToken);

  // Opening a protein file asks with "Protein Sequences" as the default answer.
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrNo);
  TDataFileInfo info((dir / "f0.fas").string());
  ASSERT_TRUE(PromptForDataType(info));
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  EXPECT_EQ(test::RecordingUI().Log().back().DefaultResult, mrNo);
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrYes);
  TDataFileInfo dna((dir / "f1.fas").string());
  ASSERT_TRUE(PromptForDataType(dna));
  EXPECT_EQ(test::RecordingUI().Log().back().DefaultResult, mrYes);
}

}  // namespace
}  // namespace kest
