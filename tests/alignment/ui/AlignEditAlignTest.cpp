// The alignment editor's aligner, search, translation, pop-up and web commands, driven offscreen with real
// clicks and keys on seeded and stored data sets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "alignment/MuscleAlignSeam.h"
#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/ClustalOptionForm.h"
#include "alignment/ui/ClustalWComponent.h"
#include "alignment/ui/TraceEditForm.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RecentlyUsedFiles.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "data/D_Sequences.h"
#include "external/ChildProcess.h"
#include "external/MuscleLink.h"
#include "shell/GlobalPreferences.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/ComponentState.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/ScopedSetting.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

namespace fs = std::filesystem;
using VS = std::vector<std::string>;

// Names[i] belongs to Rows[i]; the two vectors are filled together and must stay the same length.
struct TSet {
  VS Names, Rows;
};

// Joins a record's lines into one row and drops the '>' from its name. Carriage returns are
// stripped, so CRLF files read alike; text ahead of the first header is ignored, and a file that
// cannot be opened gives an empty set.
TSet ReadFastaSet(const fs::path& file) {
  std::ifstream in(file);
  TSet s;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      s.Names.push_back(line.substr(1));
      s.Rows.emplace_back();
    } else if (!s.Rows.empty()) {
      s.Rows.back() += line;
    }
  }
  return s;
}

fs::path WriteNative(const fs::path& file, const TSet& set, bool dna) {
  // The stream is a local, so it is flushed and closed before the caller gets the path and can
  // open the file.
  std::ofstream out(file);
  out << "#kest\n!Title t;\n!Format DataType=" << (dna ? "Nucleotide" : "Protein")
      << " Missing=? Indel=- Identical=.;\n";
  for (std::size_t i = 0; i < set.Rows.size(); ++i) out << "#" << set.Names[i] << "\n" << set.Rows[i] << "\n";
  return file;
}

VS Rows(const TAlignGridCore& g) {
  // Rows come in the grid's present order, so comparing them with an expected list checks their
  // order as well as their text.
  VS out;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) out.push_back(g.SequenceAt(i)->GetSeqData());
  return out;
}

// Every row padded with gaps at its end to the longest.
TSet Padded(TSet s) {
  // The set is a copy, so the caller's rows stay as they were. Equal lengths make Open() take its
  // native-file branch: ACG beside ACGTA becomes ACG--.
  std::size_t n = 0;
  for (const auto& r : s.Rows) n = std::max(n, r.size());
  for (auto& r : s.Rows) r.resize(n, '-');
  return s;
}

std::string Ungapped(std::string s) {
  std::erase(s, '-');
  return s;
}

std::vector<std::string> Texts() {
  // Copies the texts logged since the last Clear(), both to look for a message and to print the
  // log with a failed expectation.
  std::vector<std::string> t;
  for (const auto& s : RecordingUI().Log()) t.push_back(s.Text);
  return t;
}

bool Shown(const std::string& text) {
  // The whole text must match; a part of a message does not count.
  for (const auto& t : Texts())
    if (t == text) return true;
  return false;
}

// Non-gap characters up to and including the cursor column of its row.
int32_t ResiduesUpToCursor(const TAlignGrid* g) {
  // Grid rows and columns count the fixed header cells, which are taken off to index the sequence.
  // In A-CG with the cursor on site 3 the result is 2. On a gap it is the number of residues
  // before it, and a cursor past the row's end counts the whole row.
  const std::string& d = g->SequenceAt(g->Row() - g->FixedRows())->GetSeqData();
  int32_t n = 0;
  for (int32_t k = 0; k <= g->Col() - g->FixedCols() && k < static_cast<int32_t>(d.size()); ++k)
    n += d[static_cast<std::size_t>(k)] != '-';
  return n;
}

// Gives a test an empty UI log, a fresh temporary directory and, through Open(), an editor window
// with known rows. The installed aligner, the browser opener and the prototype mode outlive a
// test, so whatever is changed there has to be undone in TearDown() or by the test itself.
class AlignEditCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    RegisterAlignEditMainForm();
    Dir = MakeTempDir("align_cmds");
  }
  void TearDown() override {
    SetIsPrototyperMode(false);
    SetMuscleAligner({});
    SetBrowserWindowOpener({});
    // A test may have closed its window already, hence the check for null. Modified is cleared
    // first so that the test's edits do not count as unsaved when the window closes.
    if (TAlignEditMainForm* w = GetAlignEditMainForm(false)) {
      QApplication::processEvents();
      w->DnaGrid()->Modified = false;
      w->close();
    }
    // A deferred delete otherwise waits for control to return to an event loop, so the events are
    // sent by hand to have the window gone before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next test's window starts with the grid's own look.
    std::error_code ec;
    fs::remove(GetPrivateFilePath(kAlignEditMainFormStateFile), ec);
    // Each test's files would fill the recent-files list, which then takes no more.
    fs::remove(GetPrivateFilePath(kAlignmentExplorerMruFile), ec);
    // Later tests of the trace editor in this process find no editor behind "Add to Alignment Explorer".
    SetAlignmentAppender({});
  }
  // Opens the rows: equal rows as a native file (coding answers the protein-coding question of DNA data),
  // others as FASTA through its loader.
  TAlignEditMainForm* Open(const TSet& set, bool dna, bool coding = false) {
    RecordingUI().Clear();
    // The first row sets the length to compare with. An empty set counts as equal, and Rows[0] is
    // not touched then because the loop does not run.
    bool equal = true;
    for (const std::string& r : set.Rows) equal = equal && r.size() == set.Rows[0].size();
    TAlignEditMainForm* w = nullptr;
    if (equal) {
      // The answer must be queued before the file is opened, since the question comes up on the
      // way. None is queued for protein data, where a later question could take it by mistake.
      if (dna) RecordingUI().QueueAnswer(coding ? mrYes : mrNo);
      w = OpenAlignmentFile(WriteNative(Dir / "set.kst", set, dna).string());
    } else {
      std::ofstream out(Dir / "set.fas");
      for (std::size_t i = 0; i < set.Rows.size(); ++i)
        out << ">" << set.Names[i] << "\n" << set.Rows[i] << "\n";
      // Closed by hand, because the stream would otherwise still be open, with rows perhaps
      // unflushed, when the loader starts.
      out.close();
      w = OpenAlignmentFile((Dir / "set.fas").string());
      EXPECT_TRUE(ProcessEventsUntil(
          [&set] {
            // The loader goes on while events are processed, and its queued UI calls are run here.
            // Both the row count and the end of the load are waited for, as the count alone could
            // be reached before the load is over.
            RecordingUI().ProcessQueuedCalls();
            TAlignEditMainForm* f = GetAlignEditMainForm(false);
            return f->DnaGrid()->NoOfSeqs() == static_cast<int32_t>(set.Rows.size()) &&
                   !f->FastaLoadRunning();
          },
          10000));
    }
    // EXPECT instead of ASSERT, which returns without a value and so cannot be used in a function
    // that returns a pointer. The tests check the pointer for null themselves.
    EXPECT_NE(w, nullptr) << ::testing::PrintToString(Texts());
    if (!w) return nullptr;
    GetAlignEditMainForm(true);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    w->UpdateActions(true);
    // Messages from opening the file are dropped, so a test sees those of its own commands.
    RecordingUI().Clear();
    return w;
  }
  void ClickCell(TAlignGrid* g, int32_t col, int32_t row, Qt::MouseButton b = Qt::LeftButton) {
    // Takes grid coordinates: column 0 holds the names and row 0 the header, so the first sequence
    // is row 1, while SequenceAt() counts from 0.
    QTest::mouseClick(g->viewport(), b, {}, g->CellRect(col, row).center());
  }
  static void AcceptClustalOptions() {
    // Has to be called before the command that opens the dialog, since a modal dialog holds that
    // command until it is closed. OK is clicked as a real tool button, found by its action's
    // object name.
    WhenModal<TClustalSetupDlg>([](TClustalSetupDlg* d) {
      for (QAction* a : d->ToolBar()->actions())
        if (a->objectName() == QLatin1String("OkAction"))
          QTest::mouseClick(d->ToolBar()->widgetForAction(a), Qt::LeftButton);
    });
  }
  static bool WaitAligned(TAlignEditMainForm* w) {
    return ProcessEventsUntil(
        [w] {
          // UI calls queued by the run are carried out between the checks, so its messages are in
          // the log once the wait is over. After 20 seconds the wait gives up with false; a
          // command that was refused passes, as nothing is aligning.
          RecordingUI().ProcessQueuedCalls();
          return !w->Aligning();
        },
        20000);
  }
  fs::path Dir;
};

