// Sequences read from a database page's text into a recording import target.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "alignment/BrowserImportController.h"
#include "alignment/SequenceImportTarget.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Splits through TStringList, so the controller gets lines cut by the program's own rules for line
// ends.
std::vector<std::string> Lines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  return {list.begin(), list.end()};
}

std::vector<std::string> Records() {
  return Lines(test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb")));
}

// accession + " " + gene -> residues, as Biopython's feature.extract gave them.
std::map<std::string, std::string> BiopythonCds() {
  std::istringstream in(test::ReadFileBytes(test::DataPath("alignment/browser_import/cds_extract.txt")));
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and "#" lines carry no record. The others hold three fields parted by white
    // space, which is why residues must stand on one line.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string accession, gene, residues;
    f >> accession >> gene >> residues;
    out[accession + " " + gene] = residues;
  }
  return out;
}

// Stands in for the alignment editor: it logs the calls that change its state, in order, and keeps
// appended rows as "name=residues". The tests compare the log as a whole, so an extra or misplaced
// call fails them.
class TRecordingTarget : public ISequenceImportTarget {
 public:
  bool Aligning() const override { return IsAligning; }
  bool ShowsTranslation() const override { return Translated; }
  void ShowNucleotides() override {
    Calls.push_back("nucleotides");
    Translated = false;
  }
  bool IsEmpty() const override { return Rows.empty(); }
  bool IsDNA() const override { return Dna; }
  void StartDnaAlignment() override {
    Calls.push_back("dna");
    Dna = true;
  }
  void StartProteinAlignment() override {
    Calls.push_back("protein");
    Dna = false;
  }
  void SetImporting(bool importing) override {
    Importing = importing;
    Calls.push_back(importing ? "importing" : "imported");
  }
  void AppendRow(std::unique_ptr<TSequence> row) override {
    // Rows may arrive only between SetImporting(true) and SetImporting(false). The log does not
    // list appended rows, so this check is what ties them to that bracket.
    EXPECT_TRUE(Importing);
    Rows.push_back(row->SeqName + "=" + row->GetSeqData());
  }
  void ShowTarget() override { Calls.push_back("show"); }

  bool IsAligning = false, Translated = false, Dna = true, Importing = false;
  std::vector<std::string> Calls, Rows;
};

// The target source is global to the program, so the fixture puts in its own and gives the earlier
// one back in TearDown. Tests that set another source in their body rely on that too.
class BrowserImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The UI recorder is shared between tests, and text left by an earlier one would show up in
    // LastText.
    test::RecordingUI().Clear();
    FPrevious = SetSequenceImportTargetSource([this] { return &Target; });
    Controller.SetMessagePage([this](const std::string& t) { Messages.push_back(t); });
  }
  void TearDown() override { SetSequenceImportTargetSource(FPrevious); }

  TRecordingTarget Target;
  TBrowserImportController Controller;
  std::vector<std::string> Messages;
  TSequenceImportTargetSource FPrevious;
};

TEST_F(BrowserImport, DetectsTheFormatAndGuessesTheDataType) {
  // Found, kind and type are checked together: text without a known format must leave the kind at
  // fkNone and the type at 0. The third case has page text before the first ">" and lower-case RNA
  // letters, and still counts as nucleotide FASTA.
  const struct {
    std::string Text;
    bool Found;
    int Kind;
    TSnTokenCode Type;
  } cases[] = {
      {">a\nACGTACGTTT\n>b\nACGTAC-GNN\n", true, TBrowserImportController::fkFasta, snNucleotide},
      {">only\nMKVLWAALLVTFLAGCQA\n", true, TBrowserImportController::fkFasta, snProtein},
      {"External link\n>x\nacgu\n", true, TBrowserImportController::fkFasta, snNucleotide},
      {test::ReadFileBytes(test::DataPath("alignment/browser_import/records.gb")), true,
       TBrowserImportController::fkGenBank, snNucleotide},
      {"Search results\nNo items found.\n", false, TBrowserImportController::fkNone,
       static_cast<TSnTokenCode>(0)},
  };
  for (const auto& c : cases) {
    // A new controller for each case, so that a result cannot be left over from the text before.
    TBrowserImportController k;
    EXPECT_EQ(k.DetectFormat(Lines(c.Text)), c.Found) << c.Text;
    EXPECT_EQ(k.FormatKind(), c.Kind) << c.Text;
    EXPECT_EQ(k.DataType(), c.Type) << c.Text;
  }
}

