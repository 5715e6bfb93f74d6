/*
 * Checks strict FASTA reading in two ways: through the parser on small texts written to temporary
 * files, and through the alignment loader on a stored file. Each path starts from a description of
 * the file that carries the data type and the special symbols, since these decide which characters
 * count as residues. The parser is then run once per file, and its names and residues are gathered
 * into pairs to compare with the expected rows. Parsing has to come first, because the sequences,
 * the site count and the warnings are read from its result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaAlignmentLoader.h"
#include "formats/FastaParser.h"
#include "formats/NativeTextResidues.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Gives every test the same three symbols, so '.' in a later row stands for the first row's
// residue, while '-' and '?' stay in the data as they are. No file has to exist under the name:
// the missing-file check below builds one for a file that was never written.
TDataFileInfo Info(const std::string& file, TSnTokenCode type) {
  TDataFileInfo info(file);
  info.SetDataType(type);
  info.SetGapSym('-');
  info.SetIdenticalSym('.');
  info.SetMissingSym('?');
  return info;
}

// One text and its whole expected outcome. A failing case leaves Rows empty, as they are not
// compared; a reading case needs at least one row, because the site count is checked against the
// first.
struct TFastaCase {
  const char* Name;
  std::string Text;
  TSnTokenCode Type;
  // Holds the message without the leading file name, which the test adds because the folder is
  // temporary.
  std::string Error;  // exact message; empty: the file reads
  // Residues as they stand after reading: ".C.A" below "ACGT" is expected as "ACGA", blanks inside
  // a line are gone, and lower case is kept.
  test::TNamedRows Rows;
  std::vector<std::string> Warnings = {};
};

TEST(FastaParserTest, ReadsAlignedFilesStrictly) {
  const std::string lengths = "Sequences are different lengths.";
  const TFastaCase cases[] = {
      {"blank first line",
       "\n>a\nACGT\n",
       snNucleotide,
       "Fasta parse error.  Expected '>', but found \n. On line: 1",
       {}},
      {"three words in the header",
       ">a one two\nAC GT\n>b\r\nACGA\r\n",
       snNucleotide,
       "",
       {{"a", "ACGT"}, {"b", "ACGA"}}},
      {"a name cut alike told apart",
       ">O'Brien one\nACGT\n>O'Brien two\nACGA\n",
       snNucleotide,
       "",
       {{"O'Brien", "ACGT"}, {"O'Brien(2)", "ACGA"}},
       {"The names on lines 1 and 3 are both \"O'Brien\" as the file writes them; the second is read as "
        "\"O'Brien(2)\"."}},
      {"identical symbol resolved", ">a\nACGT\n>b\n.C.A\n", snNucleotide, "", {{"a", "ACGT"}, {"b", "ACGA"}}},
      {"identical symbol in the first sequence",
       ">a\nA.GT\n",
       snNucleotide,
       "Fasta parse error.  An identical symbol was found in the first sequence. On line: 2",
       {}},
      {"RNA as nucleotides", ">a\nACGU\n>b\nacgu\n", snNucleotide, "", {{"a", "ACGU"}, {"b", "acgu"}}},
      {"U in proteins",
       ">a\nMKU\n",
       snProtein,
       "Invalid Amino found.  Expecting an amino acid, but found 'U'  On line: 2",
       {}},
      {"invalid base",
       ">a\nACGT\n>b\nACGE\n",
       snNucleotide,
       "Invalid base found.  Expecting a nucleotide base, but found 'E'  On line: 4",
       {}},
      {"TAB is no residue",
       ">a\nAC\tGT\n",
       snNucleotide,
       "Invalid base found.  Expecting a nucleotide base, but found '\t'  On line: 2",
       {}},
      {"longer second sequence",
       ">a\nACGT\n>b\nACGTA\n",
       snNucleotide,
       "Fasta parse error.  Expected '>', but found A.  Sequences are different lengths, check that they "
       "have "
       "been aligned BEFORE analysis. On line: 4",
       {}},
      {"longer second sequence in long lines",
       ">a\nACGTACGTACGTACGTACGT\n>b\nACGTACGTACGTACGTACGTG\n",
       snNucleotide,
       "Fasta parse error.  Expected '>', but found G.  Sequences are different lengths, check that they "
       "have "
       "been aligned BEFORE analysis. On line: 4",
       {}},
      {"short middle sequence",
       ">a\nACGTACGTAC\n>b\nACGTACGTAC\n>c\nACGTACGTA\n>d\nACGTACGTAC\n",
       snNucleotide,
       "Fasta parse error.  Expected sequence character, but found '>'.  " + lengths + " On line: 7",
       {}},
      // The last sequence is checked too.
      {"short last sequence",
       ">a\nACGTACGTAC\n>b\nACGTACGTAC\n>c\nACGTACGTA\n",
       snNucleotide,
       "Fasta parse error.  Expected sequence character, but found the end of the file.  " + lengths +
           " On line: 7",
       {}},
      {"empty sequence",
       ">a\n\n>b\nAC\n",
       snNucleotide,
       "FastA data parsing error.  Expected a sequence, but none found. On line: 3",
       {}},
      {"empty name",
       ">\nACGT\n",
       snNucleotide,
       "Fasta parse error.  Expected a aName to follow '>', but none found On line: 2",
       {}},
  };
  const std::filesystem::path dir = test::MakeTempDir("fasta");
  int n = 0;
  for (const TFastaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path file = dir / ("case" + std::to_string(n++) + ".fas");
    test::WriteFileBytes(file, c.Text);
    const TDataFileInfo info = Info(file.string(), c.Type);
    TFastaParser parser(file.string(), info);
    if (!c.Error.empty()) {
      try {
        parser.Parse();
        ADD_FAILURE() << "no error";
      } catch (const EKestError& e) {
        // The whole text is compared, so a change of wording, spacing or line number in the parser
        // fails here.
        EXPECT_EQ(std::string(e.what()), file.string() + ": " + c.Error);
      }
      // Leaves before the row checks, which would index the empty Rows of a failing case.
      continue;
    }
    ASSERT_TRUE(parser.Parse());
    test::TNamedRows rows;
    for (int i = 0; i < parser.SequenceCount(); ++i)
      rows.emplace_back(parser.GetSequence(i)->SeqName, parser.GetSequence(i)->SeqData);
    EXPECT_EQ(rows, c.Rows);
    EXPECT_EQ(parser.Warnings, c.Warnings);
    // Sites are counted without blanks: "AC GT" gives 4.
    EXPECT_EQ(parser.SiteCount(), static_cast<int32_t>(c.Rows[0].second.size()));
  }
  // The folder holds only the numbered case files, so opening this path must raise an error, and
  // asking for a sequence when none was read must raise one too.
  TDataFileInfo info = Info("missing.fas", snNucleotide);
  TFastaParser missing((dir / "missing.fas").string(), info);
  EXPECT_THROW(missing.Parse(), EKestError);
  EXPECT_THROW(missing.GetSequence(0), EKestError);
}

// Long records in every layout a writer uses give what the generator wrote, residue for residue.
TEST(FastaParserTest, WrappedRecordsGiveTheGeneratedRows) {
  struct TLayout {
    const char* Name;
    size_t Width;
    std::string Eol;
    bool BlankLines;
  };
  // A row has 1003 residues, a multiple of none of the widths, so wrapped records end in a short
  // line: 43 residues at width 60, 27 at 61 and 2 at 7. The width of 100000 keeps a record on one
  // line.
  const TLayout layouts[] = {{"lines of 60", 60, "\n", false},
                             {"lines of 61, CR LF", 61, "\r\n", false},
                             {"one line per record, blank lines", 100000, "\n", true},
                             {"lines of 7, CR LF, blank lines", 7, "\r\n", true}};
  // The fixed seed gives the same residues on every run, so a failure can be repeated. The
  // generator runs on across the layouts, so each one gets rows of its own.
  std::mt19937 rng(132);
  const std::filesystem::path dir = test::MakeTempDir("fasta-wrapped");
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(l.Name);
    test::TNamedRows rows;
    std::string text;
    for (int t = 0; t < 50; ++t) {
      std::string row;
      // The alphabet leaves out '.', so any '.' in the file was put there by the substitution
      // below.
      for (int k = 0; k < 1003; ++k) row += "ACGTRYN-?acgt"[rng() % 13];
      // Later rows write the identical symbol where they match the first.
      std::string written = row;
      // The first row is left alone because the parser rejects an identical symbol there. The
      // comparison minds letter case: 'a' under 'A' stays written out, as '.' would be read back
      // as 'A'.
      if (t > 0)
        for (size_t k = 0; k < row.size(); k += 5)
          if (row[k] == rows[0].second[k]) written[k] = '.';
      // Keeps the row without the substitution, so the final comparison passes only if each '.'
      // was resolved.
      rows.emplace_back("taxon" + std::to_string(t), row);
      // The words after the name check that the title is cut at its first blank.
      text += ">taxon" + std::to_string(t) + " sample " + std::to_string(t) + l.Eol;
      for (size_t k = 0; k < written.size(); k += l.Width) text += written.substr(k, l.Width) + l.Eol;
      if (l.BlankLines) text += l.Eol;
    }
    // The first twelve characters differ among the four layouts, so each gets its own file.
    const std::filesystem::path file = dir / (std::string(l.Name).substr(0, 12) + ".fas");
    test::WriteFileBytes(file, text);
    const TDataFileInfo info = Info(file.string(), snNucleotide);
    TFastaParser parser(file.string(), info);
    ASSERT_TRUE(parser.Parse());
    test::TNamedRows read;
    for (int i = 0; i < parser.SequenceCount(); ++i)
      read.emplace_back(parser.GetSequence(i)->SeqName, parser.GetSequence(i)->SeqData);
    EXPECT_EQ(read, rows);
  }
}

TEST(FastaParserTest, PeerAlignmentLoadsIntoASequenceList) {
  const std::string file = test::DataPath("foreign/muscle.fasta").string();
  const TDataFileInfo info = Info(file, snNucleotide);
  TFastaAlignmentLoader loader(file, false, info);
  std::vector<std::string> reported;
  // Set before loading so that a report made during the load is caught; exactly one is expected,
  // naming the file.
  loader.OnActiveDataInfo = [&](const std::string& name, const std::string&, const std::string&,
                                TSnTokenCode) { reported.push_back(name); };
  ASSERT_TRUE(loader.LoadFile());
  test::TNamedRows rows;
  for (int i = 0; i < loader.GetSequences()->Count(); ++i)
    rows.emplace_back(loader.GetSequences()->GetItems(i)->SeqName,
                      loader.GetSequences()->GetItems(i)->SeqData);
  EXPECT_EQ(rows, test::ExpectedRows("foreign/muscle.fasta.expected"));
  EXPECT_EQ(loader.SeqData->NoOfSites, 254);
  EXPECT_TRUE(loader.SeqData->IsNuc);
  EXPECT_EQ(reported, std::vector<std::string>{file});
  // Started at zero so that the symbols compared below can only have come from the call.
  char gap = 0, identical = 0, missing = 0;
  ASSERT_TRUE(loader.GetSpecialSymbols(gap, identical, missing));
  // The order is gap, identical, missing, matching the values given to the file's description.
  EXPECT_EQ(std::string({gap, identical, missing}), "-.?");
  EXPECT_EQ(loader.CopySequences()->Count(), 8);
}

}  // namespace
}  // namespace kest
