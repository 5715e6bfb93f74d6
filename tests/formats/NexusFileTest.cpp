/*
 * Writes small NEXUS texts to temporary files and checks how they are parsed and how they convert
 * to native text. The table test builds its inputs from shared helpers, runs each through a new
 * TNexusFile and compares the way it ends, the message and, for valid files, the parsed blocks.
 * The conversion test goes one step further, from the parsed block to native lines, and reads
 * those back into names and residues. Many expected messages name a line and column, so the layout
 * produced by the helpers is part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/KestErrors.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeTextResidues.h"
#include "formats/NexusBlock.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// How Parse must end: it returns true, it returns false and leaves its reason in ErrorText, or it
// throws.
enum TOutcome { oValid, oInvalid, oRaises };

// One row of the table. Message is searched for in ErrorText when Parse returns, and in the
// exception's text for oRaises. Check runs only after a successful parse, so rows that expect a
// failure pass nullptr.
struct TNexusCase {
  const char* Name;
  std::string Text;
  TOutcome Outcome;
  std::string Message;  // contained in the error text or exception; empty: not checked
  std::function<void(TNexusFile&)> Check;
};

std::string DataBlock(const std::string& format, const std::string& matrix, int nchar = 8, int ntax = 2) {
  return "BEGIN DATA;\n  DIMENSIONS NTAX=" + std::to_string(ntax) + " NCHAR=" + std::to_string(nchar) +
         ";\n  FORMAT " + format + ";\n  MATRIX\n" + matrix + "\n  ;\nEND;\n";
}

// Two rows of eight sites, matching the default NCHAR and NTAX of DataBlock. They differ only at
// the last site, so swapped or mixed-up rows show in a comparison.
const std::string kPlainMatrix = "  a ACGTACGT\n  b ACGTACGA";

// Compares names and residues of the active block as one ordered list, so a missing, extra or
// misplaced row fails as well as a wrong residue. A null block ends only this helper; the calling
// check goes on.
void ExpectRows(TNexusFile& f, const test::TNamedRows& rows) {
  TCharactersBlock* b = f.ActiveCharactersBlock();
  ASSERT_NE(b, nullptr);
  test::TNamedRows got;
  for (int i = 0; i < b->SequenceCount(); ++i) got.emplace_back(b->TaxonNames[i], b->Sequences[i]);
  EXPECT_EQ(got, rows);
}

// The edge cases of the reader, its blocks and its character blocks in one table. Sequential rows
// continued on a later line, INTERLEAVE=NO and rows of the wrong length are read as the file means them.
TEST(NexusFileTest, EdgeCases) {
  const TNexusCase cases[] = {
      {"comment before the header", "[x]\n#NEXUS\n" + DataBlock("DATATYPE=DNA", kPlainMatrix), oInvalid,
       "Line 1, Column 1 - Nexus files must begin with the #NEXUS command", nullptr},
      // A byte-order mark is no part of the text.
      {"byte-order mark before the header", "\xEF\xBB\xBF#NEXUS\n" + DataBlock("DATATYPE=DNA", kPlainMatrix),
       oValid, "", [](TNexusFile& f) { EXPECT_EQ(f.CharactersBlockCount(), 1); }},
      {"lower-case block words",
       "#NEXUS\nbegin data;\n dimensions ntax=2 nchar=8;\n format datatype=dna;\n"
       " matrix\n a ACGTACGT\n b ACGTACGA\n ;\nend;\n",
       oValid, "",
       [](TNexusFile& f) {
         // The names and residues keep the case they have in the file, although the command words
         // around them are in lower case.
         ExpectRows(f, {{"a", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"END inside comments",
       "#NEXUS\n[ END; ]\nBEGIN DATA; [END;]\n DIMENSIONS NTAX=2 NCHAR=8;\n"
       " FORMAT DATATYPE=DNA;\n MATRIX\n a ACGTACGT\n b ACGTACGA\n ;\nEND;\n",
       oValid, "",
       [](TNexusFile& f) {
         // Two comments give four tokens, so the count is not one per comment. The END; inside
         // them must not close the block, or the rows below would be lost.
         EXPECT_EQ(f.CommentTokens.size(), 4u);
         ExpectRows(f, {{"a", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"text between blocks",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", kPlainMatrix) + "stray\nBEGIN NOTES; x; END;\n", oRaises,
       "Error parsing Nexus file. Expected BEGIN command but got 'stray' at line 10 column 1", nullptr},
      {"END ends the file", "#NEXUS\nBEGIN NOTES;\n text;\nEND", oInvalid,
       "Line 4, Column 1 - missing semicolon after block END command. Line 4", nullptr},
      {"generated titles",
       "#NEXUS\n" + std::string("BEGIN CHARACTERS; DIMENSIONS NCHAR=2; MATRIX a AC ; END;\n") +
           "BEGIN CHARACTERS; DIMENSIONS NCHAR=2; MATRIX a AC ; END;\n" + DataBlock("", kPlainMatrix),
       oValid, "",
       [](TNexusFile& f) {
         // The number runs on through both kinds of block: the DATA block comes third and gets 3,
         // not a count of its own starting at 1.
         ASSERT_EQ(f.CharactersBlockCount(), 3);
         EXPECT_EQ(f.GetCharactersBlock(0)->Title, "Characters Block - 1");
         EXPECT_EQ(f.GetCharactersBlock(1)->Title, "Characters Block - 2");
         EXPECT_EQ(f.GetCharactersBlock(2)->Title, "Data Block - 3");
       }},
      {"invalid TREES block",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", kPlainMatrix) +
           "BEGIN TREES;\n TRANSLATE 1 a 2 b;\n TREE t = (1,2);\nEND;\n",
       oInvalid, "Expected a comma but found \"2\" when parsing the TRANSLATE statement- row: 11 column: 16",
       nullptr},
      {"private and unread blocks",
       "#NEXUS\nBEGIN MYPROGRAM; anything [at] all = ; END;\n"
       "BEGIN CODONS; CODONPOSSET * x = 1: 1-8\\3; END;\n" +
           DataBlock("DATATYPE=DNA", kPlainMatrix),
       oValid, "", [](TNexusFile& f) { EXPECT_EQ(f.Blocks.size(), 3u); }},
      {"tiny TAXA block", "#NEXUS\nBEGIN TAXA; END;\n" + DataBlock("DATATYPE=DNA", kPlainMatrix), oValid, "",
       [](TNexusFile& f) {
         // The complaint is kept on the block itself and does not make the file invalid. Comparing
         // rfind from position 0 with 0 asks whether the message starts with this text.
         EXPECT_EQ(f.Blocks[0]->ErrorMessage.rfind("Nexus blocks require at least 8 tokens", 0), 0u);
       }},
      {"nested comment", "#NEXUS\nBEGIN DATA; [a [b] ] END;\n", oRaises, "Nested comments are not allowed",
       nullptr},
      {"quote inside an unquoted name",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  O'Brien's ACGTACGT\n  b ACGTACGA"), oInvalid,
       "Line 6, Column 3 - The name O'Brien's holds a single quote, which NEXUS allows only in a quoted name "
       "with the quote doubled: 'O''Brien''s'",
       nullptr},
      {"two rows of one name",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  b ACGTACGA\n  A ACGTACGC", 8, 3), oInvalid,
       "Line 8, Column 3 - The names on lines 6 and 8, \"a\" and \"A\", differ only in letter case, which "
       "NEXUS does not tell apart: every row of the matrix needs a name of its own",
       nullptr},
      {"two rows of one spelling", "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  a ACGTACGA"),
       oInvalid,
       "Line 7, Column 3 - The names on lines 6 and 7 are both \"a\": every row of the matrix needs a name "
       "of its own",
       nullptr},
      {"semicolon inside a quoted name",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  'semi;colon' ACGTACGT\n  b ACGTACGA"), oValid, "",
       [](TNexusFile& f) {
         // A semicolon within quotes belongs to the name; taken as the end of MATRIX it would cut
         // off both rows.
         ExpectRows(f, {{"semi;colon", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"quoted title keeps quotes and brackets",
       "#NEXUS\nBEGIN DATA; TITLE 'my [x] data';\n"
       " DIMENSIONS NTAX=2 NCHAR=8;\n MATRIX\n a ACGTACGT\n b ACGTACGA\n ;\nEND;\n",
       oValid, "", [](TNexusFile& f) { EXPECT_EQ(f.ActiveCharactersBlock()->Title, "'my [x] data'"); }},
      {"format symbols, any case",
       "#NEXUS\n" + DataBlock("datatype=DNA missing=? gap=- matchchar=.", kPlainMatrix), oValid, "",
       [](TNexusFile& f) {
         TCharactersBlock* b = f.ActiveCharactersBlock();
         EXPECT_EQ(b->FDataType, snNucleotide);
         EXPECT_EQ(b->FMissingSymbol, '?');
         EXPECT_EQ(b->FGapSymbol, '-');
         EXPECT_EQ(b->FIdenticalSymbol, '.');
         // A FORMAT without INTERLEAVE means sequential rows.
         EXPECT_FALSE(b->FIsInterleaved);
       }},
      {"STANDARD data", "#NEXUS\n" + DataBlock("DATATYPE=STANDARD MISSING=N", kPlainMatrix), oValid, "",
       [](TNexusFile& f) {
         // STANDARD maps to no data type rather than to nucleotides, even though the residues here
         // look like DNA.
         EXPECT_EQ(f.ActiveCharactersBlock()->FDataType, snNoToken);
         EXPECT_EQ(f.ActiveCharactersBlock()->FMissingSymbol, 'N');
       }},
      {"forbidden gap symbol", "#NEXUS\n" + DataBlock("DATATYPE=DNA GAP=*", kPlainMatrix), oInvalid,
       "unsupported GAP symbol - found \"*\"", nullptr},
      {"unknown data type", "#NEXUS\n" + DataBlock("DATATYPE=CONTINUOUS", kPlainMatrix), oInvalid,
       "unsupported DATATYPE (must be one of (DNA, RNA, NUCLEOTIDE, PROTEIN, STANDARD) but found "
       "\"CONTINUOUS\"",
       nullptr},
      {"transposed matrix", "#NEXUS\n" + DataBlock("TRANSPOSE", kPlainMatrix), oInvalid,
       "the TRANSPOSE command is not supported", nullptr},
      {"sequential rows over several lines",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGT\n    ACGT\n  b\n    ACG TAC\n    GA", 8), oValid, "",
       [](TNexusFile& f) {
         // With NCHAR 8, a is complete after its second ACGT, so the lone b on the next line is a
         // label and not a residue. Its own row is then gathered from 3 + 3 + 2 sites, and the
         // blank between them is dropped.
         ExpectRows(f, {{"a", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"short row", "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  b ACGTACG"), oInvalid,
       "the sequence of b has 7 sites but NCHAR is 8", nullptr},
      {"INTERLEAVE=NO is sequential",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA INTERLEAVE=NO", "  a ACGT\n    ACGT\n  b ACGTACGA"), oValid, "",
       [](TNexusFile& f) {
         // The word INTERLEAVE alone must not switch the mode, since its value can be NO. Read as
         // interleaved, the second line would have its ACGT taken for a label.
         EXPECT_FALSE(f.ActiveCharactersBlock()->FIsInterleaved);
         ExpectRows(f, {{"a", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"doubled quotes inside a quoted label are one quote",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA",
                              "  'O''Brien''s [1]' ACGTACGT\n  'it''' ACGTACGA\n  '''x' ACGTACGC", 8, 3),
       oValid, "",
       [](TNexusFile& f) {
         // The outer quotes go and each doubled quote inside becomes one, also at either edge of
         // the name: 'it''' gives it' and '''x' gives 'x. The [1] is kept, because brackets within
         // quotes are no comment.
         ExpectRows(f, {{"O'Brien's [1]", "ACGTACGT"}, {"it'", "ACGTACGA"}, {"'x", "ACGTACGC"}});
       }},
      {"interleaved quoted labels, case ignored",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA INTERLEAVE=YES",
                              "  'Homo  sap' ACGT\n  b ACGT\n\n  'homo  SAP' ACGT\n  B ACGA"),
       oValid, "",
       [](TNexusFile& f) {
         EXPECT_TRUE(f.ActiveCharactersBlock()->FIsInterleaved);
         // Later parts are joined to a row whose label differs only in case, and the first
         // spelling is kept. Both blanks inside the quoted name survive.
         ExpectRows(f, {{"Homo  sap", "ACGTACGT"}, {"b", "ACGTACGA"}});
       }},
      {"semicolon on the last row's line",
       "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4; FORMAT INTERLEAVE;\n"
       "MATRIX\n a ACGT\n b ACGA;\nEND;\n",
       oValid, "",
       [](TNexusFile& f) {
         // The semicolon directly after ACGA ends the matrix and must not be counted as a fifth
         // site.
         ExpectRows(f, {{"a", "ACGT"}, {"b", "ACGA"}});
       }},
      {"fewer rows than NTAX", "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  b ACGTACGA", 8, 3),
       oInvalid, "NTAX is 3 but the MATRIX holds 2 sequences", nullptr},
      // Row-count and length faults name the line and column where they show.
      {"a cut matrix is named where it ends",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  b ACGTACGA\n  c ACGTACGC", 8, 4), oInvalid,
       "Line 9, Column 3 - NTAX is 4 but the MATRIX holds 3 sequences", nullptr},
      {"rows beyond NTAX are named at the first one",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA", "  a ACGTACGT\n  b ACGTACGA\n  c ACGTACGC", 8, 2), oInvalid,
       "Line 8, Column 3 - NTAX is 2 but the MATRIX holds 3 sequences", nullptr},
      {"a short interleaved row is named at its first label",
       "#NEXUS\n" + DataBlock("DATATYPE=DNA INTERLEAVE", "  a ACGT\n  b ACGT\n\n  a ACGT\n  b ACG"), oInvalid,
       "Line 7, Column 3 - the sequence of b has 7 sites but NCHAR is 8", nullptr},
      {"label without row", "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4;\nMATRIX\n a ACGT\n b\n;\nEND;\n",
       oInvalid, "malformed MATRIX command, the number of labels does not match the number of sequences",
       nullptr},
      {"missing NCHAR", "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=2;\nMATRIX\n a ACGT\n b ACGT\n;\nEND;\n",
       oInvalid, "failed to parse the required NCHAR command.", nullptr},
      {"tree text without comments",
       "#NEXUS\nBEGIN TREES;\n TRANSLATE 1 a, 2 'b c', 3 d;\n"
       " TREE one = [&R] (1:0.1,(2,3));\nEND;\n",
       oValid, "",
       [](TNexusFile& f) {
         // Using at() makes an absent tree block throw here instead of reading past the end of the
         // list.
         auto* trees = static_cast<TTreeBlock*>(f.TreesBlocks.at(0));
         std::string newick;
         ASSERT_TRUE(trees->GetNewickString(0, newick));
         // The [&R] between the equals sign and the tree is a comment and is left out; the numbers
         // stay as they are and are not replaced by the translated names.
         EXPECT_EQ(newick, "(1:0.1,(2,3));");
         ASSERT_TRUE(trees->HasTranslation);
         // Index 1 is the second entry of TRANSLATE. The entry keeps its quotes, unlike a matrix
         // label.
         EXPECT_EQ((*trees->Translations)[1], "2='b c'");
         EXPECT_EQ(f.CharactersBlockCount(), 0);
       }},
  };
  const std::filesystem::path dir = test::MakeTempDir("nexus");
  int n = 0;
  for (const TNexusCase& c : cases) {
    // Adds the case name to a failure's output, without which a failing line in this shared loop
    // would not tell which row it came from.
    SCOPED_TRACE(c.Name);
    const std::filesystem::path file = dir / ("case" + std::to_string(n++) + ".nex");
    test::WriteFileBytes(file, c.Text);
    TNexusFile nexus(false);
    nexus.SetFileName(file.string());
    if (c.Outcome == oRaises) {
      try {
        nexus.Parse();
        // Reached only when Parse did not throw. ADD_FAILURE records the fault without throwing,
        // so the handler below does not catch it.
        ADD_FAILURE() << "no exception";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
      }
      continue;
    }
    const bool ok = nexus.Parse();
    EXPECT_EQ(ok, c.Outcome == oValid) << nexus.ErrorText();
    if (!c.Message.empty())
      EXPECT_NE(nexus.ErrorText().find(c.Message), std::string::npos) << nexus.ErrorText();
    // The checks use parsed blocks without testing each one first, so they run only when Parse
    // succeeded.
    if (ok && c.Check) c.Check(nexus);
  }
}

// Covers one block that converts and two files that parse into something that cannot be converted:
// too many sequence blocks, and none at all.
TEST(NexusFileTest, ConversionToNativeText) {
  const std::filesystem::path dir = test::MakeTempDir("nexusconv");
  const std::filesystem::path one = dir / "primates.nex";
  test::WriteFileBytes(
      one, "#NEXUS\n" + DataBlock("DATATYPE=STANDARD", "  'Homo  sapiens' ACGTACGTAC\n  b ACGTACGTAA", 10));
  TNexusAlignmentConverter converter;
  TStringList lines;
  ASSERT_TRUE(converter.Convert(one.string(), lines));
  EXPECT_EQ(lines[0], "#kest");
  // The block has no TITLE, so the generated one is written.
  EXPECT_EQ(lines[1], "!TITLE Data Block - 1;");
  // STANDARD comes out as DataType=none, and the three symbols are written although the FORMAT
  // command names none of them.
  EXPECT_EQ(lines[3], "!FORMAT DataType=none Indel=- Identical=. Missing=?;");
  // The description takes the file's name without its folder and extension.
  EXPECT_EQ(lines[4], "!DESCRIPTION - Converted from primates NEXUS file;");
  EXPECT_EQ(lines[6], "#'Homo  sapiens'");
  // The residue line ends in a blank, which is why the lines are also read back below:
  // NativeTextRows drops that blank and removes the quotes from the name.
  EXPECT_EQ(lines[7], "ACGTACGTAC ");
  EXPECT_EQ(test::NativeTextRows(lines),
            (test::TNamedRows{{"Homo  sapiens", "ACGTACGTAC"}, {"b", "ACGTACGTAA"}}));

  const std::filesystem::path two = dir / "two.nex";
  // One CHARACTERS block and one DATA block, each sound by itself; both kinds count towards the
  // limit of one, hence the 2 in the message.
  test::WriteFileBytes(two, "#NEXUS\n" + std::string("BEGIN CHARACTERS; DIMENSIONS NCHAR=8; MATRIX\n") +
                                kPlainMatrix + "\n;\nEND;\n" + DataBlock("", kPlainMatrix));
  TNexusAlignmentConverter both;
  EXPECT_FALSE(both.Convert(two.string(), lines));
  EXPECT_EQ(both.Messages[0],
            "multiple sequence data blocks are not supported but 2 CHARACTER/DATA blocks were found");

  const std::filesystem::path none = dir / "trees.nex";
  test::WriteFileBytes(none, "#NEXUS\nBEGIN TREES; TREE t = (a,b);\nEND;\n");
  // A new converter for each file, so that Messages[0] belongs to this conversion and not to an
  // earlier one.
  TNexusAlignmentConverter trees;
  EXPECT_FALSE(trees.Convert(none.string(), lines));
  EXPECT_EQ(trees.Messages[0], "alignment data not found in NEXUS file");
}

}  // namespace
}  // namespace kest
