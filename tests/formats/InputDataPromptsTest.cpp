#include "formats/InputDataPrompts.h"

#include <gtest/gtest.h>

#include "core/GeneticCodeTables.h"
#include "core/UIServices.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(InputDataPrompts, SymbolChecksOfTheOkButton) {
  struct Row {
    const char *Gap, *Missing, *Identical, *Message;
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

  auto previous = SetDataTypePrompt([](TInputDataChoice& c) {
    c.DataType = snNucleotide;
    c.MissingSym = 'N';
    return true;
  });
  TInputDataChoice answered;
  ASSERT_TRUE(AskInputDataOptions(answered));
  EXPECT_EQ(answered.MissingSym, 'N');
  SetDataTypePrompt(previous);

  test::RecordingUI().QueueAnswer(mrOk);
  TGeneticCodeChoice code;
  code.Name = "vertebrate mitochondrial";
  ASSERT_TRUE(AskGeneticCode(code));
  EXPECT_EQ(code.Name, "Vertebrate Mitochondrial");
  EXPECT_EQ(code.Table, CodeTableAt(1));
}

}  // namespace
}  // namespace kest
