#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/StringList.h"
#include "formats/FormatConvertToKest.h"
#include "formats/NativeTextResidues.h"
#include "formats/convert/FormatReader.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

TStringList Lines(std::initializer_list<std::string> lines) {
  return TStringList(lines);
}

TStringList Loaded(const std::string& fixture) {
  TStringList lines;
  lines.LoadFromFile(test::DataPath(fixture).string());
  return lines;
}

struct TPeerFile {
  const char* Fixture;
  TImportFormatType Format;
};

// Every file the peers wrote converts to the residues Biopython's AlignIO reads from it.
TEST(ForeignFormatsTest, PeerWrittenFilesConvertToThePeersResidues) {
  const TPeerFile files[] = {
      {"foreign/clustalw.aln", gm_ALN},
      {"foreign/mafft.aln", gm_ALN},
      {"foreign/clustalw.gcg", gm_GCG},
      {"foreign/clustalw.phylip", gm_PHYLIP},
      {"foreign/mafft.phylip", gm_PHYLIP},
      {"foreign/muscle.fasta", gm_FASTA},
      {"foreign/clustalw.pir", gm_PIR},
      {"foreign/biopython.phy", gm_PHYLIP},
      {"foreign/biopython_strict.phy", gm_PHYLIP},
      {"foreign/clustalw.nexus", gm_NEXUS},
      {"foreign/biopython_interleaved.nex", gm_NEXUS},
      {"foreign/biopython_sequential.nex", gm_NEXUS},
      {"foreign/dendropy.nex", gm_NEXUS},
  };
  for (const TPeerFile& f : files) {
    SCOPED_TRACE(f.Fixture);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // interleaved, when asked
    TFormatConvertToKest converter(test::DataPath(f.Fixture).string());
    converter.LoadIfEmpty();
    converter.ImportFormat = f.Format;
    TStringList* out = converter.Convert();
    ASSERT_NE(out, nullptr) << RecordingUI().LastText();
    EXPECT_EQ(LowerCase((*out)[0]), "#kest");
    test::TNamedRows expected = test::ExpectedRows(std::string(f.Fixture) + ".expected");
    EXPECT_EQ(test::NativeTextRows(*out), expected);
    EXPECT_EQ(test::NativeReaderRows(*out), expected);
    RecordingUI().Clear();
  }
}

TEST(ForeignFormatsTest, FormatsFollowTheOneExtensionTable) {
  const std::pair<const char*, TImportFormatType> cases[] = {{"x.fa", gm_FASTA},
                                                             {"x.FASTA", gm_FASTA},
                                                             {"x.aln", gm_ALN},
                                                             {"x.nex", gm_NEXUS},
                                                             {"x.phy", gm_PHYLIP},
                                                             {"x.phylip", gm_PHYLIP},
                                                             {"x.gcg", gm_GCG},
                                                             {"x.msf", gm_MSF},
                                                             {"x.nbrf", gm_NBRF},
                                                             {"x.pir", gm_PIR},
                                                             {"x.ig", gm_IG},
                                                             {"x.xml", gm_XML},
                                                             // Prefixes of an extension name nothing.
                                                             {"x.p", gm_NONE},
                                                             {"x.txt", gm_NONE},
                                                             {"x", gm_NONE}};
  for (const auto& [name, format] : cases) EXPECT_EQ(ImportFormatFromExtension(name), format) << name;
  EXPECT_EQ(ImportFormatFromCaption("x.phy"), gm_PHYLIP);
  EXPECT_EQ(ImportFormatFromCaption("x.nex"), gm_NEXUS);
  EXPECT_EQ(ImportFormatFromCaption("x.fa"), gm_FASTA);
  EXPECT_EQ(ImportFormatFromCaption("x.zzz"), gm_NONE);
}

TEST(ForeignFormatsTest, UnknownFormatIsShownAsAConversionFailure) {
  RecordingUI().Clear();
  TFormatConvertToKest converter("x.txt");
  converter.InputLines = Lines({"ACGT"});
  converter.DetectFormat(false);
  EXPECT_EQ(converter.Convert(), nullptr);
  EXPECT_EQ(RecordingUI().LastText(),
            "Conversion failed: x.txt: Unknown data file format. Please use one of the prespecified filename "
            "extensions "
            "so that Kest can infer the file format.");
  EXPECT_EQ(TFormatConvertToKest("x.fa").Convert(), nullptr);  // empty input
}

