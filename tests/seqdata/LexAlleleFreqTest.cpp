/*
 * Reads allele and genotype frequency files through TLexAlleleFreq and checks the loci,
 * populations, frequencies and error texts that result. Every read runs OpenFile, ReadHeader and
 * ReadData in that order. Frequencies that do not sum to 1 raise a question: the reader alone
 * stops with EReadQuestion, while ReadAlleleFreqAsking puts it to the user interface and goes on
 * or aborts with the answer. The recording interface is shared by the tests, so queued answers and
 * its log have to be cleared between reads.
 */
#include "data/LexAlleleFreq.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/TestSupport.h"

namespace kest {

namespace {

// The running number gives each text its own file name, so a later call cannot overwrite a file
// that a test still reads.
std::string WriteText(const std::string& text) {
  static int n = 0;
  const std::filesystem::path p = test::MakeTempDir() / ("af" + std::to_string(++n) + ".txt");
  test::WriteFileBytes(p, text);
  return p.string();
}

// Reads the file, asking the questions the reading stops at; the parse error's own message, or "" when it
// reads.
std::string ReadFile(std::unique_ptr<TLexAlleleFreq>& lex, const std::string& path) {
  try {
    // The whole read sits in the callback because a question ends it with an exception; carrying
    // on with the answer means reading again from OpenFile. If an error escapes, lex is not
    // assigned and keeps what it held.
    lex = ReadAlleleFreqAsking([&](TLexAlleleFreq& r) {
      r.OpenFile(path);
      r.ReadHeader();
      r.ReadData();
    });
  } catch (const ELexParseError& e) {
    // Detail() is the bare message without file name and line number, so the expected texts do not
    // depend on the temporary path.
    return e.Detail();
  }
  return "";
}

// Building blocks for the inputs below: a head is followed by a locus line, its allele names
// closed by "#", and then population lines.
const std::string kHead = "#KEST\n#Title t\n#Format DataType=AlleleFreq;\n";
const std::string kGenoHead = "#KEST\n#Title t\n#Format DataType=GenotypeFreq;\n";
const std::string kL1 = "#Command LocusName=L1 NAlleles=2;\nA B #\n";
const std::string kL2 = "#Command LocusName=L2 NAlleles=2;\nA B #\n";

}  // namespace

TEST(LexAlleleFreq, ReadsTheExampleFile) {
  std::unique_ptr<TLexAlleleFreq> read;
  ASSERT_EQ(ReadFile(read, test::DataPath("reports/allele_freq_example.txt").string()), "");
  TLexAlleleFreq& lex = *read;
  EXPECT_EQ(lex.Title, "Two loci in three populations");
  EXPECT_EQ(lex.Description, "Counts for L1, frequencies for L2\r\nwith a missing value");
  EXPECT_TRUE(lex.HasFormat);
  EXPECT_EQ(lex.DataType, snAlleleFreq);
  EXPECT_EQ(lex.MissingSymbol, '*');
  EXPECT_EQ(lex.NoOfLoci, 2);
  EXPECT_EQ(lex.PopulationCount, 3);
  EXPECT_EQ(lex.GetName(2), "Pop3");
  auto loci = lex.TakeLoci();
  auto freqs = lex.TakePopulationFrequencies();
  ASSERT_EQ(loci.size(), 2u);
  EXPECT_EQ(loci[1]->Name, "L2");
  std::string name;
  loci[1]->GetAlleleName(2, name);
  EXPECT_EQ(name, "b3");
  ASSERT_EQ(freqs->size(), 2u);
  const auto& l1 = (*freqs)[0];
  const auto& l2 = (*freqs)[1];
  EXPECT_EQ(l1[0]->Freqs, (std::vector<double>{0.4, 0.6}));
  EXPECT_EQ(l1[0]->NChr, 10);
  EXPECT_EQ(l1[1]->Freqs, (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(l1[2]->Freqs, (std::vector<double>{-1.0, -1.0}));  // no chromosomes sampled
  // -1 marks the missing value; the known frequencies beside it stay as they are.
  EXPECT_EQ(l2[1]->Freqs, (std::vector<double>{0.5, -1.0, 0.5}));
  EXPECT_EQ(l2[2]->NoOfAlleles, 3);
  // The first Take calls handed the results over, so a second call finds an empty list and a null
  // pointer.
  EXPECT_EQ(lex.TakeLoci().size(), 0u);
  EXPECT_EQ(lex.TakePopulationFrequencies(), nullptr);
}

TEST(LexAlleleFreq, ExamplesAndErrors) {
  using TCheck = std::function<void(TLexAlleleFreq&)>;
  const auto freqsOf = [](int locus, int pop, std::vector<double> expected) -> TCheck {
    // Captures by copy, since the returned check runs long after the arguments of freqsOf are
    // gone.
    return [=](TLexAlleleFreq& lex) { EXPECT_EQ((*lex.PopulationFrequencies)[locus][pop]->Freqs, expected); };
  };
  // Each row is one complete file and its expected outcome. Counts are divided by their total, so
  // 4 and 6 become 0.4 and 0.6, whereas NChr=0 turns all values of the line into -1. Names are
  // compared without regard to case, which makes "A a" a duplicate allele and "P" and "p" a
  // duplicate population.
  const struct {
    std::string Name;
    // The last population may end with the file; the "#" is needed only to separate it from what
    // follows.
    std::string Text;
    // Compared in full, spelling included; empty means that the file must read.
    std::string Error;
    // Runs only in rows that expect no error, because a failed read leaves no reader to look at.
    TCheck Check;
    // Replies queued for the questions, in order. An empty list also states that no question may
    // be asked.
    std::vector<int> Answers;
  } cases[] = {
      {"counts become frequencies", kHead + kL1 + "P NChr=10 4 6", "", freqsOf(0, 0, {0.4, 0.6}), {}},
      {"a sum that is not 1, accepted",
       kHead + kL1 + "P NChr=10 0.4 0.5",
       "",
       freqsOf(0, 0, {0.4, 0.5}),
       {mrYes}},
      {"a sum that is not 1, refused",
       kHead + kL1 + "P NChr=10 0.4 0.5",
       "User aborted operation",
       {},
       {mrNo}},
      {"no chromosomes", kHead + kL1 + "P NChr=0 3 9", "", freqsOf(0, 0, {-1, -1}), {}},
      {"missing value", kHead + kL1 + "P NChr=10 ? 1", "", freqsOf(0, 0, {-1, 1}), {}},
      {"genotype counts",
       kGenoHead + kL1 + "P x 10 20 10",
       "",
       [](TLexAlleleFreq& lex) {
         const auto& g = (*lex.PopulationFrequencies)[0][0]->GenotypeFreqs;
         // The three counts total 40, so they become 0.25, 0.5 and 0.25. They are stored as a
         // triangle: the first row holds AA, the second AB and BB.
         EXPECT_EQ(g, (std::vector<std::vector<double>>{{0.25}, {0.5, 0.25}}));
         // This line gives no chromosome count, which is kept as -1.
         EXPECT_EQ((*lex.PopulationFrequencies)[0][0]->NChr, -1.0);
       },
       {}},
      {"genotype line with chromosome count",
       kGenoHead + kL1 + "P NChr = 40 0.25 0.5 0.25",
       "",
       [](TLexAlleleFreq& lex) { EXPECT_EQ((*lex.PopulationFrequencies)[0][0]->NChr, 40.0); },
       {}},
      {"populations in another order",
       kHead + kL1 + "P NChr=2 1 1 # Q NChr=2 1 1 #\n" + kL2 + "Q NChr=2 1 1 # P NChr=2 1 1",
       "Populations are not written in the same order.",
       {},
       {}},
      {"a population fewer",
       kHead + kL1 + "P NChr=2 1 1 # Q NChr=2 1 1 # R NChr=2 1 1 #\n" + kL2 + "P NChr=2 1 1 # Q NChr=2 1 1",
       "Expecting 3 populations, but found 2 populations.  Please check data file.",
       {},
       {}},
      {"no allele count",
       kHead + "#Command LocusName=L1;\nA B #\n",
       "Number of alleles is not specified or locus contains less than one allele.",
       {},
       {}},
      {"no locus name",
       kHead + "#Command NAlleles=2;\nA B #\n",
       "Locus name missing from the Command statment.",
       {},
       {}},
      {"other command key",
       kHead + "#Command LocusName=L1 NLoci=2;\n",
       "Invalid Domain information command: 2",
       {},
       {}},
      {"no data type",
       "#KEST\n#Title t\n#Format NLoci=1;\n" + kL1 + "P NChr=2 1 1",
       "Need a #Command statement in file with LocusName and NAlleles information. See manual.",
       {},
       {}},
      {"unknown data type",
       "#KEST\n#Title t\n#Format DataType=foo;\n",
       "[foo] is not a valid option for datatype.",
       {},
       {}},
      {"too many loci",
       "#KEST\n#Title t\n#Format DataType=AlleleFreq NLoci=1;\n" + kL1 + "P NChr=2 1 1 #\n" + kL2 +
           "P NChr=2 1 1",
       "No. of loci found exceed the number expected.  Change the format statment.",
       {},
       {}},
      {"fewer loci than declared",
       "#KEST\n#Title t\n#Format DataType=AlleleFreq NLoci=3;\n" + kL1 + "P NChr=2 1 1 #\n" + kL2 +
           "P NChr=2 1 1",
       "Expecting 3 loci, but found 2 loci.  The file may be incomplete.",
       {},
       {}},
      {"duplicate locus",
       kHead + kL1 + "P NChr=2 1 1 #\n" + kL1 + "P NChr=2 1 1",
       "Duplicate locus names are not allowed.",
       {},
       {}},
      {"duplicate allele",
       kHead + "#Command LocusName=L1 NAlleles=2;\nA a #\n",
       "Duplicate allele names are not allowed for a given locus",
       {},
       {}},
      {"too few allele names",
       kHead + "#Command LocusName=L1 NAlleles=3;\nA B #\n",
       "Not enough allele names found.",
       {},
       {}},
      {"duplicate population",
       kHead + kL1 + "P NChr=2 1 1 # p NChr=2 1 1",
       "Duplicate population names are not allowed",
       {},
       {}},
      {"negative chromosome count", kHead + kL1 + "P NChr=-2 1 1", "NChr has to be >= 0", {}, {}},
      {"file ends inside a line", kHead + kL1 + "P NChr=2 1", "Premature end of file.", {}, {}},
      {"a word for a value", kHead + kL1 + "P NChr=2 1 x", "Number Expected", {}, {}},
      {"no #KEST", "#Title t\n", "Symbol Expected: KEST", {}, {}},
      {"title without line end", "#KEST\n#Title t", "Invalid String", {}, {}},
      {"format key out of place",
       "#KEST\n#Title t\n#Format LocusName=x;\n",
       "Invalid type specifier in the #Format statement.",
       {},
       {}},
  };
  for (const auto& c : cases) {
    // Drops the log and any unused answers of the previous row, which would otherwise be taken for
    // this one.
    test::RecordingUI().Clear();
    for (int a : c.Answers) test::RecordingUI().QueueAnswer(a);
    std::unique_ptr<TLexAlleleFreq> lex;
    EXPECT_EQ(ReadFile(lex, WriteText(c.Text)), c.Error) << c.Name;
    if (c.Error.empty() && c.Check) c.Check(*lex);
    const auto log = test::RecordingUI().Log();
    if (c.Answers.empty()) {
      EXPECT_TRUE(log.empty()) << c.Name;
    } else {
      // The expected question is fixed, so a new row with answers must also use locus L1,
      // population P and values that sum to 0.9.
      ASSERT_EQ(log.size(), 1u) << c.Name;
      EXPECT_EQ(
          log[0].Text,
          "Allele frequencies for Locus L1 for population P do not sum to 1. The sum is 0.9. Is it OK to "
          "proceed further?");
    }
  }
}

// The reader asks nobody: it stops with the question, and the asking road puts each question once.
TEST(LexAlleleFreq, SumsNotOneStopWithTheQuestion) {
  // Two of the four lines are off: P at L1 with 0.4+0.5 = 0.9 and Q at L2 with 0.7+0.7 = 1.4. The
  // two lines between them sum to 1 and must raise nothing.
  const std::string path = WriteText(kHead + kL1 + "P NChr=10 0.4 0.5 # Q NChr=10 0.5 0.5 #\n" + kL2 +
                                     "P NChr=10 0.5 0.5 # Q NChr=10 0.7 0.7");
  const std::string first =
      "Allele frequencies for Locus L1 for population P do not sum to 1. The sum is 0.9. Is it OK to proceed "
      "further?";
  const std::string second =
      "Allele frequencies for Locus L2 for population Q do not sum to 1. The sum is 1.4. Is it OK to proceed "
      "further?";
  test::RecordingUI().Clear();
  // Answers are looked up by the text of the question. With none the reader stops at the first;
  // with that one accepted it gets past L1 and stops at the second.
  for (const TReadAnswers& answers : {TReadAnswers{}, TReadAnswers{{first, true}}}) {
    TLexAlleleFreq lex;
    lex.Answers = answers;
    lex.OpenFile(path);
    lex.ReadHeader();
    try {
      lex.ReadData();
      FAIL();
    } catch (const EReadQuestion& stop) {
      EXPECT_EQ(stop.Question.Text, answers.empty() ? first : second);
      EXPECT_EQ(stop.Question.Caption, "Confirm");
    }
  }
  // Nothing may have reached the user interface so far, because the reader was used directly.
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  std::unique_ptr<TLexAlleleFreq> lex;
  test::RecordingUI().QueueAnswer(mrYes);
  test::RecordingUI().QueueAnswer(mrYes);
  EXPECT_EQ(ReadFile(lex, path), "");
  ASSERT_EQ(test::RecordingUI().Log().size(), 2u);
  EXPECT_EQ(test::RecordingUI().Log()[0].Text, first);
  EXPECT_EQ(test::RecordingUI().Log()[1].Text, second);
  // Accepting a wrong sum does not rescale it: both values stay 0.7.
  EXPECT_EQ((*lex->PopulationFrequencies)[1][1]->Freqs, (std::vector<double>{0.7, 0.7}));
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrYes);
  // Refusing the second question aborts the whole read, even though the first was accepted.
  test::RecordingUI().QueueAnswer(mrNo);
  EXPECT_EQ(ReadFile(lex, path), "User aborted operation");
  test::RecordingUI().Clear();
}

TEST(LexAlleleFreq, ErrorsNameTheLine) {
  TLexAlleleFreq lex;
  const std::string path = WriteText("#KEST\r\n#Title t\r\n#Format DataType=AlleleFreq;\r\n" + kL1 +
                                     "P NChr=2 1 1 #\rQ NChr=2 1 x");
  try {
    lex.OpenFile(path);
    lex.ReadHeader();
    lex.ReadData();
    FAIL();
  } catch (const ELexParseError& e) {
    EXPECT_EQ(e.what(), path + ": Error while parsing data or file: Number Expected - Line 7");
  }
}

}  // namespace kest
