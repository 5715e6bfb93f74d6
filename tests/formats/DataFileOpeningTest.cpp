/*
 * Opens small data files and texts and checks what becomes the active data. A test first queues
 * the answers to the questions it expects, in the order they will come up, then opens the file and
 * reads back the active data, the sequence or distance object and the log of what was shown.
 * Active data and log are shared by all the tests, so the fixture resets both around each one.
 * Refused or cancelled openings must leave the earlier data in place, which is checked by
 * comparing object pointers.
 */
#include "formats/DataFileOpening.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/GeneticCodeTables.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "formats/DataActivation.h"
#include "formats/FormatConvertToKest.h"
#include "shell/ActiveData.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// Resets the shared state on both sides of a test, so that data or log entries left by one test
// cannot satisfy or spoil the checks of the next.
class DataFileOpening : public ::testing::Test {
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

  static std::string Opening(const std::string& name) { return test::DataPath("opening/" + name).string(); }

  // Counts log entries by the word the recorder files them under, such as "question", "dialog",
  // "error" or "message". A prompt may be logged as a question or as a dialog, so tests on the
  // number of prompts add the two.
  static int CountShown(const std::string& kind) {
    int n = 0;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == kind) ++n;
    return n;
  }
};

TEST_F(DataFileOpening, NativeExampleBecomesActiveWithItsKindTitleTaxaSitesAndDomain) {
  // The file states its data type: the only question is the genetic code of its coding domain.
  RecordingUI().QueueAnswer(mrOk);
  const std::string file = test::DataPath("formats/native/example.kst").string();
  ASSERT_TRUE(DoOpenDataFile(file, true));

  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  EXPECT_EQ(ActiveData().DataTitle(), "Two genes");
  EXPECT_EQ(ActiveData().DataFileName(), file);
  EXPECT_TRUE(ActiveData().IsCodingNucleotideData());
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");
  int questions = 0;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "question") {
      ++questions;
      EXPECT_EQ(s.Caption, "Select Genetic Code");
    }
  EXPECT_EQ(questions, 1);

  TD_InputSeqData* data = D_InputSeqData();
  ASSERT_NE(data, nullptr);
  // The active data must hand out the very object the global accessor returns, not a second one,
  // or changes made through one would not show in the other.
  EXPECT_EQ(ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData), data);
  ASSERT_EQ(data->NoOfTaxa, 3);
  ASSERT_EQ(data->NoOfSites, 12);
  EXPECT_TRUE(data->IsNuc);
  EXPECT_TRUE(data->IsCoding);
  const char* names[] = {"Human", "Chimp", "Mouse"};
  const char* seqs[] = {"ATGGCCTTAGGA", "ATGACCTCAGGA", "ATG-CATTA??A"};
  for (int i = 0; i < 3; ++i) {
    const TOtuInfo* o = data->OtuInfos->GetInfo(i);
    EXPECT_EQ(o->Name, names[i]);
    EXPECT_EQ(std::string(o->Sequence()), seqs[i]);
    EXPECT_TRUE(o->IsUsed);
  }
  EXPECT_EQ(data->OtuInfos->GetInfo(0)->GetGpName(), "G1");
  EXPECT_TRUE(data->OtuInfos->GetInfo(2)->IsOutgroup);
  ASSERT_EQ(data->AllDomainInfo->NoOfDomains(), 1);
  const TDomainInfo* domain = data->AllDomainInfo->GetItem(0);
  EXPECT_EQ(domain->Name, "Data");
  EXPECT_TRUE(domain->IsCoding);
  EXPECT_EQ(domain->FromSite, 0);
  // Sites count from 0 and ToSite is included in the domain, so 12 sites run from 0 to 11.
  EXPECT_EQ(domain->ToSite, 11);
  // Pointers are compared: each site refers to the one domain object in the list, not to an equal
  // copy.
  for (int s = 0; s < 12; ++s) EXPECT_EQ(data->GetDomainMark(s), domain);
  // One amino acid letter for each of the 4 x 4 x 4 codons.
  EXPECT_EQ(data->CodeTable.size(), 64u);
  EXPECT_FALSE(DataExplorerDisabled());
}