TEST(ForeignFormatsTest, FastaNamesAndEntries) {
  RecordingUI().Clear();
  auto c = TFormatConvertToKest::CreateFromLines(
      Lines({">seq one=a", "ACGT", "AC", "", ">seq one=a", "TTTT", "TT"}), gm_FASTA);
  const TStringList& out = c->ConvertOrRaise();
  EXPECT_EQ(out[3], "#seq");  // the title's first word, as Biopython's id
  EXPECT_EQ(out[6], "#seq(2)");
  EXPECT_EQ(c->Sequences.Count(), 2);
  EXPECT_EQ(c->Sequences[0], "seq=ACGTAC");
  // The cut made the two names alike: the second is told apart, and the warning names both lines.
  EXPECT_EQ(c->Sequences[1], "seq(2)=TTTTTT");
  EXPECT_EQ(RecordingUI().LastText(),
            "The names on lines 1 and 5 are both \"seq\" as the file writes them; the second is read as "
            "\"seq(2)\".");
  EXPECT_EQ(c->LinesProcessed, 7);
}

// The line after a PIR header is the title, never residues, even when it is empty.
TEST(ForeignFormatsTest, PirTitleIsNeverSequenceData) {
  for (const std::string title : {"Human globin, partial", ""}) {
    auto c = TFormatConvertToKest::CreateFromLines(Lines({">P1;HBA_HUMAN", title, "MVLSPADKTN", "VKAAW*",
                                                          ">P1;HBA_MOUSE", title, "MVLSGEDKSN", "IKAAW*"}),
                                                   gm_PIR);
    const test::TNamedRows rows = test::NativeTextRows(c->ConvertOrRaise());
    const test::TNamedRows expected = {{"HBA_HUMAN", "MVLSPADKTNVKAAW"}, {"HBA_MOUSE", "MVLSGEDKSNIKAAW"}};
    EXPECT_EQ(rows, expected) << title;
  }
}

TEST(ForeignFormatsTest, ClustalCountsAreStrippedAndConservationLinesNeverNameTaxa) {
  auto c = TFormatConvertToKest::CreateFromLines(
      Lines({"CLUSTAL W (1.83) multiple sequence alignment", "", "", "seqA      ACGT-ACGTA 9",
             "seqB      ACGTTACGTA 10", "          **** ***** ", "*:.       ", "", "seqA      CC 11",
             "seqB      C- 11", "  ..", ""}),
      gm_ALN);
  const test::TNamedRows expected = {{"seqA", "ACGT-ACGTACC"}, {"seqB", "ACGTTACGTAC-"}};
  EXPECT_EQ(test::NativeTextRows(c->ConvertOrRaise()), expected);
  EXPECT_EQ(c->Sequences[0], "seqA=ACGT-ACGTACC");
}

// A file's lines end at LF, CR LF or CR alone, in any mix, the same lines as given one by one; a fault
// names the line it is on.
TEST(ForeignFormatsTest, ClustalFileLinesEndAtEveryKindOfLineEnd) {
  std::vector<std::string> lines = {"CLUSTAL W multiple sequence alignment", "", ""};
  for (int block = 0; block < 3; ++block) {
    // Names and rows of many lengths, so that line ends fall at every place of a sixteen-byte look.
    for (int t = 0; t < 5; ++t)
      lines.push_back("taxon" + std::string(static_cast<size_t>(t), 'x') + std::string(1 + t, ' ') +
                      std::string(static_cast<size_t>(7 + 5 * block + 3 * t), "ACGT"[(block + t) % 4]));
    lines.push_back("                 *****  ");
    lines.push_back("");
  }
  TStringList asLines;
  for (const std::string& line : lines) asLines.Add(line);
  const auto given = TFormatConvertToKest::CreateFromLines(asLines, gm_ALN);
  given->ConvertOrRaise();
  ASSERT_EQ(given->Sequences.Count(), 5);
  const std::filesystem::path file = test::MakeTempDir("clustal-eol") / "a.aln";
  const std::vector<std::pair<const char*, std::vector<std::string>>> kinds = {
      {"LF", {"\n"}}, {"CR LF", {"\r\n"}}, {"CR", {"\r"}}, {"LF, CR LF, CR in turn", {"\n", "\r\n", "\r"}}};
  for (const auto& [kind, ends] : kinds) {
    for (const bool bom : {false, true}) {
      // The last line has no line end; a CR alone before an empty line is written CR LF, as the two would
      // read as one line end if the empty line ended at LF.
      auto text = [&, &ends = ends](const std::vector<std::string>& rows) {
        std::string t = bom ? "\xEF\xBB\xBF" : "";
        for (size_t k = 0; k + 1 < rows.size(); ++k) {
          const std::string& end = ends[k % ends.size()];
          t += rows[k] + (end == "\r" && rows[k + 1].empty() ? "\r\n" : end);
        }
        return t + rows.back();
      };
      SCOPED_TRACE(std::string(bom ? "BOM, " : "") + kind);
      for (const bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "in pieces" : "on one thread");
        // Pieces of a byte at least: a piece at every block.
        auto reading = [&](TFormatConvertToKest& c) {
          c.LoadIfEmpty();
          c.ImportFormat = gm_ALN;
          c.ReadThreads = pieces ? 3 : 1;
          c.PieceBytes = 1;
        };
        std::ofstream(file, std::ios::binary) << text(lines);
        TFormatConvertToKest read(file.string());
        reading(read);
        read.ConvertOrRaise();
        ASSERT_EQ(read.Sequences.Count(), 5);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(read.Sequences[k], given->Sequences[k]);
        // The third block's fourth row named for another taxon: line 3 + 2 * 7 + 4.
        std::vector<std::string> bad = lines;
        bad[3 + 2 * 7 + 3].replace(0, 5, "other");
        std::ofstream(file, std::ios::binary) << text(bad);
        TFormatConvertToKest faulty(file.string());
        reading(faulty);
        try {
          faulty.ConvertOrRaise();
          ADD_FAILURE() << "a row named for another taxon was taken";
        } catch (const EKestError& e) {
          EXPECT_NE(std::string(e.what()).find("Line 21 names \"otherxxx\""), std::string::npos) << e.what();
        }
      }
    }
  }
}