TEST_F(BrowserImport, CutsRecordsAndListsTheirFeatures) {
  // A page header and a record without ORIGIN come first. Two records are expected below, those of
  // the data file, so a record with no residues must be left out.
  std::vector<std::string> lines = {"Page header text", "DEFINITION  a record without ORIGIN",
                                    "ACCESSION   X9", "//"};
  // Blanks on both sides imitate text copied from a page; record keywords must be found in spite
  // of them.
  for (const std::string& l : Records()) lines.push_back("  " + l + "  ");
  Controller.LoadText(lines);
  ASSERT_EQ(Controller.RecordCount(), 2);
  EXPECT_TRUE(Controller.HasFeatures());
  // Sites count from 1 and include both ends. The second record offers no coding region, so it
  // gets a single entry for the full sequence, 1 to 60.
  const struct {
    int Record, Entry;
    std::string Label, Type;
    int First, Last;
  } entries[] = {{0, 0, "KX000001", "CDS alpA", 4, 36},
                 {0, 1, "KX000001", "CDS betB", 50, 100},
                 {1, 0, "KX000002", "full sequence", 1, 60}};
  for (const auto& e : entries) {
    const TImportFeature& f = Controller.GetFeatures(e.Record)[e.Entry];
    EXPECT_EQ(f.Label, e.Label);
    EXPECT_EQ(f.TypeText, e.Type);
    EXPECT_EQ(f.FirstSite, e.First);
    EXPECT_EQ(f.LastSite, e.Last);
  }
  EXPECT_EQ(Controller.FeatureCount(0), 2);
  EXPECT_EQ(Controller.FeatureCount(1), 1);
  // The last record of a page ending in "//" stays; a page of whole-sequence records has no feature page.
  const std::vector<std::string> all = Records();
  // The search starts one line in, to step over the first record's own LOCUS line and stop at the
  // second record's.
  const auto at =
      std::find_if(all.begin() + 1, all.end(), [](const std::string& l) { return l.rfind("LOCUS", 0) == 0; });
  const std::vector<std::string> second(at, all.end());
  ASSERT_FALSE(second.empty());
  TBrowserImportController k;
  k.LoadText(second);
  EXPECT_EQ(k.RecordCount(), 1);
  // Only a whole-sequence entry is left, so there is nothing to choose from, although FeatureCount
  // is 1 for such a record.
  EXPECT_FALSE(k.HasFeatures());
  EXPECT_EQ(k.FirstRecordSequence()->Species, "Testus otheri");
}

TEST_F(BrowserImport, ChosenFeaturesGiveTheResiduesBiopythonExtracts) {
  const auto peer = BiopythonCds();
  ASSERT_EQ(peer.size(), 2u);
  // Flags holds one list for each record, with one flag for each of its features in listed order.
  // An empty string in Residues marks the whole second record, of which only the length, 60, is
  // checked.
  struct {
    std::vector<std::vector<bool>> Flags;
    std::vector<std::string> Residues;
  } cases[] = {
      {{{false, true}, {true}}, {peer.at("KX000001 betB"), ""}},
      {{{true, false}, {false}}, {peer.at("KX000001 alpA")}},
      {{{true, true}, {true}}, {peer.at("KX000001 alpA") + "---" + peer.at("KX000001 betB"), ""}},
  };
  for (const auto& c : cases) {
    TBrowserImportController k;
    k.LoadText(Records());
    // Feature mode must be on before BuildSequences, or the flags have no effect, as the end of
    // this test shows.
    k.SetFeatureMode(true);
    k.SelectFeatures(c.Flags);
    k.BuildSequences();
    // A record with no chosen feature gives no sequence: {true, false} with {false} yields one.
    // Two chosen features of one record yield one sequence too, joined by "---", so the third case
    // has two sequences and not three.
    ASSERT_EQ(k.Sequences()->Count(), static_cast<int>(c.Residues.size()));
    EXPECT_EQ(k.Sequences()->GetItems(0)->GetSeqData(), c.Residues[0]);
    if (c.Residues.size() > 1) EXPECT_EQ(k.Sequences()->GetItems(1)->GetSeqLength(), 60);
  }
  // Feature mode off imports whole records whatever was chosen.
  Controller.LoadText(Records());
  Controller.SelectFeatures({{false, true}, {true}});
  Controller.BuildSequences();
  // 120 is the whole first record, although only betB was flagged.
  EXPECT_EQ(Controller.Sequences()->GetItems(0)->GetSeqLength(), 120);
}