TEST_F(DataFileOpening, TheGeneticCodeNamedByTheFileIsTheDataCodeWithoutAQuestion) {
  // The shipped mitochondrial example names "Vertebrate_Mitochondrial", as the alignment editor writes it.
  ASSERT_TRUE(DoOpenDataFile(GetPrivateFile("Private/Examples/mtCDNA.kst", true), true));
  // The streamed text is evaluated only when the check fails, that is, when the log has a first
  // entry; calling front() on an empty log would be undefined.
  EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().Log().front().Text;
  EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  // Position 1 of the code list is the vertebrate mitochondrial code. The table is checked in two
  // places because the active data and the sequence object each report one.
  EXPECT_EQ(ActiveData().CodeTable(), CodeTableAt(1));
  EXPECT_EQ(D_InputSeqData()->CodeTable, CodeTableAt(1));

  const struct {
    const char* Written;
    int Code;  // -1: not known, asked for
  } cases[] = {{"Vertebrate_Mitochondrial", 1},
               {"vertebrate_mitochondrial", 1},
               {"Yeast_Mitochondrial", 3},
               {"Standard", 0},
               {"Vertebrate", -1}};
  const auto dir = test::MakeTempDir("named_codes");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written);
    const std::string file = (dir / "coded.kst").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the opening below reads it.
    std::ofstream(file) << "#kest\n!Format DataType=DNA indel=- CodeTable=" << c.Written
                        << ";\n!Domain=Data property=Coding CodonStart=1;\n#a\nATGTGAAGA\n#b\nATGTGGAGG\n";
    RecordingUI().Clear();
    if (c.Code < 0) RecordingUI().QueueAnswer(mrOk);  // the proposed (standard) code
    ASSERT_TRUE(DoOpenDataFile(file, true));
    // A name that is not in the list, such as "Vertebrate", does not stop the opening: the user is
    // shown one error, is then asked, and accepting the proposal gives code 0.
    const int expected = c.Code < 0 ? 0 : c.Code;
    EXPECT_EQ(ActiveData().CodeTableName(), CodeTableNameAt(expected));
    EXPECT_EQ(D_InputSeqData()->CodeTable, CodeTableAt(expected));
    EXPECT_EQ(CountShown("error"), c.Code < 0 ? 1 : 0);
  }
}

TEST_F(DataFileOpening, FileWithoutFormatAsksDataTypeThenCodingThenGeneticCode) {
  RecordingUI().QueueAnswer(mrYes);  // nucleotide sequences
  RecordingUI().QueueAnswer(mrYes);  // protein-coding
  RecordingUI().QueueAnswer(mrOk);   // the standard code
  ASSERT_TRUE(DoOpenDataFile(Opening("no_format.kst"), true));
  std::vector<std::string> asked;
  // Both kinds are collected in one list so that the order of the three prompts is checked as well
  // as their number.
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "question" || s.Kind == "dialog") asked.push_back(s.Text);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(asked[0].find("does not state its data type"), std::string::npos);
  EXPECT_EQ(asked[1], "Protein-coding nucleotide sequence data?");
  EXPECT_NE(asked[2].find("genetic code"), std::string::npos);
  EXPECT_TRUE(ActiveData().IsCodingNucleotideData());
  EXPECT_EQ(D_InputSeqData()->NoOfTaxa, 4);
  EXPECT_EQ(D_InputSeqData()->NoOfSites, 10);
  EXPECT_EQ(ActiveData().DataTitle(), "No format");
}