// Rows read from a file's text in place are those of the same lines given one by one, whatever a later
// block's row holds; a fault gives the same message.
TEST(ForeignFormatsTest, ClustalFileRowsAreThoseOfTheSameLinesGivenOneByOne) {
  const std::filesystem::path file = test::MakeTempDir("clustal-rows") / "a.aln";
  // The entries, or the message of the fault, as the file's reading words it; threads 0 for the lines
  // given one by one, 1 for the file read on one thread, more for the file read in pieces of a byte at
  // least (a piece at every block).
  auto outcome = [&](const std::vector<std::string>& lines, int threads) {
    const bool fromFile = threads > 0;
    std::unique_ptr<TFormatConvertToKest> c;
    if (fromFile) {
      // A last line with text has no line end.
      std::string text;
      for (const std::string& line : lines) text += line + "\r\n";
      if (!lines.back().empty()) text.resize(text.size() - 2);
      std::ofstream(file, std::ios::binary) << text;
      c = std::make_unique<TFormatConvertToKest>(file.string());
      c->LoadIfEmpty();
      c->ImportFormat = gm_ALN;
      c->ReadThreads = threads;
      c->PieceBytes = 1;
    } else {
      TStringList given;
      for (const std::string& line : lines) given.Add(line);
      c = TFormatConvertToKest::CreateFromLines(given, gm_ALN);
    }
    try {
      c->ConvertOrRaise();
    } catch (const EFormatLineError& e) {
      return ReadErrorText(file.string(), e.Line(), e.what());
    } catch (const EKestError& e) {
      return fromFile ? std::string(e.what()) : ReadErrorText(file.string(), 0, e.what());
    }
    std::string entries;
    for (const std::string& entry : c->Sequences) entries += entry + "|";
    return entries;
  };
  // Each later row in place of "seqA  CCGGT" or "seqB  TTAAC" of the second block.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"seqA  CCGGT 15", "seqB  TTAAC"},
      {"seqA\tCC GGT\t15", "seqB  TT\tAAC  15  "},
      {"seqA  123", "seqB  TT 12 34"},
      {"seqA  CCGGT\x0b"
       "15",
       "seqB  TTAAC 1\x0b"},
      {"seqA  CC\x01GGT", "seqB  \x01TTAAC"},
      {"seqA  CCGGT\x01", "seqB  TTAAC \x01"},
      {"seqA", "seqB      "},
      {"\x01seqA CCGGT", "seqB\x01 TTAAC"},
      {"seqA  CC\xc3\xa9GGT", "seqB  TTAAC 5 "},
      {"seqAB CCGGT", "seqB  TTAAC"},
      {"seqX  CCGGT", "seqB  TTAAC"},
      {"seqA  CCGGT", ""},
      {"seqA  CCGGT", "*:.  **"},
  };
  for (const auto& [a, b] : rows)
    for (const bool lastBlock : {false, true}) {
      std::vector<std::string> lines = {"CLUSTAL W multiple sequence alignment",
                                        "",
                                        "seqA  ACGTA 5",
                                        "seqB  ACGTT 5",
                                        "      **** ",
                                        "",
                                        a,
                                        b,
                                        "  .:*",
                                        ""};
      if (!lastBlock) lines.insert(lines.end(), {"seqA  GG", "seqB  GG"});
      SCOPED_TRACE(a + " / " + b + (lastBlock ? ", last block" : ""));
      const std::string given = outcome(lines, 0);
      EXPECT_EQ(outcome(lines, 1), given);
      EXPECT_EQ(outcome(lines, 3), given);
    }
  // Names with a control character or as long as a sixteen-byte look, rows at the text's very end.
  for (const std::string name : {"se\x01qA", "a_name_of_16_byt", "a_name_of_17_byte", "n"}) {
    const std::vector<std::string> lines = {"CLUSTAL",      "",       name + " ACGT", "seqB ACGT", "",
                                            name + " CC 6", "seqB CC"};
    SCOPED_TRACE(name);
    const std::string given = outcome(lines, 0);
    EXPECT_EQ(outcome(lines, 1), given);
    EXPECT_EQ(outcome(lines, 3), given);
  }
}

