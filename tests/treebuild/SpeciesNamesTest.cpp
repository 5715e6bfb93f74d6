/*
 * Runs the name cleaning, the species map file and the species grid on small literal inputs and
 * compares the exact strings that come out. The cleaning tests pass a set of choices first through
 * validation and then through the filters, which edit a list of names in place at given indices.
 * The map tests write "taxon=species" lines to a fresh temporary directory and read them back,
 * directly or through the model that prefills its species from the file. Background saves have to
 * be waited for before the file is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/KestErrors.h"
#include "core/StringList.h"
#include "support/TestSupport.h"
#include "treebuild/SpeciesMap.h"
#include "treebuild/StringCleaner.h"

namespace kest {

// Each case cleans index 0 of a two-name list. The second name, "untouched 1", would lose its
// number if the numeric filter ignored the index list.
TEST(StringCleanerTest, FiltersOfTheCleaningDialog) {
  struct TCase {
    const char* Name;
    TCleanSpNamesChoices Choices;
    std::string Before;
    std::string After;
    bool Modified;
  };
  // The filters drop whole blank-separated tokens, not just the matching characters: " sap " is
  // trimmed to "sap", which occurs in "sapiens", so "Homo sapiens" becomes "Homo". With "a.b" the
  // dot stands for itself, so "xa.by" goes and "axb" stays.
  TCleanSpNamesChoices numbers, nonAlpha, text, dotted, maxTokens, none;
  numbers.StripNumeric = true;
  nonAlpha.StripNonAlphaNumeric = true;
  text.StripText = true;
  text.Text = " sap ";
  dotted.StripText = true;
  dotted.Text = "a.b";
  maxTokens.MaxTokens = true;
  maxTokens.MaxTokensText = " 2 ";
  const std::vector<TCase> cases = {
      {"numbers", numbers, "Homo sapiens 12", "Homo sapiens", true},
      {"nothing removed, blanks collapse", numbers, "Homo  sapiens", "Homo sapiens", false},
      {"non-alphanumeric", nonAlpha, "Mus musculus (house)", "Mus musculus", true},
      {"text", text, "Homo sapiens", "Homo", true},
      {"text is case-sensitive", text, "Homo Sapiens", "Homo Sapiens", false},
      {"text is literal", dotted, "xa.by axb", "axb", true},
      {"max tokens", maxTokens, "Canis lupus familiaris", "Canis lupus", true},
      {"no filter", none, "Canis\tlupus", "Canis\tlupus", false},
  };
  TStringCleaner cleaner;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string message;
    EXPECT_EQ(ValidateCleanChoices(c.Choices, message), ccpNone);
    std::vector<std::string> list = {c.Before, "untouched 1"};
    // The result tells whether a filter removed something, not whether the string changed: "Homo
    // sapiens" loses a blank and still gives false.
    EXPECT_EQ(ApplyCleanChoices(cleaner, c.Choices, list, {0}), c.Modified);
    EXPECT_EQ(list[0], c.After);
    EXPECT_EQ(list[1], "untouched 1");
  }
  std::vector<std::string> one = {"Homo sapiens 12"};
  // Both digits of "12" match the pattern, yet the count is 1, so it does not count single
  // matches.
  EXPECT_EQ(cleaner.StripTokensByRegex(one, "\\d", {0}), 1);
  std::vector<std::string> three = {"Canis lupus familiaris"};
  EXPECT_EQ(cleaner.KeepMaxTokens(three, 2, {0}), 1);
}

// Only the first problem is reported, in the order text, regex, max tokens. The first case has all
// three wrong and gets the text message alone.
TEST(StringCleanerTest, ChoicesAreValidatedInOrder) {
  struct TCase {
    bool Text, Regex, Max;
    const char* MaxText;
    TCleanChoiceProblem Problem;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {true, true, true, "x", ccpText, "To use the text option, please provide some text"},
      {false, true, true, "x", ccpRegex, "To use the regex option, please provide a regular expression"},
      {false, false, true, "0", ccpMaxTokens,
       "To use the max tokens option, please provide a positive integer value"},
      {false, false, true, "-3", ccpMaxTokens,
       "To use the max tokens option, please provide a positive integer value"},
      {false, false, true, "two", ccpMaxTokens,
       "To use the max tokens option, please provide a positive integer value"},
      {false, false, true, " ", ccpMaxTokens,
       "To use the max tokens option, please provide a positive integer value"},
      {false, false, true, " 3 ", ccpNone, ""},
  };
  for (const TCase& c : cases) {
    TCleanSpNamesChoices choices;
    choices.StripText = c.Text;
    // Blanks alone count as no input for the text and the regex, so switching either option on is
    // enough to make it fail.
    choices.Text = "  ";
    choices.StripRegex = c.Regex;
    choices.Regex = " ";
    choices.MaxTokens = c.Max;
    choices.MaxTokensText = c.MaxText;
    std::string message;
    EXPECT_EQ(ValidateCleanChoices(choices, message), c.Problem) << c.MaxText;
    EXPECT_EQ(message, c.Message);
  }
}

TEST(StringCleanerTest, InvalidPatternKeepsNamesAndNamesTheReason) {
  TStringCleaner cleaner;
  TCleanSpNamesChoices choices;
  // Max tokens is valid here and would cut the name to "Homo". The unchanged name at the end shows
  // that a bad pattern leaves no half-done cleaning behind.
  choices.MaxTokens = true;
  choices.MaxTokensText = "1";
  choices.StripRegex = true;
  choices.Regex = "(ab";
  std::vector<std::string> list = {"Homo sapiens"};
  try {
    ApplyCleanChoices(cleaner, choices, list, {0});
    FAIL() << "an invalid pattern was accepted";
  } catch (const EKestError& e) {
    EXPECT_NE(std::string(e.what()).find("missing closing parenthesis"), std::string::npos) << e.what();
  }
  EXPECT_EQ(list[0], "Homo sapiens");
  EXPECT_EQ(QuoteRegexMetaChars("a.b*c"), "a\\.b\\*c");
}

TEST(SpeciesMapTest, SavedMapPrefillsExactNamesAndMergesNewestFirst) {
  const std::string path = (test::MakeTempDir("map") / "geneToSpeciesMap.ini").string();
  SaveSpeciesMap(path, {"Seq1=Homo sapiens", "seq2=Mus musculus"});
  EXPECT_EQ(test::ReadFileBytes(path), "Seq1=Homo sapiens\r\nseq2=Mus musculus\r\n");
  TSpeciesMapModel model;
  // Prefilling compares letter case: "Seq2" stays empty although the file has "seq2". Saving and
  // importing ignore case instead.
  model.SetTaxaNames({"Seq1", "Seq2", "seq3"}, path);
  EXPECT_EQ(model.Species, (std::vector<std::string>{"Homo sapiens", "", ""}));
  EXPECT_EQ(model.FirstMissingSpecies(), 1);
  // A new mapping of a taxon (any letter case) replaces the old one and comes first.
  SaveSpeciesMap(path, {"SEQ1=Pan troglodytes", "seq3=Rattus"});
  EXPECT_EQ(ReadSpeciesMapLines(path),
            (std::vector<std::string>{"SEQ1=Pan troglodytes", "seq3=Rattus", "seq2=Mus musculus"}));
}

// Three new lines and 100000 old ones, less the replaced old5, make 100002. The cut takes the last
// two, old99998 and old99999, so the list ends with old99997.
TEST(SpeciesMapTest, MergeKeepsAtMostAHundredThousandLines) {
  std::vector<std::string> old;
  for (int i = 0; i < 100000; ++i) old.push_back("old" + std::to_string(i) + "=s");
  const std::vector<std::string> merged = MergeSpeciesMapLines({"new1=a", "new2=b", "old5=c"}, old);
  ASSERT_EQ(merged.size(), 100000u);
  EXPECT_EQ(merged[0], "new1=a");
  EXPECT_EQ(merged[2], "old5=c");
  EXPECT_EQ(merged[3], "old0=s");
  EXPECT_EQ(std::count(merged.begin(), merged.end(), "old5=s"), 0);
  EXPECT_EQ(merged.back(), "old99997=s");
}

TEST(SpeciesMapTest, QuickSavesLeaveOneWholeFile) {
  const std::string path = (test::MakeTempDir("map") / "geneToSpeciesMap.ini").string();
  std::vector<std::string> big;
  for (int i = 0; i < 20000; ++i)
    big.push_back("taxon" + std::to_string(i) + "=species " + std::to_string(i));
  SaveSpeciesMapInBackground(path, big);
  SaveSpeciesMapInBackground(path, {"late=Late species"});
  std::thread other([&] { SaveSpeciesMap(path, {"direct=Direct species"}); });
  // The join ends the direct save only. The two background saves may still be running, hence the
  // wait before the file is read.
  other.join();
  WaitForSpeciesMapSaves();
  const std::vector<std::string> lines = ReadSpeciesMapLines(path);
  // Every save merged with the one before it: nothing lost, nothing doubled, no temporary left behind.
  EXPECT_EQ(lines.size(), big.size() + 2);
  // Counts are compared and not positions, because the direct save may run before, between or
  // after the background ones.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "late=Late species"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "direct=Direct species"), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(SpeciesMapTest, ImportMatchesNamesIgnoringCaseAndListsUnknownOnes) {
  TSpeciesMapModel model;
  model.SetTaxaNames({"Seq1", "Seq2"}, "");
  TStringList lines;
  // Six names are unknown, one more than the message lists, which brings in its closing sentence.
  // The import further down has a single unknown name and does without it.
  lines.SetText(
      "SEQ1= Homo sapiens \nnone1=x\nnone2=x\nnone3=x\nnone4=x\nnone5=x\nnone6=x\nno equals sign\n");
  const std::string message = model.ImportLines(lines);
  EXPECT_EQ(model.Species[0], "Homo sapiens");
  EXPECT_EQ(message,
            "Some imported names were not found in the active data: \r\n   none1\r\n   none2\r\n   none3\r\n"
            "   none4\r\n   none5\r\nOnly the first 5 anomolies are shown");
  TStringList two;
  two.SetText("Seq2=Mus\nother=x\n");
  EXPECT_EQ(model.ImportLines(two),
            "Some imported names were not found in the active data: \r\n   other\r\n");
  EXPECT_THROW(model.ImportLines(TStringList()), EKestError);
}

// A range reads left column, top row, right column, bottom row. Row 0 is the header and column 1
// the species, so row r belongs to Species[r - 1].
TEST(SpeciesMapTest, CopyPasteAndSearchOfTheGrid) {
  TSpeciesMapModel model;
  model.SetTaxaNames({"alpha", "beta", "gamma"}, "");
  // A single selected cell is only the start, and three lines fill three rows. In the next paste
  // one value fills the whole selection, rows 2 and 3.
  EXPECT_EQ(model.Paste("x\ny\nz\n", {1, 1, 1, 1}), "");
  EXPECT_EQ(model.Species, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(model.Paste("same", {1, 2, 1, 3}), "");
  EXPECT_EQ(model.Species, (std::vector<std::string>{"x", "same", "same"}));
  EXPECT_EQ(model.Paste("q", {0, 1, 1, 1}), "Taxa names cannot be edited here");
  EXPECT_EQ(model.CopyText({0, 0, 1, 2}), "Taxon\tSpecies\r\nalpha\tx\r\nbeta\tsame");
  EXPECT_EQ(model.CountSpeciesInRows({0, 0, 1, 3}), 3);
  model.CopyTaxaToSpecies({0, 2, 0, 2});
  EXPECT_EQ(model.Species[1], "beta");

  EXPECT_EQ(model.RunSearch(" A "), "");  // alpha, beta, gamma, then the species beta and same
  ASSERT_EQ(model.SearchResults.size(), 5u);
  EXPECT_EQ(model.SelectPreviousResult()->Row, 3);  // from none: the last hit (species "same")
  EXPECT_EQ(model.SearchResults.back().Col, 1);
  model.RunSearch("mm");
  ASSERT_EQ(model.SearchResults.size(), 1u);
  model.RunSearch("et");  // beta in both columns: two hits
  std::vector<int32_t> cycle;
  // The selection is a pointer into SearchResults, so subtracting the first element's address
  // gives the hit's index. The third step wraps from the last hit to the first.
  for (int i = 0; i < 3; ++i)
    cycle.push_back(static_cast<int32_t>(model.SelectNextResult() - &model.SearchResults[0]));
  EXPECT_EQ(cycle, (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(model.RunSearch("zzz"), "The search term 'zzz' was not found");
}

}  // namespace kest