TEST_F(DataFileOpening, DecliningTheGeneticCodeOfAFileWithoutFormatLeavesNonCodingData) {
  RecordingUI().QueueAnswer(mrYes);     // nucleotide
  RecordingUI().QueueAnswer(mrYes);     // coding
  RecordingUI().QueueAnswer(mrCancel);  // no genetic code
  // Cancelling this last prompt does not cancel the opening, unlike cancelling the data type
  // question: the call still returns true and the data become active as plain nucleotides.
  ASSERT_TRUE(DoOpenDataFile(Opening("no_format.kst"), true));
  EXPECT_TRUE(ActiveData().IsNucleotideData());
  EXPECT_FALSE(ActiveData().IsCodingNucleotideData());
  const TDomainInfo* d = D_InputSeqData()->GetDomainMark(0);
  EXPECT_FALSE(d->IsCoding);
  // A domain that is not coding has no codon start, which is written as -1 since 0 would be a
  // valid offset.
  EXPECT_EQ(d->CodonStart, -1);
}

TEST_F(DataFileOpening, ProteinAnswerGivesProteinDataWithoutFurtherQuestions) {
  RecordingUI().QueueAnswer(mrNo);  // protein sequences
  ASSERT_TRUE(DoOpenDataFile(Opening("no_format.kst"), true));
  EXPECT_EQ(ActiveData().DataType(), snProtein);
  EXPECT_TRUE(D_InputSeqData()->IsAmino);
  EXPECT_EQ(CountShown("question") + CountShown("dialog"), 1);
}

TEST_F(DataFileOpening, CancellingTheDataTypeQuestionOpensNothingAndShowsNothing) {
  RecordingUI().QueueAnswer(mrOk);
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/example.kst").string(), true));
  // Kept to be compared after the cancelled opening: the same pointer shows that the old object
  // was neither replaced nor rebuilt.
  TD_InputSeqData* before = D_InputSeqData();
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrCancel);
  EXPECT_FALSE(DoOpenDataFile(Opening("no_format.kst"), true));
  // Cancelling is the user's own choice, so it is reported by the false return alone, with no
  // notice on screen.
  EXPECT_EQ(CountShown("error") + CountShown("message"), 0);
  EXPECT_EQ(D_InputSeqData(), before);
  EXPECT_EQ(ActiveData().DataTitle(), "Two genes");
}

TEST_F(DataFileOpening, DistanceFileOpensWithoutQuestion) {
  ASSERT_TRUE(DoOpenDataFile(Opening("distances.kst"), true));
  EXPECT_EQ(CountShown("question") + CountShown("dialog"), 0);
  EXPECT_EQ(ActiveData().DataType(), snDistance);
  EXPECT_TRUE(ActiveData().HasActiveDistanceData());
  EXPECT_EQ(ActiveData().DataTitle(), "Four distances");
  TD_InputDistdata* d = D_InputDistData();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->NoOfTaxa, 4);
  EXPECT_DOUBLE_EQ(d->GetDistance(3, 0), 0.4);
  // The order of the two taxa does not matter: (0, 3) reads the same value as (3, 0).
  EXPECT_DOUBLE_EQ(d->GetDistance(0, 3), 0.4);
  EXPECT_LT(d->GetDistance(3, 1), 0.0);  // missing
  EXPECT_EQ(d->OtuInfos->GetInfo(1)->GetGpName(), "g1");
}

TEST_F(DataFileOpening, ANewFileReplacesTheOldDataOnlyOnceRead) {
  ASSERT_TRUE(DoOpenDataFile(Opening("distances.kst"), true));
  RecordingUI().QueueAnswer(mrOk);
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/example.kst").string(), true));
  // Sequence and distance data are never active together here: once the new file is read, the
  // distance object is gone and its accessor returns null.
  EXPECT_EQ(D_InputDistData(), nullptr);
  EXPECT_FALSE(ActiveData().HasActiveDistanceData());
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);

  // A file that fails half way leaves the data read before.
  TD_InputSeqData* before = D_InputSeqData();
  const auto dir = test::MakeTempDir("broken");
  const std::string broken = (dir / "broken.kst").string();
  // Taxon b has 3 sites against the 4 of a. That shows only after the title, the format and the
  // first taxon have been taken in, so the reader has partial data to throw away when it fails.
  test::WriteFileBytes(broken, "#kest\n!Title b;\n!Format DataType=Nucleotide;\n#a ACGT\n#b ACG\n");
  try {
    DoOpenDataFile(broken, true);
    // Reached only if nothing was thrown. It records a failure without ending the test, so the
    // checks on the earlier data still run.
    ADD_FAILURE() << "read";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Aligned sequences must be equal lengths."), std::string::npos);
  }
  EXPECT_EQ(D_InputSeqData(), before);
  EXPECT_EQ(ActiveData().DataTitle(), "Two genes");
}