// Files of many blocks read in pieces on several threads give the entries, warnings and faults of the
// reading on one thread: seeded files of blocks of any widths, residues in runs, counts at line ends,
// conservation lines, runs of empty lines, names alike and past a sixteen-byte look, any line ends, and
// now and then a fault in a later block.
TEST(ForeignFormatsTest, ClustalBlocksReadInPiecesAreThoseReadOnOneThread) {
  const std::filesystem::path file = test::MakeTempDir("clustal-pieces") / "a.aln";
  auto outcome = [&](int threads, size_t pieceBytes) {
    TFormatConvertToKest c(file.string());
    c.LoadIfEmpty();
    c.ImportFormat = gm_ALN;
    c.ReadThreads = threads;
    c.PieceBytes = pieceBytes;
    std::string seen;
    try {
      c.ConvertOrRaise();
    } catch (const EKestError& e) {
      return std::string("fault: ") + e.what();
    }
    for (const std::string& entry : c.Sequences) seen += entry + "|";
    return seen + c.Warnings.Text();
  };
  std::mt19937 rng(20261230);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> ends = {"\n", "\r\n", "\r"};
  int faults = 0;
  for (int round = 0; round < 60; ++round) {
    const int taxa = 2 + pick(5), blocks = 2 + pick(8);
    std::vector<std::string> names;
    for (int t = 0; t < taxa; ++t) {
      std::string name = pick(3) == 0 ? "a_long_shared_name_" : "s";
      name += std::to_string(pick(3) == 0 ? 0 : t);
      names.push_back(name);
    }
    // A fault now and then, in a later block: a row named for another taxon, the last row left out, a row too
    // many, a row without its name, a control character in a row.
    const int fault = pick(3) == 0 ? 1 + pick(5) : 0;
    const int faultBlock = 1 + pick(blocks - 1), faultRow = pick(taxa);
    std::vector<std::string> lines = {"CLUSTAL W (1.83) multiple sequence alignment", ""};
    for (int b = 0; b < blocks; ++b) {
      for (int e = pick(3); e >= 0; --e) lines.push_back(pick(4) == 0 ? " \t " : "");
      const int width = pick(5) == 0 ? pick(3) : 1 + pick(30);
      for (int t = 0; t < taxa; ++t) {
        if (fault == 2 && b == faultBlock && t == taxa - 1) continue;
        std::string residues;
        for (int r = 0; r < width + (pick(6) == 0 ? pick(3) : 0); ++r) {
          if (r > 0 && r % 10 == 0 && pick(2) == 0) residues += pick(3) == 0 ? "\t" : " ";
          residues += "ACGT-"[pick(5)];
        }
        if (fault == 5 && b == faultBlock && t == faultRow) residues.insert(residues.size() / 2, "\x01");
        std::string line = fault == 1 && b == faultBlock && t == faultRow ? "stranger" : names[t];
        if (fault == 4 && b == faultBlock && t == faultRow) line.clear();
        line += std::string(static_cast<size_t>(1 + pick(8)), ' ') + residues;
        if (pick(3) == 0) line += " " + std::to_string(width * (b + 1));
        if (pick(8) == 0) line += "  ";
        lines.push_back(line);
        if (fault == 3 && b == faultBlock && t == faultRow) lines.push_back(names[t] + " ACGT");
      }
      if (pick(2) == 0) lines.push_back(std::string(18, ' ') + "**.:* *");
      if (pick(6) == 0) lines.push_back("*:.");
    }
    faults += fault > 0;
    std::string text;
    for (const std::string& line : lines) text += line + ends[static_cast<size_t>(pick(3))];
    if (pick(4) == 0) text.pop_back();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    SCOPED_TRACE("round " + std::to_string(round) + ", fault " + std::to_string(fault));
    const std::string one = outcome(1, 1);
    EXPECT_EQ(outcome(3, 1), one);
    EXPECT_EQ(outcome(4, 1 + text.size() / 5), one);
  }
  EXPECT_GT(faults, 10);
}