TEST_F(BrowserImport, NamesTheSequencesFromTheChosenParts) {
  // The first four replies choose the name parts, the fifth turns on the short species name and
  // the seventh is the label as edited. Parts are joined by single blanks, so species, strain,
  // empty, gene gives two blanks before betB. With no strain either, there are three before gamC.
  // Blanks at the end are cut.
  const struct {
    std::vector<std::string> Reply;
    std::vector<std::string> Names;
  } cases[] = {
      // The second record has no strain: its blank parts leave their blanks inside the name.
      {{"species", "strain", "empty", "gene", "false", "", ""},
       {"Testus exemplaris ST-1  betB", "Testus otheri   gamC"}},
      {{"species", "uids", "empty", "empty", "true", "", ""},
       {"T. exemplaris KX000001", "T. otheri KX000002"}},
      {{"empty", "empty", "empty", "empty", "false", "", "kept"},
       {"Testus exemplaris alpA and betB genes.", "Testus otheri gamC region."}},
      {{"host", "empty", "empty", "empty", "false", "", "Edited label"},
       {"Edited label", "Testus otheri gamC region."}},
      {{"Lab", "gene", "empty", "empty", "false", "", "Lab betB"}, {"Lab betB", "Lab gamC"}},
  };
  for (const auto& c : cases) {
    TRecordingTarget target;
    // Each case has its own target, so Rows holds just the names made from that reply.
    SetSequenceImportTargetSource([&target] { return &target; });
    TBrowserImportController k;
    k.LoadText(Records());
    k.SetFeatureMode(true);
    k.SelectFeatures({{false, true}, {true}});
    k.BuildSequences();
    // Naming also sends the sequences on: the rows are in the target when this returns. An edited
    // label replaces the name of the first sequence only. With all four parts empty the records'
    // own descriptions are used, and the label "kept" is ignored.
    k.ApplyNamingOptions(c.Reply);
    ASSERT_EQ(target.Rows.size(), c.Names.size());
    // A stored row reads "name=residues", so the text before the first "=" is the name.
    for (std::size_t i = 0; i < c.Names.size(); ++i)
      EXPECT_EQ(target.Rows[i].substr(0, target.Rows[i].find('=')), c.Names[i]) << c.Reply[0];
  }
  // The short form takes the first letter and a point. With no second word to follow, the whole
  // word is put after it, and a name of blanks comes back unchanged.
  EXPECT_EQ(AbbreviateSpeciesName("Testus"), "T.Testus");
  EXPECT_EQ(AbbreviateSpeciesName("  "), "  ");
  TBrowserImportController k;
  k.LoadText(Records());
  k.BuildSequences();
  // A reply that is an error text has one element in place of seven and must throw, not be taken
  // as a name part.
  EXPECT_THROW(k.ApplyNamingOptions({"RENDER_PROCESS_ERROR: missing element seqname_first"}), EKestError);
}