// Truncated or damaged files of every road that opens them are refused with the line named, and the data
// read before stays active.
TEST_F(DataFileOpening, TruncatedFilesAreRefusedNamingTheLine) {
  RecordingUI().QueueAnswer(mrOk);
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/example.kst").string(), true));
  TD_InputSeqData* before = D_InputSeqData();
  const auto dir = test::MakeTempDir("truncated");
  const struct {
    const char* Name;
    const char* Text;
    const char* Line;  // how the message names the line
  } cases[] = {
      {"cut.kst", "#kest\n!Title c;\n!Format DataType=DNA;\n#a ACGT\n#b ACGT\n#a AC\n#b A", "(in line 7)"},
      {"quote.kst", "#kest\n!Title q;\n!Format DataType=DNA;\n#'a b ACGT\n#b ACGT\n", "(in line 4)"},
      {"cut.nex", "#NEXUS\nBEGIN DATA;\n DIMENSIONS NTAX=2 NCHAR=4;\n MATRIX\n a ACGT\n b AC", "Line "},
      {"quote.nex", "#NEXUS\nBEGIN DATA;\n DIMENSIONS NTAX=2 NCHAR=4;\n MATRIX\n 'a ACGT\n b ACGT\n;\nEND;\n",
       "Line "},
      {"cut.fasta", ">a\nACGT\n>b\nACGT\n>c\nAC", "cut.fasta, line 6: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // nucleotide, when a FASTA file asks
    const std::string file = (dir / c.Name).string();
    test::WriteFileBytes(file, c.Text);
    std::string message;
    // A refusal may arrive as a false return with a notice on screen or as an exception. Both ways
    // end in the same string, so one check covers every format.
    try {
      EXPECT_FALSE(DoOpenDataFile(file, true));
      message = RecordingUI().LastText();
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.Line), std::string::npos) << message;
    EXPECT_EQ(D_InputSeqData(), before);
    EXPECT_EQ(ActiveData().DataTitle(), "Two genes");
  }
}

// What an opening made active, or its error: names, groups, residues and sizes.
std::string OpenedData(const std::function<bool()>& open) {
  // Failures are turned into text like successes, so two ways of opening can be compared by a
  // single string equality whatever their outcome. The open call comes before anything is written,
  // so the text of a refused file begins with "error: " and has no half-finished data in front.
  std::ostringstream out;
  try {
    if (!open()) return "not opened: " + RecordingUI().LastText();
    const TD_InputSeqData* d = D_InputSeqData();
    out << ActiveData().DataTitle() << " " << d->NoOfTaxa << " x " << d->NoOfSites << ";";
    for (int i = 0; i < d->NoOfTaxa; ++i) {
      const TOtuInfo* o = d->OtuInfos->GetInfo(i);
      // A taxon without a group leaves the middle part empty, as in "Ab||ACGTACGTACGT;".
      out << o->Name << "|" << o->GetGpName() << "|" << o->Sequence() << ";";
    }
  } catch (const std::exception& e) {
    out << "error: " << e.what();
  }
  return out.str();
}