TEST(ForeignFormatsTest, PhylipLayoutsQuestionsAndWarnings) {
  // Names of exactly ten characters: no question, no warning.
  RecordingUI().Clear();
  auto strict = TFormatConvertToKest::CreateFromLines(
      Lines({"2 10", "Alpha_____ACGTACGTAC", "Beta______ACGTACGTAA"}), gm_PHYLIP);
  test::TNamedRows expected = {{"Alpha_____", "ACGTACGTAC"}, {"Beta______", "ACGTACGTAA"}};
  EXPECT_EQ(test::NativeTextRows(strict->ConvertOrRaise()), expected);
  EXPECT_TRUE(RecordingUI().Log().empty());

  // Shorter names read alike in both layouts: no warning; a sequential row continued on the next line asks
  // once.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  auto relaxed = TFormatConvertToKest::CreateFromLines(
      Lines({" 2 12", "'A b' ACGTAC", "GTAC GT", "B ACGTACGTACGT"}), gm_PHYLIP);
  expected = {{"A_b", "ACGTACGTACGT"}, {"B", "ACGTACGTACGT"}};
  EXPECT_EQ(test::NativeTextRows(relaxed->ConvertOrRaise()), expected);
  int warnings = 0, questions = 0;
  for (const auto& shown : RecordingUI().Log()) {
    warnings += shown.Kind == "warning" && shown.Text == "Please check your results carefully";
    questions += shown.Text == "Is this file interleaved?";
  }
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(questions, 1);

  // A name longer than the strict ten columns: the warning says what to check, naming the name and line.
  RecordingUI().Clear();
  auto longName = TFormatConvertToKest::CreateFromLines(
      Lines({"2 4", "Homo_sapiens_neanderthalensis ACGT", "Pan ACGA"}), gm_PHYLIP);
  expected = {{"Homo_sapiens_neanderthalensis", "ACGT"}, {"Pan", "ACGA"}};
  EXPECT_EQ(test::NativeTextRows(longName->ConvertOrRaise()), expected);
  EXPECT_EQ(
      longName->Notices,
      std::vector<std::string>{
          "The file was read as relaxed PHYLIP: each sequence name ends at the first blank of its row, and "
          "names may be longer than 10 characters (for example \"Homo_sapiens_neanderthalensis\" on line "
          "2). Please check that the names were read as intended."});

  // Rows longer than the layout's sample, names of different lengths: the names end at the first blank.
  RecordingUI().Clear();
  const std::string row(3000, 'A');
  auto longRows =
      TFormatConvertToKest::CreateFromLines(Lines({"2 3000", "t9 " + row, "t10 " + row}), gm_PHYLIP);
  expected = {{"t9", row}, {"t10", row}};
  EXPECT_EQ(test::NativeTextRows(longRows->ConvertOrRaise()), expected);

  // Interleaved blocks after the first, with or without names.
  for (const bool namedBlocks : {true, false}) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);
    auto inter = TFormatConvertToKest::CreateFromLines(
        Lines({"2 24", "one  ACGTACGTAC GT", "two  TTTTACGTAC GT", "",
               namedBlocks ? "ONE  AAAAACCCCC" : "     AAAAACCCCC",
               namedBlocks ? "two  CCCCCAAAAA" : "     CCCCCAAAAA", "", "     GG", "     -?"}),
        gm_PHYLIP);
    expected = {{"one", "ACGTACGTACGTAAAAACCCCCGG"}, {"two", "TTTTACGTACGTCCCCCAAAAA-?"}};
    EXPECT_EQ(test::NativeTextRows(inter->ConvertOrRaise()), expected) << namedBlocks;
  }
  RecordingUI().Clear();
}