// ---- ClustalW ----

struct TClustalCase {
  // Stem of the stored files: dna03 in the first pass stands for sets/dna03.fa as the input and
  // peer/dna03.p1.fa as the expected alignment.
  const char* Set;
  bool Dna;
  bool Pass2;  // the second settings pass of tests/data/clustalw/run_peer.sh
};

TEST_F(AlignEditCommands, ClustalWOverEverythingGivesClustalwsAlignmentAndKeepsTheCursorOnItsResidue) {
  for (const TClustalCase& c : {TClustalCase{"dna03", true, false}, TClustalCase{"prot02", false, true}}) {
    SCOPED_TRACE(c.Set);
    const fs::path dir = DataPath("clustalw");
    const TSet input = Padded(ReadFastaSet(dir / "sets" / (std::string(c.Set) + ".fa")));
    const TSet peer = ReadFastaSet(dir / "peer" / (std::string(c.Set) + (c.Pass2 ? ".p2.fa" : ".p1.fa")));
    // Rows are compared by position further down, so the stored alignment must list the sequences
    // in the input's order.
    ASSERT_EQ(input.Names, peer.Names);
    TAlignEditMainForm* w = Open(input, c.Dna);
    ASSERT_NE(w, nullptr);
    TClustalW& clustal = w->ClustalW()->Clustal();
    clustal.SetDefaults();
    if (c.Pass2) {
      // These settings have to equal those the stored second pass was made with, or its rows are
      // no longer the ones to expect.
      clustal.ProteinMatrix = blosum;
      clustal.UseNegativeMatrix = true;
      clustal.EndGapSeparation = true;
      clustal.ResidueSpecificPenalty = false;
      clustal.HydrophilicPenalty = false;
    }
    TAlignGrid* g = w->DnaGrid();
    // Site 30 of grid row 3 is character 29 of SequenceAt(2), which is read below.
    ClickCell(g, g->SiteToCol(30), 3);
    ASSERT_EQ(g->Row(), 3);
    // The name column as a drag of its border can leave it: wider than the run lets it stay.
    g->SetColWidths(0, w->width() * 9 / 10);
    // Gaps put in by the alignment move the residue to another column, so it is remembered by its
    // letter and by its rank among the row's residues.
    const char residue = g->SequenceAt(2)->GetSeqData()[29];
    const int32_t before = ResiduesUpToCursor(g);

    // Cancel to "Select all?" leaves everything as it was.
    RecordingUI().QueueAnswer(mrCancel);
    ClickThrough(w->menuBar(), "Alignment", {"Align by ClustalW"});
    EXPECT_EQ(Rows(*g), input.Rows);
    EXPECT_FALSE(w->Aligning());

    RecordingUI().QueueAnswer(mrOk);
    AcceptClustalOptions();
    ClickThrough(w->menuBar(), "Alignment", {"Align by ClustalW"});
    ASSERT_TRUE(WaitAligned(w)) << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Shown("Nothing selected for alignment. Select all?"));
    EXPECT_EQ(Rows(*g), peer.Rows);
    // The column was set to 90 percent of the window's width above, and the run cuts it to 65
    // percent.
    EXPECT_EQ(g->ColWidths(0), w->width() * 65 / 100);
    // The cursor is on the same residue of the same row.
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(ResiduesUpToCursor(g), before);
    EXPECT_EQ(g->SequenceAt(2)->GetSeqData()[static_cast<std::size_t>(g->Col() - g->FixedCols())], residue);
    // One undo takes the alignment back.
    ClickThrough(w->menuBar(), "Edit ", {"Undo"});
    EXPECT_EQ(Rows(*g), input.Rows);
    // The next case opens a window of its own, so this one is closed and deleted before the loop
    // goes on.
    g->Modified = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(AlignEditCommands, ClustalWRefusesOneSequenceAndGapsOnly) {
  // Sites 5 to 8 are gaps in the three rows, so the block selected below holds no residue.
  const TSet set{{"a", "b", "c"}, {"ACGT----ACGT", "ACGA----ACGA", "ACGG----AC--"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  struct Case {
    int32_t Left, Top, Bottom, Right;  // sites and 0-based rows
    std::string Message;
  };
  // One whole sequence: the data's item of the tool button's drop-down (the menu command is off then).
  g->SelectRow(0);
  ClickDropDown(w->findChild<QToolButton*>(QStringLiteral("ClustalBtn")), QStringLiteral("Align DNA"));
  EXPECT_TRUE(Shown("You need to have more than one sequence selected for alignment."))
      << ::testing::PrintToString(Texts());
  // A block of gaps only.
  RecordingUI().Clear();
  // The arguments run left column, top row, bottom row, right column, in grid coordinates, so rows
  // 1 to 3 are the three sequences.
  g->SelectBlock(g->SiteToCol(5), 1, 3, g->SiteToCol(8));
  // The selection has just been changed by a call, so the menu commands are brought up to date
  // before one is clicked.
  w->UpdateActions(true);
  ClickThrough(w->menuBar(), "Alignment", {"Align by ClustalW"});
  EXPECT_TRUE(Shown("Alignable data not found. Cannot align only indels"))
      << ::testing::PrintToString(Texts());
  EXPECT_EQ(Rows(*g), set.Rows);
  EXPECT_FALSE(w->Aligning());
}

// Seeded coding rows: whole codons without stops, then a tail of 0 to 2 bases.
TSet CodingRows(uint64_t seed) {
  // A fixed seed gives the same rows on every run. They have 10 to 13 codons and tails of 0, 1, 2
  // and 0 bases: nothing, A, AC, nothing. Row 0 thus ends on a codon boundary, which the
  // stop-codon cases rely on.
  std::mt19937_64 rng(seed);
  const VS codons = {"GCT", "GAA", "AAA", "CTG", "TTC", "GGC", "ATG", "CCA", "TGG", "CAG"};
  TSet s;
  for (int i = 0; i < 4; ++i) {
    std::string r;
    const int n = 10 + static_cast<int>(rng() % 4);
    for (int k = 0; k < n; ++k) r += codons[rng() % codons.size()];
    r += std::string("AC").substr(0, static_cast<std::size_t>(i % 3));
    s.Names.push_back("c" + std::to_string(i + 1));
    s.Rows.push_back(r);
  }
  return s;
}

TEST_F(AlignEditCommands, CodonAlignmentKeepsIncompleteLastCodonsAndStopsOnlyForEarlyStopCodons) {
  struct Case {
    const char* What;
    std::string Row0;
    int Answer;  // to the stop-codon question; 0 when none is expected
    bool Aligned;
  };
  const TSet base = CodingRows(5);
  // The last two codons are replaced by a stop and GCT, so the stop is the last but one codon and
  // no question is expected. In the early row the stop is the first codon, and the question has to
  // come.
  const std::string late = base.Rows[0].substr(0, base.Rows[0].size() - 6) + "TAA" + "GCT";
  const std::string early = "TAA" + base.Rows[0].substr(3);
  for (const Case& c : {Case{"late stop", late, 0, true}, Case{"early stop, abort", early, mrAbort, false},
                        Case{"early stop, ignore", early, mrIgnore, true}}) {
    SCOPED_TRACE(c.What);
    TSet in = base;
    in.Rows[0] = c.Row0;
    TAlignEditMainForm* w = Open(Padded(in), true, true);
    ASSERT_NE(w, nullptr);
    TAlignGrid* g = w->DnaGrid();
    RecordingUI().QueueAnswer(mrOk);  // select all
    // Queued only when the question is expected. The order matters, as the question about
    // selecting everything takes the first answer.
    if (c.Answer) RecordingUI().QueueAnswer(c.Answer);
    AcceptClustalOptions();
    ClickThrough(w->menuBar(), "Alignment", {"Align by ClustalW (Codons)"});
    ASSERT_TRUE(WaitAligned(w)) << ::testing::PrintToString(Texts());
    const bool asked = Shown(
        "Stop Codon(s) are found in the translated sequences. Please select a correct Genetic Code or coding "
        "frame.");
    EXPECT_EQ(asked, c.Answer != 0);
    // The run works on the translation, but must end on the DNA page with its grid as the current
    // one.
    EXPECT_EQ(w->PageControl1()->currentIndex(), 0);
    EXPECT_EQ(w->CurrentGrid(), g);
    const VS out = Rows(*g);
    ASSERT_EQ(out.size(), in.Rows.size());
    SCOPED_TRACE(::testing::PrintToString(out));
    if (!c.Aligned) {
      // Only the frame-keeping gap removal (none here) happened.
      for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(Ungapped(out[i]), in.Rows[i]);
    } else {
      std::size_t codonPart = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        // In a row of 31 bases the tail is 1 long and the whole codons are the first 30 bases.
        const std::size_t tail = in.Rows[i].size() % 3;
        const std::string whole = in.Rows[i].substr(0, in.Rows[i].size() - tail);
        // The aligned codons, then the incomplete codon padded to the longest tail.
        const std::size_t tailStart = out[i].size() - 2;
        // The longest tail is the AC of row 2, hence the two columns taken off. The first row
        // fixes where the codon part ends, and the others must end theirs in the same column; a
        // row without a tail has two gaps after it.
        if (i == 0) codonPart = tailStart;
        EXPECT_EQ(tailStart, codonPart);
        EXPECT_EQ(codonPart % 3, 0u);
        EXPECT_EQ(Ungapped(out[i].substr(0, tailStart)), whole);
        EXPECT_EQ(Ungapped(out[i].substr(tailStart)), in.Rows[i].substr(whole.size()));
        // Gaps come in whole codons.
        for (std::size_t k = 0; k + 3 <= tailStart; k += 3) {
          // A codon is either three gaps or has none; A-C at this place would mean that the
          // reading frame was broken.
          const std::string codon = out[i].substr(k, 3);
          EXPECT_TRUE(codon == "---" || codon.find('-') == std::string::npos) << codon;
        }
      }
    }
    g->Modified = false;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// ---- MUSCLE through the installed aligner ----

struct TFakeRun {
  TMuscleAlignResult Result;
  TMuscleAlignRequest Seen;
};

// Reverses the records, drops gap-only ones and pads every row with one gap at the front.
TMuscleAlignResult ReorderingFake(const TMuscleAlignRequest& r) {
  // A record's row may be spread over several lines, which are joined here; anything before the
  // first header is skipped.
  std::vector<std::pair<std::string, std::string>> records;
  std::istringstream in(r.InputFasta);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == '>')
      records.push_back({line, ""});
    else if (!records.empty())
      records.back().second += line;
  TMuscleAlignResult out;
  out.Succeeded = true;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // A record with no residue is left out, so the caller meets a result with fewer rows than it
    // sent.
    if (it->second.find_first_not_of('-') == std::string::npos) continue;
    // The lines end in CRLF, and the gap at the front shifts the row: ACNTACGT goes back as
    // -ACNTACGT.
    out.ResultFasta += it->first + "\r\n-" + it->second + "\r\n";
  }
  return out;
}

TEST_F(AlignEditCommands, MuscleResultsComeBackInOrderWithReplacedCharactersAndDroppedRows) {
  // The rows differ in length, so Open() goes through the FASTA loader. They hold a lowercase n, a
  // ? and an X to be replaced, and beta has no residue at all.
  const TSet set{{"alpha", "beta", "gamma", "delta"}, {"ACnTACGT", "-----", "A?GTACGT", "AXGTACGTT"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TMuscleAlignRequest seen;
  // The request is copied to a local while the run is going, so it may be read only after
  // WaitAligned() has returned.
  SetMuscleAligner([&seen](const TMuscleAlignRequest& r, const std::atomic<bool>&) {
    seen = r;
    return ReorderingFake(r);
  });
  TAlignGrid* g = w->DnaGrid();
  RecordingUI().QueueAnswer(mrOk);
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  ASSERT_TRUE(WaitAligned(w)) << ::testing::PrintToString(Texts());
  // The aligner gets place names, TX0 for the first row, instead of the real ones, and N for n, ?
  // and X. The number in the place name is what tells a reordered record's row.
  EXPECT_EQ(seen.InputFasta, ">TX0\nACNTACGT\n>TX1\n-----\n>TX2\nANGTACGT\n>TX3\nANGTACGTT\n");
  EXPECT_TRUE(seen.IsDNA);
  EXPECT_FALSE(seen.Translated);
  // The rows are back in their first order with their own characters: gamma has its ? again where
  // the aligner saw N. beta, which the result left out, keeps its old text.
  EXPECT_EQ(Rows(*g), (VS{"-ACnTACGT", "-----", "-A?GTACGT", "-AXGTACGTT"}));
  // The text is searched for as a part of the message, unlike in Shown(), and it must have come as
  // a warning.
  bool warned = false;
  for (const auto& s : RecordingUI().Log())
    warned =
        warned || (s.Kind == "warning" &&
                   s.Text.find("The selection for sequence named 'beta' was removed from the final MUSCLE "
                               "alignment") != std::string::npos);
  EXPECT_TRUE(warned) << ::testing::PrintToString(Texts());
}

// Debian's muscle through the program's link from the Alignment menu: the grid ends with the rows of
// "muscle -align in.fa -output out.fa" run directly on the same input, in the input's order.
TEST_F(AlignEditCommands, MuscleFromTheMenuGivesTheRowsOfADirectRun) {
  const std::string exe = GetMuscleExePath();
  if (exe.empty()) GTEST_SKIP() << "muscle is not installed";
  const fs::path input = DataPath("external/muscle5_input.fa");
  const fs::path direct = Dir / "out.fa";
  TChildProcess p;
  // One thread here and one in the options below keep the two runs alike.
  p.Start(exe, {"-align", input.string(), "-output", direct.string(), "-threads", "1"}, Dir.string());
  char buf[4096];
  // The output is read to its end and thrown away; a child whose pipe is full would block, and
  // Wait() would not return.
  while (p.Read(buf, sizeof buf) > 0) {
  }
  ASSERT_EQ(p.Wait().Code, 0);
  const TSet out = ReadFastaSet(direct);
  const TSet in = ReadFastaSet(input);
  VS expected(out.Rows.size());
  // The direct run may list the records in another order. Their names are two characters and a
  // number, so a record named TX3 would go to place 3.
  for (std::size_t i = 0; i < out.Names.size(); ++i)
    expected[std::stoul(out.Names[i].substr(2))] = out.Rows[i];

  TAlignEditMainForm* w = Open(in, true);
  ASSERT_NE(w, nullptr);
  InstallMuscleAligner();  // TearDown takes it away again
  // The former asker is kept and put back after the run, as TearDown() does not reset it. This one
  // supplies the options without a dialog, and its true lets the run go on.
  const TMuscleOptionsAsker asker =
      SetMuscleOptionsAsker([](TMuscleDataType, const std::string&, std::vector<std::string>& options) {
        options = {"-threads=1"};
        return true;
      });
  RecordingUI().QueueAnswer(mrOk);  // select all
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  ASSERT_TRUE(WaitAligned(w)) << ::testing::PrintToString(Texts());
  SetMuscleOptionsAsker(asker);
  EXPECT_EQ(Rows(*w->DnaGrid()), expected) << ::testing::PrintToString(Texts());
  EXPECT_EQ(w->DnaGrid()->SequenceAt(0)->SeqName, in.Names[0]);
  // The run's progress window described the run and read its results.
  ASSERT_NE(w->MuscleProgress(), nullptr);
  const std::string described = w->MuscleProgress()->AnalysisOptions().Text();
  EXPECT_NE(described.find("Analysis=MUSCLE Multiple Sequence Alignment[fsBold]\r\nParameters=[fsBold]\r\n"
                           "threads=1\r\n"),
            std::string::npos)
      << described;
  EXPECT_EQ(w->MuscleProgress()->RunStatus().Values("Status"), "Reading in MUSCLE Results...");
}

TEST_F(AlignEditCommands, PrototypeModeRunsMuscleWithoutTheSelectionChecks) {
  const TSet set{{"a", "b", "c"}, {"ACGT----ACGT", "ACGA----ACGA", "ACGG----AC--"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  int runs = 0;
  std::string input;
  SetMuscleAligner([&](const TMuscleAlignRequest& r, const std::atomic<bool>&) {
    // The rows are handed back as they came, so the grid keeps its contents and the same block of
    // gaps can be selected again later.
    ++runs;
    input = r.InputFasta;
    TMuscleAlignResult out;
    out.Succeeded = true;
    out.ResultFasta = r.InputFasta;
    return out;
  });
  SetIsPrototyperMode(true);  // TearDown switches it off again
  // Nothing selected: no question, every row goes.
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  EXPECT_TRUE(WaitAligned(w));
  EXPECT_FALSE(Shown("Nothing selected for alignment. Select all?"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(input, ">TX0\nACGT----ACGT\n>TX1\nACGA----ACGA\n>TX2\nACGG----AC--\n");
  // A block of gaps only is not refused either.
  ClickCell(g, g->SiteToCol(5), 1);
  // A click and a Shift+click select sites 5 to 8 of rows 1 and 2, so the aligner gets two rows of
  // four gaps.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    g->CellRect(g->SiteToCol(8), 2).center());
  ASSERT_TRUE(g->IsBlockSelected());
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  EXPECT_TRUE(WaitAligned(w));
  EXPECT_FALSE(Shown("Alignable data not found. Cannot align only indels"));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(input, ">TX0\n----\n>TX1\n----\n");
  // Outside it the same block is refused before the aligner runs.
  SetIsPrototyperMode(false);
  ClickCell(g, g->SiteToCol(5), 1);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    g->CellRect(g->SiteToCol(8), 2).center());
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  EXPECT_TRUE(WaitAligned(w));
  EXPECT_TRUE(Shown("Alignable data not found. Cannot align only indels"))
      << ::testing::PrintToString(Texts());
  EXPECT_EQ(runs, 2);
}

TEST_F(AlignEditCommands, MuscleCodonRunsAlignTheTranslationAndComeBackAsCodons) {
  // The first row reads MAEKLF. The second is ATG GCA AAG CTT TTT, which reads MAKLF, and a last
  // codon of gaps that brings it to the same 18 characters.
  const TSet set{{"a", "b"}, {"ATGGCTGAAAAACTGTTC", "ATGGCAAAGCTTTTT---"}};
  TAlignEditMainForm* w = Open(set, true, true);
  ASSERT_NE(w, nullptr);
  TMuscleAlignRequest seen;
  // Puts a gap in place of the second residue of the shorter row.
  SetMuscleAligner([&seen](const TMuscleAlignRequest& r, const std::atomic<bool>&) {
    seen = r;
    TMuscleAlignResult out;
    out.Succeeded = true;
    // The gap of TX1 moves from the end to the second place. Mapped back to DNA it becomes three
    // gaps after ATG, which gives ATG---GCAAAGCTTTTT.
    out.ResultFasta = ">TX0\nMAEKLF\n>TX1\nM-AKLF\n";
    return out;
  });
  RecordingUI().QueueAnswer(mrOk);   // select all
  RecordingUI().QueueAnswer(mrYes);  // remove gaps first
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE (Codons)"});
  ASSERT_TRUE(WaitAligned(w)) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Shown("Would you like to remove gaps before alignment?"));
  // With its gaps removed the second row has five residues, and one gap evens it out to the six of
  // the first.
  EXPECT_EQ(seen.InputFasta, ">TX0\nMAEKLF\n>TX1\nMAKLF-\n") << ::testing::PrintToString(Texts());
  EXPECT_TRUE(seen.Translated);
  EXPECT_TRUE(seen.IsDNA);
  // The genetic code matters for the translation, which is done before the run, and must not be
  // passed on as an option.
  for (const std::string& o : seen.Options) EXPECT_EQ(o.find("Genetic Code Table"), std::string::npos) << o;
  EXPECT_EQ(w->PageControl1()->currentIndex(), 0);
  EXPECT_EQ(Rows(*w->DnaGrid()), (VS{"ATGGCTGAAAAACTGTTC", "ATG---GCAAAGCTTTTT"}));
}

TEST_F(AlignEditCommands, EachMuscleFailureShowsItsMessageAndLeavesTheGrid) {
  const TSet set{{"a", "b", "c"}, {"ACGTAC", "ACTTAC", "AGGTAC"}};
  struct Case {
    int32_t Status;
    bool Succeeded, Cancelled;
    std::string Message;  // empty: nothing shown
  };
  // The status picks the message when the run itself succeeded. A status without a message, such
  // as 12, leaves the grid alone in silence. Failure with status 0 gives the general message, and
  // a cancelled run says so even though Succeeded is true.
  const std::vector<Case> cases = {
      {msNoOutput, true, false, "Alignment Failed. The MUSCLE application did not produce any output."},
      {msLogUnfinished, true, false,
       "Alignment Failed. The MUSCLE log file did not end properly, suggesting an unhandled exception."},
      {msNoLog, true, false,
       "Alignment Failed. No MUSCLE alignment log file was found which indicates that MUSCLE crashed."},
      {msFatal, true, false, "Alignment Failed. THe MUSCLE application reported a \"Fatal Exception\"."},
      {msOutOfMemory, true, false, "MUSCLE alignment failed with an \"OUT OF MEMORY\" error."},
      {12, true, false, ""},
      {0, false, false, "MUSCLE alignment failed with an unknown error"},
      {0, true, true, "MUSCLE alignment cancelled"},
  };
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Status);
    SetMuscleAligner([c](const TMuscleAlignRequest&, const std::atomic<bool>&) {
      TMuscleAlignResult r;
      r.Succeeded = c.Succeeded;
      r.Cancelled = c.Cancelled;
      r.ExitStatus = c.Status;
      // A readable result comes with each failure, and it differs from the grid's rows, so rows
      // that stay the same show that it was not taken.
      r.ResultFasta = ">TX0\nAAAAAA\n>TX1\nAAAAAA\n>TX2\nAAAAAA\n";
      return r;
    });
    // With everything selected there is no question about selecting, so the log holds just what
    // the failure showed. The silent case depends on that.
    w->DnaGrid()->SelectAll();
    RecordingUI().Clear();
    ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
    ASSERT_TRUE(WaitAligned(w));
    EXPECT_EQ(Rows(*w->DnaGrid()), set.Rows);
    if (c.Message.empty())
      EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
    else
      EXPECT_TRUE(Shown(c.Message)) << ::testing::PrintToString(Texts());
  }
  // Stop in the progress window, confirmed, ends a run that waits for it.
  SetMuscleAligner([](const TMuscleAlignRequest&, const std::atomic<bool>& cancel) {
    // Waits for at most 500 times 10 ms, about five seconds, so a cancel that does not arrive ends
    // in a failed expectation instead of a hanging test.
    for (int i = 0; i < 500 && !cancel; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TMuscleAlignResult r;
    r.Cancelled = cancel;
    r.Succeeded = !cancel;
    r.ResultFasta = ">TX0\nAAAAAA\n>TX1\nAAAAAA\n>TX2\nAAAAAA\n";
    return r;
  });
  RecordingUI().Clear();
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  // The run has to be still going here, as the stop is confirmed in its progress window.
  ASSERT_TRUE(w->Aligning());
  ASSERT_NE(w->MuscleProgress(), nullptr);
  RecordingUI().QueueAnswer(mrYes);  // "Do you want to abort the process?"
  EXPECT_TRUE(w->MuscleProgress()->ConfirmStop());
  ASSERT_TRUE(WaitAligned(w));
  EXPECT_TRUE(Shown("MUSCLE alignment cancelled")) << ::testing::PrintToString(Texts());
  EXPECT_EQ(Rows(*w->DnaGrid()), set.Rows);

  // Without an installed aligner the command says so.
  SetMuscleAligner({});
  RecordingUI().Clear();
  ClickThrough(w->menuBar(), "Alignment", {"Align by MUSCLE"});
  EXPECT_TRUE(
      Shown("Kest installation appears to be corrupted; critical MUSCLE files are missing. Please reinstall "
            "Kest."));
}

// ---- search ----

TEST_F(AlignEditCommands, FindWrapsAroundFindPreviousTakesARowsFirstMatchAndMissesLeaveTheCursor) {
  // The first row has TAC at sites 4 to 6 and again at 13 to 15; the other rows are a single
  // repeated base and cannot match.
  const TSet set{{"a", "b", "c", "d"},
                 {"GGTTACCAGGATTACA", "CCCCCCCCCCCCCCCC", "GGGGGGGGGGGGGGGG", "TTTTTTTTTTTTTTTT"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  // From row 3 downwards there is no match, so the search has to come round to row 1. The query is
  // typed in lowercase while the data is in capitals, so case must not matter.
  ClickCell(g, g->SiteToCol(5), 3);
  // The only match is in the first row, above the cursor.
  RecordingUI().QueueInput("tac");
  ClickThrough(w->menuBar(), "Search", {"Find Motif"});
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Selection().Left, g->SiteToCol(4));
  EXPECT_EQ(g->Selection().Right, g->SiteToCol(6));

  // Find Previous from the last row: the first match of the first row, not its last (site 13).
  ClickCell(g, g->SiteToCol(8), 4);
  ClickThrough(w->menuBar(), "Search", {"Find Previous"});
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Selection().Left, g->SiteToCol(4));

  // A motif found nowhere: the cursor stays and the message is shown.
  ClickCell(g, g->SiteToCol(7), 2);
  RecordingUI().Clear();
  RecordingUI().QueueInput("AAAA");
  ClickThrough(w->menuBar(), "Search", {"Find Motif"});
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(g->Col(), g->SiteToCol(7));
  EXPECT_TRUE(Shown("The query sequence is not found in the data."));
}

// ---- translation ----

// The translation is laid out before its page has its size: once shown, a grid whose rows all fit starts at
// its first row, with no bar to scroll rows out of sight.
TEST_F(AlignEditCommands, ATranslationWhoseRowsAllFitShowsItsFirstRow) {
  // The settings come from a file in the test's own directory, so a question silenced in another
  // test does not stay silenced here.
  LoadPreferences((Dir / "Settings.ini").string());
  const TSet set{{"a", "b", "c", "d", "e", "f"},
                 {"ATGGCTGAAAAACTGTTC", "ATGGCAGAGAAGCTTTTT", "ATGGCTGAAAAACTGTTT", "ATGGCAGAAAAGCTTTTC",
                  "ATGGCTGAGAAACTGTTC", "ATGGCAGAGAAACTTTTT"}};
  TAlignEditMainForm* w = Open(set, true, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  g->SelectBlock(g->SiteToCol(4), 3, 3, g->SiteToCol(8));  // a motif found in the third row
  RecordingUI().QueueAnswer(mrNo);                         // translate everything
  RecordingUI().QueueAnswer(mrYes);                        // the code is right
  QTabBar* tabs = w->PageControl1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(w->PageControl1()->currentIndex(), 1);
  QApplication::processEvents();
  TAlignGrid* p = w->ProteinGrid();
  ASSERT_EQ(p->NoOfSeqs(), 6);
  // The top row is the first one below the fixed header. The scroll bar counts in grid rows, so a
  // maximum equal to FixedRows() leaves it no room to move.
  EXPECT_EQ(p->TopRow(), p->FixedRows());
  EXPECT_EQ(p->verticalScrollBar()->maximum(), p->FixedRows());
}

TEST_F(AlignEditCommands, TranslatingMapsSitesToCodonsAndBackAndTheCodeQuestionCanBeSilenced) {
  LoadPreferences((Dir / "Settings.ini").string());
  // Both rows translate to MAEKLF through different codons, GCT and GCA for A for instance, so
  // their DNA could not be rebuilt from the protein.
  const TSet set{{"a", "b"}, {"ATGGCTGAAAAACTGTTC", "ATGGCAGAGAAGCTTTTT"}};
  TAlignEditMainForm* w = Open(set, true, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  QTabBar* tabs = w->PageControl1()->tabBar();
  ASSERT_TRUE(w->PageControl1()->isTabVisible(1));

  // A two-site segment: "Translate only the selected segment?" Yes is refused.
  g->SelectBlock(g->SiteToCol(4), 1, 2, g->SiteToCol(5));
  RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_TRUE(Shown("At least 3 sites must be selected in order to translate DNA to protein"));
  EXPECT_EQ(w->PageControl1()->currentIndex(), 0);

  // Sites 4 to 9 of both rows, everything translated: protein sites 2 and 3; the code question's box set.
  RecordingUI().Clear();
  g->SelectBlock(g->SiteToCol(4), 1, 2, g->SiteToCol(9));
  RecordingUI().QueueAnswer(mrNo);   // translate everything
  RecordingUI().QueueAnswer(mrYes);  // the code is right
  RecordingUI().SetCustomCheckResult(true);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_EQ(w->PageControl1()->currentIndex(), 1);
  TAlignGrid* p = w->ProteinGrid();
  EXPECT_EQ(Rows(*p), (VS{"MAEKLF", "MAEKLF"}));
  // Sites 4 to 9 are codons 2 and 3: (4 - 1) / 3 + 1 = 2 and 9 / 3 = 3.
  EXPECT_EQ(p->Selection().Left, p->SiteToCol(2));
  EXPECT_EQ(p->Selection().Right, p->SiteToCol(3));
  EXPECT_FALSE(p->EditEnabled);
  EXPECT_EQ(w->StatusBarLabel()->text().toStdString(), "Edit disabled for translated protein data.");
  int asked = 0;
  // The question with the check box is logged as "custom". It must come once here and not at all
  // in the later translation, since its box was ticked.
  for (const auto& s : RecordingUI().Log()) asked += s.Kind == "custom";
  EXPECT_EQ(asked, 1);
  SaveScreenshot(w, "align_edit_translated_protein");
  // Editing stays off on the translation.
  w->UpdateActions(true);
  ClickThrough(w->menuBar(), "Edit ", {"Allow Base Editing"});
  EXPECT_FALSE(p->EditEnabled);

  // Back: the same DNA sites, the rows unchanged.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  ASSERT_EQ(w->PageControl1()->currentIndex(), 0);
  EXPECT_EQ(Rows(*g), set.Rows);
  // Going back, protein site 2 starts at DNA site 3 * 2 - 2 = 4 and protein site 3 ends at 3 * 3 =
  // 9.
  EXPECT_EQ(g->Selection().Left, g->SiteToCol(4));
  EXPECT_EQ(g->Selection().Right, g->SiteToCol(9));

  // A single protein cell selected maps back to the first base of its codon.
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Alignment", {"Translate/Untranslate"});
  ASSERT_EQ(w->PageControl1()->currentIndex(), 1);
  ClickCell(p, p->SiteToCol(2), 1);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  ASSERT_EQ(w->PageControl1()->currentIndex(), 0);
  // A single cell gives a cursor position, site 4, and not a block over the three sites of the
  // codon.
  EXPECT_EQ(g->Col(), g->SiteToCol(4));
  EXPECT_FALSE(g->IsBlockSelected());
  EXPECT_EQ(Rows(*g), set.Rows);

  // The second translation does not ask for the code again.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  ClickThrough(w->menuBar(), "Alignment", {"Translate/Untranslate"});
  EXPECT_EQ(w->PageControl1()->currentIndex(), 1);
  for (const auto& s : RecordingUI().Log()) EXPECT_NE(s.Kind, "custom") << s.Text;
  ClickThrough(w->menuBar(), "Alignment", {"Translate/Untranslate"});
  EXPECT_EQ(w->PageControl1()->currentIndex(), 0);
  EXPECT_EQ(Rows(*g), set.Rows);
  ClosePreferences();
}

// The grid's rows replaced by the set's, as coding DNA with nothing selected.
void SetCodingRows(TAlignGrid* g, const TSet& set) {
  // Lets several cases share one window. The type flags are set on the list before it is handed
  // over, so that the rows arrive as coding DNA, and the selection is collapsed so that
  // translating has no segment to ask about.
  g->Clear();
  TSequenceList list;
  for (std::size_t i = 0; i < set.Rows.size(); ++i) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = set.Names[i];
    s->SetSeqData(set.Rows[i]);
    list.Add(std::move(s));
  }
  list.IsDNA = true;
  list.IsProteinCoding = true;
  g->AssignSequences(list);
  g->SetIsCoding(true);
  g->CollapseSelection();
}

// Rows deleted from the translation leave the alignment; every other row keeps its own DNA and name.
TEST_F(AlignEditCommands, RowsDeletedFromTheTranslationGoAndTheOthersKeepTheirOwnDna) {
  LoadPreferences((Dir / "Settings.ini").string());
  // The five translations differ, MAEKL and MPGFK for the first two, and so does the DNA, so a row
  // paired with its neighbour's DNA would be noticed.
  const TSet set{
      {"a", "b", "c", "d", "e"},
      {"ATGGCTGAAAAACTG", "ATGCCCGGGTTTAAA", "ATGAAACCCGGGTTT", "ATGTTTTTTCCCGGG", "ATGGGGAAACCCTTT"}};
  TAlignEditMainForm* w = Open(set, true, true);
  ASSERT_NE(w, nullptr);
  w->activateWindow();
  // Rows are deleted and restored by key, and Qt matches a window's shortcuts only while that
  // window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  TAlignGrid* g = w->DnaGrid();
  TAlignGrid* p = w->ProteinGrid();
  QTabBar* tabs = w->PageControl1()->tabBar();
  auto names = [](const TAlignGrid* grid) {
    VS out;
    for (int32_t i = 0; i < grid->NoOfSeqs(); ++i) out.push_back(grid->SequenceAt(i)->SeqName);
    return out;
  };
  auto deleteRow = [&](int32_t row) {
    // Clicking the name cell selects the whole row, which Shift+Delete then removes from the
    // translation.
    QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, p->CellRect(0, row).center());
    w->UpdateActions(true);
    QTest::keyClick(p, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::processEvents();
  };
  struct TCase {
    const char* Name;
    std::vector<int32_t> Deleted;  // grid rows on the protein page, in the order deleted
    bool UndoLast;
    VS Left;
  };
  // Row numbers hold at the moment of the deletion. Taking 4 and then 1 removes d and a; the other
  // way round, row 4 would be e by then.
  const std::vector<TCase> cases = {
      {"second row", {2}, false, {"a", "c", "d", "e"}},
      {"first and fourth", {4, 1}, false, {"b", "c", "e"}},
      {"a delete undone", {3}, true, {"a", "b", "c", "d", "e"}},
      {"the last", {5}, false, {"a", "b", "c", "d"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetCodingRows(g, set);
    // The question about the code comes in the first case only, as its box is ticked there; an
    // answer queued in a later case would be left over.
    if (&c == &cases.front()) {
      RecordingUI().QueueAnswer(mrYes);  // the code is right, and not asked again
      RecordingUI().SetCustomCheckResult(true);
    }
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(w->PageControl1()->currentIndex(), 1);
    for (int32_t row : c.Deleted) deleteRow(row);
    ASSERT_EQ(p->NoOfSeqs(), 5 - static_cast<int32_t>(c.Deleted.size()));
    if (c.UndoLast) {
      // The undo is made on the protein page, before the switch back, so the row is there again
      // when the translation is matched with the DNA.
      QTest::keyClick(p, Qt::Key_Z, Qt::ControlModifier);
      QApplication::processEvents();
    }
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(w->PageControl1()->currentIndex(), 0);
    EXPECT_EQ(names(g), c.Left);
    VS own;
    // The expected DNA is looked up by name in the set the case began with, which checks that
    // names and rows still belong together.
    for (const std::string& n : c.Left)
      own.push_back(set.Rows[static_cast<std::size_t>(std::find(set.Names.begin(), set.Names.end(), n) -
                                                      set.Names.begin())]);
    EXPECT_EQ(Rows(*g), own);
  }
  ClosePreferences();
}

// ---- pop-up menus, sorting, column width ----

TEST_F(AlignEditCommands, RightClicksOpenTheMenuOfWhereTheyLand) {
  const TSet set{{"zeta", "alpha", "mu"}, {"ACGTACGTAC", "ACGTTCGTAC", "ACGAACGTAC"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  struct Case {
    const char* What;
    std::function<void()> Select;
    int32_t Col, Row;
    const char* Menu;
  };
  const int32_t s3 = g->SiteToCol(3);
  const std::vector<Case> cases = {
      {"a site", [g] { g->CollapseSelection(); }, s3, 2, "PopupMenu1"},
      {"a block", [g, s3] { g->SelectBlock(s3, 1, 2, s3 + 2); }, s3 + 1, 1, "PopupMenu2"},
      {"whole sites", [g, s3] { g->SelectColumn(s3); }, s3, 2, "PopupMenu3"},
      {"whole sequences",
       [g] {
         g->SelectRow(0);
         g->SelectSequences();
       },
       s3, 1, "PopupMenu4"},
      {"a name", [g] { g->CollapseSelection(); }, 0, 3, "PopupMenu5"},
      {"the header", [g] { g->CollapseSelection(); }, s3, 0, "PopupMenu6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The selection is made first, and where there is one the right click lands inside it, because
    // the menu depends on the selection as well as on the cell.
    c.Select();
    ClickCell(g, c.Col, c.Row, Qt::RightButton);
    ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup->objectName().toStdString(), c.Menu);
    // The name menu selects its row.
    if (std::string(c.Menu) == "PopupMenu5") EXPECT_TRUE(g->IsRowSelected(3));
    // An open popup would take the next case's click, so it is closed first.
    popup->close();
    QApplication::processEvents();
  }

  // A click on the name header sorts by name, a second one the other way.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 0).center());
  EXPECT_EQ(g->SequenceAt(0)->SeqName, "alpha");
  EXPECT_EQ(g->SequenceAt(2)->SeqName, "zeta");
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 0).center());
  EXPECT_EQ(g->SequenceAt(0)->SeqName, "zeta");

  // The name column's border dragged far to the left keeps at least 16 pixels.
  const QRect name = g->CellRect(0, 1);
  // The press has to hit the border, just inside the right edge of the name cell. The moves then
  // go in steps of 10 pixels while x is at least 2, and the release at x = 2 asks for a width far
  // below the limit.
  const QPoint border(name.right() - 1, name.center().y());
  QTest::mouseMove(g->viewport(), border);
  QTest::mousePress(g->viewport(), Qt::LeftButton, {}, border);
  for (int x = border.x() - 10; x >= 2; x -= 10) QTest::mouseMove(g->viewport(), QPoint(x, border.y()));
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(2, border.y()));
  EXPECT_GE(g->ColWidths(0), 16);
  EXPECT_LT(g->ColWidths(0), name.width());
}

// ---- web hand-offs ----

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> Urls;
 public slots:
  // QDesktopServices calls this slot by its name, given as a string, so renaming it would break
  // the hand-off without a compile error.
  void Open(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

TEST_F(AlignEditCommands, WebCommandsHandTheirAddressesOnEncoded) {
  TSet set{{"a", "b"}, {"ACGT-A", "ACGTTA"}};
  TAlignEditMainForm* w = Open(set, true);
  ASSERT_NE(w, nullptr);
  TAlignGrid* g = w->DnaGrid();
  g->SequenceAt(0)->SeqId = "ab&c d";
  g->SequenceAt(1)->SeqId = "XM_123.4";
  g->SequenceAt(0)->Accession = "AB12/../x";
  std::vector<std::string> opened;
  // The request is recorded and no window is made, so null is returned in its place.
  SetBrowserWindowOpener([&opened](const TBrowserWindowRequest& r) -> QWidget* {
    opened.push_back(r.Url);
    return nullptr;
  });
  UrlCatcher catcher;
  // Addresses meant for the desktop's browser go to the catcher, so the test starts no browser.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
  const std::string base = "https://www.ncbi.nlm.nih.gov";
  struct Case {
    std::function<void()> Select;
    QStringList Path;
    std::string Url;
  };
  // In the first query the & and the space are encoded as %26 and %20, while XM_123.4 goes
  // straight into the path. Sites 2 to 6 of ACGT-A are CGT-A, sent as CGTA without the gap, and
  // the accession AB12/../x loses its slashes.
  const std::vector<Case> cases = {
      {[g] { g->SelectRow(0); }, {"Query Genbank"}, base + "/nuccore/?term=ab%26c%20d"},
      {[g] { g->SelectRow(1); }, {"Query Genbank"}, base + "/nuccore/XM_123.4"},
      {[g] { g->SelectBlock(g->SiteToCol(2), 1, 1, g->SiteToCol(6)); },
       {"Do BLAST Search"},
       base + "/blast/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&QUERY=CGTA"},
      {[g] {
         g->SetRow(1);
         g->SelectRow(0);
       },
       {"Refer to Genbank"},
       base + "/nuccore/AB12..x"},
  };
  for (const Case& c : cases) {
    opened.clear();
    c.Select();
    w->UpdateActions(true);
    ClickThrough(w->menuBar(), "Web", c.Path);
    // ASSERT, because the next line reads opened[0], which must exist.
    ASSERT_EQ(opened.size(), 1u) << c.Url;
    EXPECT_EQ(opened[0], c.Url);
  }
  // The assistant's page is a setting: unset, nothing opens; a non-web address is not opened either.
  ClickThrough(w->menuBar(), "Help ", {"Ask Kest Assistant"});
  {
    // The setting lasts until the end of this block. The catcher takes file addresses as well
    // meanwhile, so an attempt to open this one would be recorded instead of passing unnoticed.
    test::TScopedSetting address("KestAssistant/Address", "file:///etc/passwd");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    ClickThrough(w->menuBar(), "Help ", {"Ask Kest Assistant"});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }
  // Covers both tries above, the one with the address unset and the one with the file address.
  EXPECT_TRUE(catcher.Urls.empty());
  test::TScopedSetting address("KestAssistant/Address", "https://assistant.example.org/chat");
  ClickThrough(w->menuBar(), "Help ", {"Ask Kest Assistant"});
  // The handlers hold for the whole process and point to a local object, so they are removed
  // before it goes out of scope.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(catcher.Urls.size(), 1u);
  EXPECT_EQ(catcher.Urls[0], "https://assistant.example.org/chat");
}

// Caption Expert fills the alignment template with the aligner's settings and shows it as a caption page.
TEST_F(AlignEditCommands, CaptionExpertShowsTheAlignersSettings) {
  TAlignEditMainForm* w = Open(TSet{{"a", "b"}, {"ACGT", "ACGA"}}, true);
  ASSERT_NE(w, nullptr);
  TClustalW& c = w->ClustalW()->Clustal();
  // From the defaults on, the settings checked below get known values, with one switch on and one
  // off so that both words are seen in the page.
  c.SetDefaults();
  c.DNAGapOpenPenalty = 12.5;
  c.ProteinMatrix = gonnet;
  c.DNAMatrix = clustalw;
  c.UseNegativeMatrix = true;
  c.EndGapSeparation = false;
  std::vector<TBrowserWindowRequest> shown;
  SetBrowserWindowOpener([&shown](const TBrowserWindowRequest& r) -> QWidget* {
    shown.push_back(r);
    return nullptr;
  });
  ClickThrough(w->menuBar(), "Help ", {"Caption Expert"});
  ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(Texts());
  EXPECT_EQ(shown[0].Mode, bmCaption);
  const std::string& html = shown[0].Html;
  for (const std::string& part : {FormatWindowCaption("Alignment Caption"), std::string("<td>12.5</td>"),
                                  std::string("<td>gonnet</td>"), std::string("<td>clustalw</td>"),
                                  std::string("Negative matrix</td><td></td><td>On</td>"),
                                  std::string("End gap separation</td><td></td><td>Off</td>")})
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  // The aligner's class name in the page would mean that a name in the template was not replaced
  // by its value.
  EXPECT_EQ(html.find("TClustalW"), std::string::npos) << html;
  QTextBrowser view;
  view.resize(700, 520);
  view.setHtml(QString::fromStdString(html));
  SaveScreenshot(&view, "align_edit_caption_expert");
}

TEST_F(AlignEditCommands, TheClustalDropDownOffersTheItemsOfTheData) {
  TAlignEditMainForm* w = Open(TSet{{"a", "b"}, {"ATGGCT", "ATGGCA"}}, true, true);
  ASSERT_NE(w, nullptr);
  auto* button = w->findChild<QToolButton*>(QStringLiteral("ClustalBtn"));
  ASSERT_NE(button, nullptr);
  // The timer is set before the click, because the click does not return while the menu is open;
  // the checks run from the menu's own event loop.
  QTimer::singleShot(50, [w] {
    QMenu* m = w->ClustalOptionsPopup();
    std::vector<std::pair<std::string, bool>> items;
    for (QAction* a : m->actions()) items.push_back({a->text().toStdString(), a->isEnabled()});
    // Coding DNA can be aligned as DNA or by codons, so the protein item is off. The & marks the
    // shortcut letter and is part of the text.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                         {"Align &DNA", true}, {"Align &Codons", true}, {"Align &Protein", false}}));
    SaveScreenshot(w->window(), "align_edit_window_with_menu");
    QPixmap shot = m->grab();
    if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"))
      shot.save(QString::fromLocal8Bit(dir) + "/align_edit_clustal_menu.png");
    // Closing the menu is what lets the click return and the test end.
    m->close();
  });
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace
}  // namespace kest::test

#include "AlignEditAlignTest.moc"