// A PHYLIP file opens from its conversion's rows, or, where they would read otherwise, from the text the
// conversion then writes: the same data, or the same error with the same line, as its whole text read back.
TEST_F(DataFileOpening, PhylipOpensAsItsConvertedTextReads) {
  const auto dir = test::MakeTempDir("phylipopening");
  // The header announces 2 taxa of 30 sites, and the residue string below is 30 letters long;
  // changing its length means changing the header too.
  std::string protein = "2 30\n";
  for (const char* name : {"p1 ", "p2 "}) protein += name + std::string("QMTWEIYRRHEGYCSFGAIKEVTDSAGSQL\n");
  const struct {
    const char* Name;
    std::string Text;
    // Chooses the answer to the data type question and says nothing about the text: the last row
    // feeds the same protein letters in as nucleotides, where both ways must still agree.
    bool Protein;
  } cases[] = {
      {"taken", "3 12\nab ACGTAACGTACG\nc.d AC.T-ACG.ACG\n'e f' ACGTACGTACG?\n", false},
      {"names alike but for case", "2 12\nAb ACGTACGTACGT\naB ACGTACGTACGT\n", false},
      {"identical symbol on top", "3 12\nab AC.TAACGTACG\ncd ACGTAACGTACG\nef ACGTAACGTACG\n", false},
      {"protein", protein, true},
      {"protein read as nucleotides", protein, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = (dir / (std::string(c.Name) + ".phylip")).string();
    test::WriteFileBytes(file, c.Text);
    // Run before each of the two openings, since the first leaves data active and uses up answers.
    // Without the same starting point a difference between the results could come from the setup
    // and not from the reading.
    const auto answer = [&] {
      ActiveData().CloseActiveData();
      RecordingUI().Clear();
      RecordingUI().QueueAnswer(c.Protein ? mrNo : mrYes);  // the data type
      RecordingUI().QueueAnswer(mrNo);                      // not coding
    };
    answer();
    // First way: the file goes straight through the opener for converted alignments.
    const std::string opened = OpenedData([&] { return OpenConvertedAlignmentFile(file, false); });
    answer();
    // Second way, which sets the expected result: the file is converted to native text as a whole,
    // and that text is read back as lines under the same file name.
    TFormatConvertToKest converter(file);
    converter.DetectFormat(true);
    const std::string text =
        OpenedData([&] { return ReadDataFromLines(converter.ConvertOrRaise(), false, file); });
    EXPECT_EQ(opened, text);
    // With position 0, rfind tests for a prefix. Two openings that were both declined would
    // compare equal above and prove nothing, so that outcome is ruled out; an "error: " text may
    // still pass if both ways give the same one.
    EXPECT_EQ(opened.rfind("not opened", 0), std::string::npos) << opened;
  }
}

// Names that differ only in letter case are one name to native text: taxa of other formats that the
// conversion carries into it are told apart and the user told so, and a native file declared sequential is
// refused, naming the file, the line and both names. A later block may still repeat a name in other letters.
TEST_F(DataFileOpening, NamesAlikeButForCaseStayApartOrAreRefused) {
  // The end of the expected text for each converted file: the second name has gained "(2)", the
  // first stays as written, and neither taxon has a group.
  const std::string twins = "Ab||ACGTACGTACGT;aB(2)||TTGTACGTACGA;";
  const std::string told =
      "\"Ab\" and \"aB\", differ only in letter case, which Kest's own format does not tell apart; the "
      "second "
      "is read as \"aB(2)\".";
  const struct {
    const char* File;
    bool
        Converted;  // read from the conversion's text, as the editors do; else opened as the main window does
    std::string Opened;
    // Empty where no warning may be shown. The test joins the warnings it finds with line breaks,
    // so one warning too many fails the comparison just as a missing one does.
    std::string Warning;
  } cases[] = {
      {"phylip/case-twins.phylip", false, "case-twins.phylip 2 x 12;" + twins,
       "The names on lines 2 and 3, " + told},
      {"clustal/case-twins.aln", false, "case-twins.aln 2 x 12;" + twins,
       "The names on lines 3 and 4, " + told},
      {"fasta/case-twins.fasta", true, "case-twins.fasta 2 x 12;" + twins,
       "The names on lines 1 and 3, " + told},
      {"pir/case-twins.pir", true, "case-twins.pir 2 x 12;" + twins, "The names on lines 1 and 4, " + told},
      {"nbrf/case-twins.nbrf", true, "case-twins.nbrf 2 x 12;" + twins,
       "The names on lines 1 and 4, " + told},
      {"msf/case-twins.msf", true, "case-twins.msf 2 x 12;" + twins, "The names on lines 2 and 3, " + told},
      {"gcg/case-twins.gcg", true, "case-twins.gcg 2 x 12;" + twins, "The names on lines 2 and 3, " + told},
      {"ig/case-twins.ig", true, "case-twins.ig 2 x 12;" + twins, "The names on lines 2 and 5, " + told},
      {"xml/case-twins.xml", true, "case-twins.xml 2 x 12;" + twins, "The names on lines 3 and 5, " + told},
      {"native/case-interleaved.kst", false, "blocks 2 x 12;Ab||ACGTACGTACGT;Cd||TTGTACGTACGA;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = test::DataPath("formats/" + std::string(c.File)).string();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // nucleotides, where the file does not say
    RecordingUI().QueueAnswer(mrNo);   // not coding
    TFormatConvertToKest converter(file);
    const std::string opened = OpenedData([&] {
      if (!c.Converted) return DoOpenDataFile(file, false);
      converter.DetectFormat(true);
      // The converted text is read under the original file name, so the title falls back to the
      // same "case-twins" name as on the direct road.
      return ReadDataFromLines(converter.ConvertOrRaise(), false, file);
    });
    EXPECT_EQ(opened, c.Opened);
    std::string warnings;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == "warning") warnings += (warnings.empty() ? "" : "\n") + s.Text;
    EXPECT_EQ(warnings, c.Warning);
  }

  // Drops what the last row opened; otherwise the final check would find that data still active
  // and could not tell whether the refused file had left any.
  ActiveData().CloseActiveData();
  const std::string file = test::DataPath("formats/native/errors/case-twins-sequential.kst").string();
  const std::string opened = OpenedData([&] { return DoOpenDataFile(file, false); });
  EXPECT_EQ(opened,
            "error: " + file +
                ": Kest has detected two sequences whose names, \"Ab\" and \"aB\", differ only in letter "
                "case, in data declared non-interleaved.  Check for duplicate names. (in line 5)");
  EXPECT_FALSE(ActiveData().HasActiveData());
}

TEST_F(DataFileOpening, UnsupportedDataTypeIsRefused) {
  try {
    DoOpenDataFile(Opening("rflp.kst"), true);
    ADD_FAILURE() << "opened";
  } catch (const EKestError& e) {
    // The exception is caught by its own type because it also carries a help context; one of
    // another type would escape and fail the test.
    EXPECT_STREQ(e.what(), "Selected option is not yet activated.");
    EXPECT_EQ(e.HelpContext(), 4514);
  }
  EXPECT_FALSE(ActiveData().HasActiveData());
}

TEST_F(DataFileOpening, FormatStatementScan) {
  // What one text should yield. Symbols that no statement sets keep the defaults '-', '?' and '.',
  // and a type that is never given reads "nil".
  struct Row {
    const char* Text;
    const char* Type;
    char Gap, Missing, Identical;
    // True only when a statement with a data type is also closed by its semicolon. The other
    // fields can be filled without it: the last row reads "DNA" and is still not found. Symbols
    // are kept across statements, so in the fourth row the '~' of the first statement comes back
    // with the type of the second.
    bool Found;
  };
  const Row rows[] = {
      {"#kest\n!Format DataType=DNA Indel=~ Missing=N MatchChar=_;\n", "DNA", '~', 'N', '_', true},
      {"#kest\n!FORMAT\n  datatype=Protein\n  identical=:;\n#a", "Protein", '-', '?', ':', true},
      {"#kest\n!Title t;\n#a ACGT\n", "nil", '-', '?', '.', false},
      // A statement without a data type does not count; scanning goes on.
      {"#kest\n!Format Indel=~;\n!Format DataType=distance;\n", "distance", '~', '?', '.', true},
      // A statement that never ends is not found.
      {"#kest\n!Format DataType=DNA\n", "DNA", '-', '?', '.', false},
  };
  for (const Row& r : rows) {
    TStringList lines;
    lines.SetText(r.Text);
    const TFormatStatementScan scan = ScanFormatStatementInLines(lines);
    EXPECT_EQ(scan.DataTypeText, r.Type) << r.Text;
    EXPECT_EQ(scan.Gap, r.Gap) << r.Text;
    EXPECT_EQ(scan.Missing, r.Missing) << r.Text;
    EXPECT_EQ(scan.Identical, r.Identical) << r.Text;
    EXPECT_EQ(scan.Found, r.Found) << r.Text;
    const auto dir = test::MakeTempDir("scan");
    test::WriteFileBytes(dir / "s.kst", r.Text);
    // The same bytes read from disk must give the same type and the same verdict as the lines in
    // memory.
    const TFormatStatementScan fromFile = ScanFormatStatement((dir / "s.kst").string());
    EXPECT_EQ(fromFile.DataTypeText, scan.DataTypeText);
    EXPECT_EQ(fromFile.Found, scan.Found);
  }
  // A file that cannot be opened gives a scan that found nothing, not an exception, so callers
  // need only test Found.
  EXPECT_FALSE(ScanFormatStatement("/no/such/file.kst").Found);
}

TEST_F(DataFileOpening, LinesInMemoryBecomeActiveData) {
  TStringList lines;
  lines.SetText("#kest\n!Title In memory;\n!Format DataType=Protein;\n#a MKV\n#b MKL\n");
  // The test writes no file of this name; the lines are the only source of the data.
  ASSERT_TRUE(ReadDataFromLines(lines, true, "memory.kst"));
  EXPECT_EQ(ActiveData().DataType(), snProtein);
  EXPECT_EQ(ActiveData().DataTitle(), "In memory");
  EXPECT_EQ(D_InputSeqData()->NoOfSites, 3);
}

TEST_F(DataFileOpening, CapacityCheckFromCountsAlone) {
  struct Row {
    // The counts are 64 bits wide so that their product fits: INT32_MAX times itself is about
    // 4.6e18, far past 32 bits but under the 9.2e18 an int64_t can hold.
    int64_t Taxa, Sites;
    // Either of the first two flags alone lifts the limit, as the 50000 x 50000 rows show:
    // exceeded with neither, allowed with one.
    bool Prototyper, Developer, Exceeded;
  };
  // The limit is on taxa times sites and is inclusive: 40000 x 50000 = 2,000,000,000 still fits,
  // while one more taxon gives 2,000,050,000 and does not. Zero taxa give a product of 0, which
  // fits.
  const Row rows[] = {
      {50000, 50000, false, false, true}, {40000, 50000, false, false, false},  // exactly the capacity
      {40001, 50000, false, false, true}, {50000, 50000, true, false, false},
      {50000, 50000, false, true, false}, {INT32_MAX, INT32_MAX, false, false, true},
      {0, 50000, false, false, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ExplorerCapacityExceeded(r.Taxa, r.Sites, r.Prototyper, r.Developer), r.Exceeded)
        << r.Taxa << " x " << r.Sites;
  // The whole text is compared, with its CRLF line ends and the thousands separators in the
  // counts; the data type label appears twice, in the table and in the closing sentence.
  EXPECT_EQ(
      ExplorerCapacityMessage(CapacityDataTypeText(snNucleotide, true), 50000, 50000),
      "    The Sequence Data Explorer is disabled because the size of the active dataset exceeds it's "
      "capacity.\r\n"
      "\r\n"
      "    No. of Taxa:  50,000\r\n"
      "    No. of Sites: 50,000\r\n"
      "    Data Type:    Nucleotide(Coding)\r\n"
      "\r\n"
      "    The active data is currently stored in memory and analyses can still be run using the active "
      "Nucleotide(Coding) data.");
  EXPECT_EQ(CapacityDataTypeText(snProtein, false), "Amino Acid");
  EXPECT_EQ(CapacityDataTypeText(snNucleotide, false), "Nucleotide (Non-coding)");
}

}  // namespace
}  // namespace kest