// A row short of sites after a complete one is named, with its line and counts, without asking whether the
// file is interleaved; an interleaved file read as sequential says that the answer may be the cause.
TEST(ForeignFormatsTest, PhylipShortRowsAndAWrongInterleavedAnswerNameTheirCause) {
  auto shortRow = TFormatConvertToKest::CreateFromLines(
      Lines({"3 10", "alpha ACGTACGTAC", "beta  ACGTA", "gamma ACGTACGTAA"}), gm_PHYLIP);
  RecordingUI().Clear();
  try {
    shortRow->ConvertOrRaise();
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_NE(
        std::string(e.what()).find("Sequence #2 (\"beta\") has 5 sites, but the first line gives 10 sites"),
        std::string::npos)
        << e.what();
  }
  for (const auto& shown : RecordingUI().Log()) EXPECT_NE(shown.Text, "Is this file interleaved?");

  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  auto interleaved = TFormatConvertToKest::CreateFromLines(
      Lines({"2 12", "one  ACGTAC", "two  TTTTAC", "", "     GTACGT", "     GTACGA"}), gm_PHYLIP);
  try {
    interleaved->ConvertOrRaise();
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("answer Yes when asked whether it is interleaved"),
              std::string::npos)
        << e.what();
  }
  RecordingUI().Clear();
}

// The reading asks nobody: it stops with its question, and once answered reads the whole input again,
// held in memory or read again from the file.
TEST(ForeignFormatsTest, PhylipQuestionIsReturnedToTheCaller) {
  const struct {
    TStringList Input;
    bool FromFile;
    bool Interleaved;
    test::TNamedRows Expected;
  } cases[] = {
      {Lines({"2 16", "one  ACGTACGTAC", "two  TTTTACGTAC", "", "ONE  AAAAAA", "two  CCCCCC"}),
       false,
       true,
       {{"one", "ACGTACGTACAAAAAA"}, {"two", "TTTTACGTACCCCCCC"}}},
      {Lines({"2 16", "one  ACGTACGTAC", "two  TTTTACGTAC", "", "ONE  AAAAAA", "two  CCCCCC"}),
       true,
       true,
       {{"one", "ACGTACGTACAAAAAA"}, {"two", "TTTTACGTACCCCCCC"}}},
      {Lines({" 2 12", "'A b' ACGTAC", "GTAC GT", "B ACGTACGTACGT"}),
       true,
       false,
       {{"A_b", "ACGTACGTACGT"}, {"B", "ACGTACGTACGT"}}},
  };
  const std::filesystem::path folder = test::MakeTempDir("phylipquestion");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Input[1] + (c.FromFile ? " (file)" : ""));
    RecordingUI().Clear();
    std::unique_ptr<TFormatConvertToKest> converter;
    if (c.FromFile) {
      const std::string file = (folder / "asked.phylip").string();
      test::WriteFileBytes(file, c.Input.Text());
      converter = std::make_unique<TFormatConvertToKest>(file);
      converter->DetectFormat(true);
    } else {
      converter = TFormatConvertToKest::CreateFromLines(c.Input, gm_PHYLIP);
    }
    const std::optional<TReadQuestion> question = converter->Read();
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->Caption, "Confirm");
    EXPECT_EQ(question->Text, "Is this file interleaved?");
    EXPECT_TRUE(converter->Notices.empty()) << "short names read alike in both layouts";
    converter->Answers[question->Text] = c.Interleaved;
    EXPECT_FALSE(converter->Read().has_value());
    EXPECT_EQ(test::NativeTextRows(converter->OutputLines), c.Expected);
    EXPECT_EQ(converter->Sequences.Count(), 2);
    EXPECT_TRUE(RecordingUI().Log().empty());
  }
  RecordingUI().Clear();
}