TEST_F(BrowserImport, AddsToTheTargetAfterItsChecks) {
  const std::string fasta = ">s1\nACGTAC\nGT\n>s2\nACGTTT\n";
  const std::string protein = ">p1\nMKVLWAALLVTFLAGCQA\n";
  // Each row sets the target's state and the answer to a possible question, then lists the calls,
  // rows and message to expect. An empty target is started with the kind of the incoming data, a
  // translated view goes back to nucleotides first, and a running alignment refuses the import
  // with a message and no call.
  const struct {
    std::string Text;
    bool Aligning, Translated, Dna;
    int Rows;  // rows already there
    int Answer;
    std::vector<std::string> Calls;
    std::vector<std::string> Added;
    std::string Message;
  } cases[] = {
      {fasta,
       false,
       false,
       true,
       0,
       mrOk,
       {"dna", "importing", "imported", "show"},
       {"s1=ACGTACGT", "s2=ACGTTT"},
       ""},
      {protein,
       false,
       false,
       true,
       0,
       mrOk,
       {"protein", "importing", "imported", "show"},
       {"p1=MKVLWAALLVTFLAGCQA"},
       ""},
      {fasta,
       false,
       true,
       true,
       1,
       mrOk,
       {"nucleotides", "importing", "imported", "show"},
       {"s1=ACGTACGT", "s2=ACGTTT"},
       ""},
      {fasta,
       true,
       false,
       true,
       1,
       mrOk,
       {},
       {},
       "Cannot import sequence data to Alignment Explorer while a sequence alignment is still in progress"},
      {protein, false, false, true, 1, mrCancel, {}, {}, ""},
      {protein,
       false,
       false,
       true,
       1,
       mrOk,
       {"importing", "imported", "show"},
       {"p1=MKVLWAALLVTFLAGCQA"},
       ""},
      {fasta, false, false, false, 1, mrCancel, {}, {}, ""},
  };
  for (const auto& c : cases) {
    TRecordingTarget target;
    target.IsAligning = c.Aligning;
    target.Translated = c.Translated;
    target.Dna = c.Dna;
    for (int i = 0; i < c.Rows; ++i) target.Rows.push_back("old=AC");
    SetSequenceImportTargetSource([&target] { return &target; });
    // With the recorder cleared, LastText is empty unless this case asks a question.
    test::RecordingUI().Clear();
    test::RecordingUI().QueueAnswer(c.Answer);
    TBrowserImportController k;
    std::vector<std::string> messages;
    k.SetMessagePage([&](const std::string& t) { messages.push_back(t); });
    // DetectFormat sets the data type, which decides between a DNA and a protein alignment and
    // whether a warning is due.
    ASSERT_TRUE(k.DetectFormat(Lines(c.Text)));
    k.ImportFasta(Lines(c.Text));
    EXPECT_EQ(target.Calls, c.Calls) << c.Text;
    // Skips the "old=AC" rows put in above, which must stay in front of the imported ones.
    std::vector<std::string> added(target.Rows.begin() + c.Rows, target.Rows.end());
    EXPECT_EQ(added, c.Added) << c.Text;
    EXPECT_EQ(messages.empty() ? "" : messages[0], c.Message);
    // The question is due only when rows exist, no alignment is running and the kinds differ.
    // Protein text into a DNA target gives true == true, and DNA text into a protein target gives
    // false == false; both ask. DNA into DNA gives false == true and does not.
    const bool asked = c.Rows > 0 && !c.Aligning && (c.Text == protein) == c.Dna;
    EXPECT_EQ(test::RecordingUI().LastText(),
              !asked  ? ""
              : c.Dna ? "Warning: about to add protein sequence(s) to DNA alignment. Please confirm."
                      : "Warning: about to add DNA sequence(s) to protein alignment. Please confirm");
  }
  // With no source there is no editor to add to. The import must then report it on the message
  // page, once, and return.
  SetSequenceImportTargetSource(nullptr);
  TBrowserImportController k;
  std::vector<std::string> messages;
  k.SetMessagePage([&](const std::string& t) { messages.push_back(t); });
  k.ImportFasta(Lines(fasta));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "The alignment editor is not available in this build, so the sequences cannot be added.");
}

}  // namespace
}  // namespace kest