// A caller that takes the entries gets the header alone; the taxa's lines written later are the text the
// other callers get, byte for byte, and theirs is the native text it always was.
TEST(ForeignFormatsTest, PhylipAndClustalTaxonLinesLeftOutAndWrittenLater) {
  const TStringList small =
      Lines({"2 25", "a ACGTACGTACGTACGTACGTACGTA", "'b c' TTTTTTTTTT CCCCCCCCCC GGGGG"});
  const TStringList expected = Lines({"#Kest", "!Title ;", "", "#a", "ACGTACGTAC GTACGTACGT ACGTA", "",
                                      "#'b_c'", "TTTTTTTTTT CCCCCCCCCC GGGGG", ""});
  auto whole = TFormatConvertToKest::CreateFromLines(small, gm_PHYLIP);
  RecordingUI().Clear();
  EXPECT_EQ(whole->ConvertOrRaise().Text(), expected.Text());
  EXPECT_FALSE(whole->WriteTaxonLines());
  const struct {
    std::string what;
    TImportFormatType format;
    TStringList input;
  } inputs[] = {
      {"small", gm_PHYLIP, small},
      {"awkward names", gm_PHYLIP, Loaded("names/names.phy")},
      {"clock8", gm_PHYLIP, Loaded("mlclock/clock8.phy")},
      {"interleaved", gm_PHYLIP,
       Lines({"2 24", "one  ACGTACGTAC GT", "two  TTTTACGTAC GT", "", "     AAAAACCCCC", "     CCCCCAAAAA",
              "", "     GG", "     -?"})},
      {"names alike", gm_PHYLIP, Lines({"2 90", "Ab " + std::string(90, 'A'), "aB " + std::string(90, 'C')})},
      {"clustalw", gm_ALN, Loaded("foreign/clustalw.aln")},
      {"mafft", gm_ALN, Loaded("foreign/mafft.aln")},
      {"CLUSTAL names alike, rows of unequal length", gm_ALN,
       Lines({"CLUSTAL W", "", "Ab  ACGTACGTAC 10", "aB  ACGT-CGT 8", "", "Ab  TTTT", "aB  CC", ""})},
  };
  for (const auto& [what, format, input] : inputs) {
    SCOPED_TRACE(what);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);
    auto text = TFormatConvertToKest::CreateFromLines(input, format);
    const TStringList full = text->ConvertOrRaise();
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);
    auto entries = TFormatConvertToKest::CreateFromLines(input, format);
    entries->EntriesOnly = true;
    const TStringList header = entries->ConvertOrRaise();
    ASSERT_EQ(header.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(header[i], full[i]);
    EXPECT_EQ(entries->Sequences.Text(), text->Sequences.Text());
    EXPECT_EQ(entries->Warnings.Text(), text->Warnings.Text());
    EXPECT_TRUE(entries->WriteTaxonLines());
    EXPECT_EQ(entries->OutputLines.Text(), full.Text());
    EXPECT_FALSE(entries->WriteTaxonLines());
  }
  RecordingUI().Clear();
}

TEST(ForeignFormatsTest, PhylipFailures) {
  const std::pair<TStringList, std::string> cases[] = {
      {Lines({"x 10", "a ACGT"}), "Expected number of sequences, no number found."},
      {Lines({"2", "a ACGT"}), "Expected number of sites, no number found."},
      {Lines({"2 10 x", "a ACGT"}),
       "The first line should ONLY contain the number of sequences, and the number of sites.  eg. 2 150 "
       "would mean "
       "2 sequences, 150 sites."},
      {Lines({"2 12", "a1 ACGTACGTACGT", "b1 ACGTACGTACG"}),
       "Sequence #2 (\"b1\") has 11 sites, but the first line gives 12 sites and sequence #1 has them all. "
       "Please complete its row or correct the number of sites."},
      {Lines({"1 12", "a1 ACGTACGTACGT", "b1 ACGTACGTACGT"}),
       "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?"},
      // Counts beyond what the file holds are refused before anything is sized by them.
      {Lines({"2147483647 1", "a A"}),
       "Number of taxa specified does not match the data found in this file."},
      {Lines({"30000000 1", "a A", "b C"}),
       "Number of taxa specified does not match the data found in this file."},
  };
  for (const auto& [lines, message] : cases) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrNo);
    auto c = TFormatConvertToKest::CreateFromLines(lines, gm_PHYLIP);
    EXPECT_EQ(c->Convert(), nullptr);
    EXPECT_EQ(RecordingUI().LastText(), "Conversion failed: " + message);
  }
  RecordingUI().Clear();
}

TEST(ForeignFormatsTest, GcgMsfIgAndXml) {
  // A plain GCG file: the line before a CHECK line names the taxon; position numbers are dropped.
  auto gcg = TFormatConvertToKest::CreateFromLines(
      Lines({"seqA", "  Length: 12  Check: 12345", "1 ACGTACGTAC GT", "seqB", "  Length: 12  Check: 99999",
             "1 TTTTACGTAC GA", "x CHECK is far from the end of this line"}),
      gm_GCG);
  const TStringList& g = gcg->ConvertOrRaise();
  EXPECT_EQ(
      test::NativeTextRows(g),
      (test::TNamedRows{{"seqA", "ACGTACGTACGT"}, {"seqB", "TTTTACGTACGAxCHECKisfarfromtheendofthisline"}}));

  auto msf =
      TFormatConvertToKest::CreateFromLines(Lines({"x.msf MSF: 4 Type: N Check: 1 ..", " Name: a Len: 4",
                                                   " Name: b Len: 4", "//", "a AC.G", "b A~~G"}),
                                            gm_MSF);
  EXPECT_EQ(test::NativeTextRows(msf->ConvertOrRaise()), (test::TNamedRows{{"a", "AC-G"}, {"b", "A--G"}}));
  RecordingUI().Clear();
  auto cut =
      TFormatConvertToKest::CreateFromLines(Lines({"x.msf MSF: 4 Type: N Check: 1 ..", " Name: a Len: 4",
                                                   " Name: b Len: 4", "//", "a AC.G", "b A~"}),
                                            gm_MSF);
  EXPECT_EQ(cut->Convert(), nullptr);
  EXPECT_EQ(RecordingUI().LastText(),
            "Conversion failed: the MSF sequence b holds 2 residues but its Len: in line 3 is 4");
  RecordingUI().Clear();
  auto broken = TFormatConvertToKest::CreateFromLines(Lines({" Name: a Len: 4", "a ACGT"}), gm_MSF);
  EXPECT_EQ(broken->Convert(), nullptr);
  EXPECT_NE(RecordingUI().LastText().find("Conversion failed: "), std::string::npos);

  auto ig = TFormatConvertToKest::CreateFromLines(
      Lines({"; comment", "Human1", "ACGTACGT", "ACGT1", "; other", "Mouse", "TTTTACGTAAAA1"}), gm_IG);
  EXPECT_EQ(test::NativeTextRows(ig->ConvertOrRaise()),
            (test::TNamedRows{{"Human1", "ACGTACGTACGT"}, {"Mouse", "TTTTACGTAAAA"}}));

  auto xml =
      TFormatConvertToKest::CreateFromLines(Lines({"<seq>", "<name>alpha</name>", "<seq-data>ACGT</seq-data>",
                                                   "<name>beta</name>", "<seq-data>", "TTGA", "</seq-data>"}),
                                            gm_XML);
  EXPECT_EQ(test::NativeTextRows(xml->ConvertOrRaise()),
            (test::TNamedRows{{"alpha", "ACGT"}, {"beta", "TTGA"}}));
  RecordingUI().Clear();
}

TEST(ForeignFormatsTest, WrappedLinesHoldEightyResidues) {
  TStringList lines;
  WrapSequenceLines(std::string(85, 'A'), lines);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0].size(), 88u);
  EXPECT_EQ(lines[0].back(), ' ');
  EXPECT_EQ(lines[1], "AAAAA");
}

// Every length around the line and block ends: residues in order, a blank after every tenth of a line.
TEST(ForeignFormatsTest, WrappedLinesKeepEveryResidueInPlace) {
  for (const size_t length : {0, 1, 9, 10, 11, 79, 80, 81, 90, 159, 160, 165}) {
    std::string sequence;
    for (size_t i = 0; i < length; ++i) sequence += "ACGTRYKM"[(i * 7 + i / 3) % 8];
    std::vector<std::string> expected;
    for (size_t i = 0; i < length; ++i) {
      if (i % 80 == 0) expected.emplace_back();
      expected.back() += sequence[i];
      if (i % 10 == 9) expected.back() += ' ';
    }
    TStringList lines;
    WrapSequenceLines(sequence, lines);
    ASSERT_EQ(lines.Count(), static_cast<int>(expected.size())) << length;
    for (int k = 0; k < lines.Count(); ++k) EXPECT_EQ(lines[k], expected[k]) << length << " line " << k;
  }
}

// The text editor converts the text it shows, unsaved edits and all, not the file on disk; a fault in the
// text names the file and line.
TEST(ForeignFormatsTest, NexusConversionReadsTheEditedText) {
  const auto dir = test::MakeTempDir("nexus_edit");
  const std::string file = (dir / "edited.nex").string();
  test::WriteFileBytes(file,
                       "#NEXUS\nbegin data;\n dimensions ntax=2 nchar=4;\n format datatype=dna;\n"
                       " matrix\n a AAAA\n b AAAT\n ;\nend;\n");
  TStringList edited;
  edited.SetText(
      "\xEF\xBB\xBF#NEXUS\nbegin data;\n dimensions ntax=2 nchar=4;\n format datatype=dna;\n"
      " matrix\n a CCCC\n 'b b' CCCG\n ;\nend;\n");
  auto converter = TFormatConvertToKest::CreateFromLines(edited, gm_NEXUS);
  converter->FileName = file;
  const TStringList& out = converter->ConvertOrRaise();
  const std::string text = out.Text();
  EXPECT_NE(text.find("CCCG"), std::string::npos) << text;
  EXPECT_EQ(text.find("AAAT"), std::string::npos) << text;

  edited.SetText("#NEXUS\nbegin data;\n dimensions ntax=2 nchar=4;\n matrix\n a CCCC\n");
  auto cut = TFormatConvertToKest::CreateFromLines(edited, gm_NEXUS);
  cut->FileName = file;
  try {
    cut->ConvertOrRaise();
    ADD_FAILURE() << "a cut text converts";
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()).find(file + ": Line "), 0u) << e.what();
  }
}

}  // namespace
}  // namespace kest
