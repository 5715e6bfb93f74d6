// The distance command from the main window's menu on a real FASTA file: options, data subset, the thread
// behind the progress window and the results matrix window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignGrid.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandThreads.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/ExcelWrite.h"
#include "core/GeneticCodeTables.h"
#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/SpecialFunctions.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/DistTestSupport.h"
#include "distance/NucDist.h"
#include "distance/SeqDistBase.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/DistResultWindow.h"
#include "results/ui/OutputMatrixDlg.h"
#include "shell/ActiveData.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/ScriptedAnalysisOptions.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace distance_command_test {

namespace fs = std::filesystem;
using test::RecordingUI;

using test::TScriptedOptions;

// Questions go to the recording services' queued answers.
class TAnsweringUI : public test::TScriptedQtUI {
 public:
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

// Keeps the order of the log and leaves out the "custom" and "wait" entries, so a test can compare
// the rest with the exact messages it expects.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Null means that no matrix window is visible. The tests wait on this to change, and also use it
// to show that a stopped or refused run opened nothing.
TDisplayMatrixDlg* ResultWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TDisplayMatrixDlg*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// ape's K80 distances with pairwise deletion on the fixture (tests/data/distance/make_fixture.R).
std::map<std::pair<int, int>, double> ApeK80() {
  // Keyed by the pair (i, j), counted from 0, with no entry for a pair that has no value.
  std::map<std::pair<int, int>, double> d;
  std::ifstream in(test::DataPath("distance/dist_dna.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string model, gamma, deletion, value;
    int i = 0, j = 0;
    // A row that does not parse is passed over. The value is read as text because it may be "NA",
    // which would make the numeric extraction fail.
    if (!(row >> model >> gamma >> deletion >> i >> j >> value)) continue;
    if (model == "K80" && gamma == "none" && deletion == "pairwise" && value != "NA")
      d[{i, j}] = std::stod(value);
  }
  return d;
}

// Runs the command in the real main window, with scripted options in place of the shared source
// and recorded answers in place of questions. SetUp replaces program-wide hooks, and TearDown has
// to undo them before the members they point to are destroyed.
class DistanceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    // Analyses run in the analyse mode; the window starts in the prototyper.
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_dist_command_settings.json").string());
    // Keeps the source that was shared before, for TearDown to put back.
    FPrevious = SetSharedAnalysisOptions(&Options);
    // Stands in for opening an exported file in another program: the path is noted in Opened, and
    // true reports success. ExportedCsv finds its file this way.
    SetOpenFileWithDefaultAppHook([this](const std::string& f, std::string&) {
      Opened.push_back(f);
      return true;
    });
  }
  void TearDown() override {
    SetSharedAnalysisOptions(FPrevious);
    // The hook captured this fixture, so it must be gone before the fixture is.
    SetOpenFileWithDefaultAppHook(nullptr);
    ActiveData().CloseActiveData();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    // Carries out the deletions that closing the windows has posted, so none of them is found by
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordingUI().Clear();
  }
  // Loads the file as non-coding nucleotide data. The two answers are used up in the order queued,
  // so they must match the order of the questions. A failed assertion leaves this helper, and the
  // calling test runs on.
  void Open(const std::string& path) {
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(path, false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
  }
  fs::path WriteFasta(const std::string& name, const std::string& text) {
    const fs::path p = fs::temp_directory_path() / name;
    // The unnamed stream is destroyed at the end of the statement, so the file is complete before
    // its path is returned. An older file of that name is overwritten.
    std::ofstream(p) << text;
    return p;
  }
  // The matrix as the window's CSV export writes it, distances only at the highest precision.
  std::vector<std::vector<std::string>> ExportedCsv(TDisplayMatrixDlg& w) {
    // Prepared before the export button is clicked, since that click brings up the dialog. The
    // handler picks distances where that choice is enabled and the greatest precision, which the
    // 1e-9 comparisons depend on.
    test::WhenModal<TOutputMatrixDlg>([](TOutputMatrixDlg* dlg) {
      if (dlg->DistancesBtn->isEnabled()) test::ClickMark(dlg->DistancesBtn);
      dlg->PrecisionSE->setValue(dlg->PrecisionSE->maximum());
      QTest::mouseClick(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // The count before the export tells afterwards whether a new file was opened, so a path left
    // by an earlier export is not read again.
    const std::size_t before = Opened.size();
    // Answers the question for the file name with a path in a folder made for the test.
    RecordingUI().QueueSaveFile((test::MakeTempDir("csv") / "matrix.csv").string());
    QTest::mouseClick(w.ToolBar->widgetForAction(w.ExportToCsvAction), Qt::LeftButton);
    std::vector<std::vector<std::string>> rows;
    // An empty result means the export did not come through. Callers check the number of rows
    // before they index.
    if (Opened.size() != before + 1) return rows;
    std::ifstream in(Opened.back());
    for (std::string l; std::getline(in, l);) {
      std::vector<std::string> cells;
      std::stringstream row(l);
      // Splits at every comma without regard to quotes, and a trailing empty cell is dropped:
      // "a,b," gives two cells. Row 0 and column 0 hold the names, so the pair (i, j) is found at
      // rows[i + 1][j + 1].
      for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
      rows.push_back(cells);
    }
    return rows;
  }
  // Starts the command without the menu and hands back its answer, which says whether it went as
  // far as taking the options. The request ends with this call, while the results are still waited
  // for by the caller.
  bool Run(TDistTreeDlgOption op) {
    TProcessPack request;
    return ProcessDistanceCommand(op, request);
  }

  // Comes before Form so that it is constructed first and destroyed last.
  TAnsweringUI UI;
  TKestForm Form{QStringList{"kest"}};
  TScriptedOptions Options;
  // Paths handed to the default-application hook, oldest first.
  std::vector<std::string> Opened;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

// Checks the two triangles against different sources: the distances against ape through the CSV
// export, and the standard errors against a second run of the engine.
TEST_F(DistanceCommand, PairwiseK2PFromTheMenuOpensTheMatrixWindowWithApesValues) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Variance Estimation Method", "Bootstrap method"},
                     {"Bootstrap Replicates", "100"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  Form.Action("PairwiseDistanceAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
      << ::testing::PrintToString(Texts());
  TDisplayMatrixDlg* w = ResultWindow();
  EXPECT_EQ(w->windowTitle().toStdString(),
            VersionCaptionPrefix() + ": Pairwise Distances (fixture_alignment.fasta)");
  test::Screenshot(*w, "distance_command_result.png");

  const auto rows = ExportedCsv(*w);
  ASSERT_FALSE(rows.empty());
  const auto ape = ApeK80();
  // Twelve sequences give at most 66 pairs. The lower limit keeps a short or unread reference file
  // from making the loop below pass with little compared.
  ASSERT_GT(ape.size(), 50u);
  int compared = 0;
  for (const auto& [ij, d] : ape) {
    const auto [i, j] = ij;
    // Both bounds are asserted before the cell is read, so a short export ends the test with a
    // message instead of an invalid access.
    ASSERT_LT(static_cast<std::size_t>(i + 1), rows.size());
    ASSERT_LT(static_cast<std::size_t>(j + 1), rows[i + 1].size());
    // The pair (3, 1), for example, is read from rows[4][2].
    EXPECT_NEAR(std::stod(rows[i + 1][j + 1]), d, 1e-9) << i << " " << j;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(ape.size()));

  // Standard errors: square roots of the engine's bootstrap variances for the same pack and seed.
  const TDistPack pack = Options.DistPack();
  // The engine run below is comparable to the window's only with the replicate count that was
  // scripted, so the pack is checked first.
  ASSERT_EQ(pack.BootReps, 100);
  // Declared before the engine, which is given the addresses of the pack and of this list, so both
  // outlive it.
  TDistSeqList seqs;
  for (const auto& r : test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string()))
    seqs.push_back(EncodeNucleotides(r.Text));
  const int n = static_cast<int>(seqs.size());
  TDistMatrixGuard d(n, false), v(n, false);
  TNucDist engine;
  engine.SetDistPack(&pack);
  engine.SetSequences(&seqs, static_cast<int>(seqs[0].size()));
  // The comparison goes pair by pair, and the loop below passes over a pair that has no usable
  // variance.
  engine.FailOnIncalculable = false;
  // The engine writes into matrices owned by the two guards, which therefore have to live until
  // the comparison is over.
  engine.D = d.Get();
  engine.V = v.Get();
  ASSERT_TRUE(engine.ComputeDistances());
  const TD_DisplayMatrix& shown = *w->Matrix();
  int withSE = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      // The invalid marker is no variance, and a negative one has no real square root, so neither
      // can be compared.
      if (!IsValidDistValue(v.Get()[i][j]) || v.Get()[i][j] < 0) continue;
      bool invalid = false, isSE = false;
      // The swapped indices, counted from 1, address the upper triangle, where this window keeps
      // the standard errors. The pair (3, 1) is read as GetValue(2, 4).
      const double se = shown.GetValue(j + 1, i + 1, invalid, isSE);
      ASSERT_TRUE(isSE);
      // Both numbers come from the same calculation with the same pack, so the tolerance can be
      // much tighter than the one against ape's printed values.
      EXPECT_NEAR(se, std::sqrt(v.Get()[i][j]), 1e-12) << i << " " << j;
      ++withSE;
    }
  // More than twelve pairs must have been compared, so the loop cannot pass by skipping nearly
  // everything.
  EXPECT_GT(withSE, n);

  // The caption reads the analysis the window kept after the hand-over ended.
  QTest::mouseClick(w->ToolBar->widgetForAction(w->ShowCaptionAction), Qt::LeftButton);
  // The caption window is found by its object name among the visible top-level windows, and its
  // text is read from the browser inside it.
  QTextBrowser* caption = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "CaptionWindow" && top->isVisible()) caption = top->findChild<QTextBrowser*>();
  ASSERT_NE(caption, nullptr);
  const QString text = caption->toPlainText();
  EXPECT_TRUE(text.contains("Kimura 2-parameter")) << text.toStdString();
  // The count of 12 in the sentence is the number of sequences in the fixture.
  EXPECT_TRUE(text.contains("The analytical procedure encompassed 12 nucleotide sequences"))
      << text.toStdString();
}

// yn00's Li-Wu-Luo distances at zerofold and fourfold degenerate sites of the mitochondrial example under
// the vertebrate mitochondrial code (tests/data/codes/make_mtcdna_yn00.py), by pair (i > j).
std::map<std::pair<int, int>, std::pair<double, double>> Yn00MitochondrialLwl() {
  std::map<std::pair<int, int>, std::pair<double, double>> d;
  std::ifstream in(test::DataPath("codes/mtcdna_yn00_icode1.txt"));
  for (std::string line; std::getline(in, line);) {
    // Blank lines and lines starting with # carry no pair.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int i = 0, j = 0;
    double zero = 0, four = 0;
    row >> i >> j >> zero >> four;
    // The zerofold value comes first and the fourfold one second, the order PairsAsYn00 relies on.
    d[{i, j}] = {zero, four};
  }
  return d;
}

// Adds to the fixture a full menu run with the Li-Wu-Luo method, and a count of the pairs that
// agree with yn00. The tests judge by that count which genetic code was in use.
class DistanceCommandCodes : public DistanceCommand {
 protected:
  // The Li-Wu-Luo distances of every pair at the degenerate sites named, from the menu's matrix window.
  std::vector<std::vector<std::string>> LwlMatrix(const char* sites, const char* code = nullptr) {
    // Replaces the whole script on each call, so a code chosen by an earlier call does not carry
    // over.
    Options.Choices = {{"Substitutions Type", "Syn-Nonsynonymous"},
                       {"Model/Method", "Li-Wu-Luo method (Kimura 2-para)"},
                       {"Substitutions to Include", sites},
                       {"Variance Estimation Method", "None"}};
    // Without a code the script leaves that option alone, and the run shows the code on which the
    // options opened.
    if (code) Options.Choices.emplace_back("Genetic Code Table", code);
    Form.Action("PairwiseDistanceAction")->trigger();
    if (!test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000)) {
      // The fatal assertions of GoogleTest need a void function, so the failure is noted and an
      // empty matrix returned.
      ADD_FAILURE() << ::testing::PrintToString(Texts());
      return {};
    }
    TDisplayMatrixDlg* w = ResultWindow();
    auto rows = ExportedCsv(*w);
    // The window has to go before the next call, whose search would otherwise find this one at
    // once and export its old values.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rows;
  }
  // How many pairs are within yn00's printed precision of its values (zerofold or fourfold).
  static int PairsAsYn00(const std::vector<std::vector<std::string>>& rows, bool fourfold) {
    int same = 0;
    for (const auto& [ij, peer] : Yn00MitochondrialLwl()) {
      const auto [i, j] = ij;
      // A pair without a cell counts as not matching, so an empty export gives 0 and no invalid
      // access.
      if (static_cast<std::size_t>(i + 1) >= rows.size() ||
          static_cast<std::size_t>(j + 1) >= rows[i + 1].size())
        continue;
      const double expected = fourfold ? peer.second : peer.first;
      // A difference of 0.00005 counts as equal and one of 0.0002 does not.
      if (std::fabs(std::stod(rows[i + 1][j + 1]) - expected) <= 1.1e-4) ++same;
    }
    return same;
  }
};

// Runs the example first under the code it names and then under another. The second part shows
// that the comparison can tell the codes apart.
TEST_F(DistanceCommandCodes, TheMitochondrialExampleIsAnalysedUnderItsOwnCode) {
  // The example names its code "Vertebrate_Mitochondrial": it opens under that code without a word.
  ASSERT_TRUE(DoOpenDataFile(GetPrivateFile("Private/Examples/mtCDNA.kst", true), false));
  // An empty list means that opening asked no question and gave no message.
  EXPECT_EQ(Texts(), std::vector<std::string>{});
  EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  const std::size_t pairs = Yn00MitochondrialLwl().size();
  // Twelve sequences make 12 * 11 / 2 = 66 pairs, so the full matches below cover every pair.
  ASSERT_EQ(pairs, 66u);
  // The options open on the data's code, so their OK keeps it; the distances equal yn00's under that code.
  EXPECT_EQ(PairsAsYn00(LwlMatrix("At 0-fold degenerate sites only"), false), 66);
  EXPECT_EQ(PairsAsYn00(LwlMatrix("At 4-fold degenerate sites only"), true), 66);
  // Accepting the options twice must have left the code of the data as it was.
  EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");

  // Another code chosen in the options is the code the analysis runs under, and stays the data's code.
  const auto standard = LwlMatrix("At 4-fold degenerate sites only", "Standard");
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");
  // The name and the table itself are separate, so both are checked after the change.
  EXPECT_EQ(D_InputSeqData()->CodeTable, StandardCodeTable());
  // Fewer than half of the 66 pairs may still agree with yn00, whose values belong to the
  // mitochondrial code.
  EXPECT_LT(PairsAsYn00(standard, true), 33);
}

// Follows a code chosen in the alignment editor through the hand-over to the analysis data and on
// into the distances.
TEST_F(DistanceCommandCodes, TheAlignmentEditorsCodeReachesTheAnalysis) {
  // Done before OpenAlignmentFile, which is expected to return the editor window.
  RegisterAlignEditMainForm();
  // The example's sequences without their code: the code comes from the editor.
  std::ifstream example(GetPrivateFile("Private/Examples/mtCDNA.kst", true));
  std::stringstream text;
  text << example.rdbuf();
  std::string content = text.str();
  const std::string named = " CodeTable=Vertebrate_Mitochondrial";
  // Checked first because erasing at npos would throw, and because the test proves nothing if the
  // file still names its code.
  ASSERT_NE(content.find(named), std::string::npos);
  content.erase(content.find(named), named.size());
  const fs::path file = test::MakeTempDir("editor_code") / "primates.kst";
  // Closed at the end of the statement, so the editor reads a complete file.
  std::ofstream(file) << content;
  RecordingUI().QueueAnswer(mrYes);  // protein-coding
  TAlignEditMainForm* editor = OpenAlignmentFile(file.string());
  ASSERT_NE(editor, nullptr);
  editor->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));

  // The handler waits for the dialog that the action below opens. It asks for an exact name, since
  // a partial match could pick another table.
  test::WhenModal<TSelectGeneticCodeDlg>([](TSelectGeneticCodeDlg* dlg) {
    const auto found = dlg->NamesLBx->findItems("Vertebrate Mitochondrial", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dlg->NamesLBx->setCurrentItem(found[0]);
    // The entry is made current and also checked, so the choice holds for either state of the
    // list.
    found[0]->setCheckState(Qt::Checked);
    QTest::mouseClick(dlg->OkBtn, Qt::LeftButton);
  });
  editor->Action("ActionGeneticCode")->trigger();
  // The choice must have reached the grid before the hand-over is tried, so that a failure further
  // on can be placed.
  EXPECT_EQ(editor->DnaGrid()->CodeTableName, "Vertebrate Mitochondrial");

  // Drops what was logged while the file opened, so the later comparison sees the hand-over alone.
  // The new answer is queued after this for that reason.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);  // protein-coding
  test::ClickThrough(editor->menuBar(), "Data", {"Phylogenetic Analysis"});
  ASSERT_TRUE(test::ProcessEventsUntil(
      [] {
        // Runs the calls queued with the recording services on each round of the wait, so that a
        // hand-over posted there can go on.
        RecordingUI().ProcessQueuedCalls();
        return ActiveData().HasActiveSequenceData();
      },
      10000))
      << ::testing::PrintToString(Texts());
  // The hand-over asks this one question and says nothing about the code.
  EXPECT_EQ(Texts(), std::vector<std::string>{"Protein-coding nucleotide sequence data?"});
  EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  EXPECT_EQ(D_InputSeqData()->CodeTable, CodeTableAt(1));
  EXPECT_EQ(PairsAsYn00(LwlMatrix("At 4-fold degenerate sites only"), true), 66);
  // Marks the alignment as unchanged before the editor is closed, so the close does not start from
  // edited data.
  editor->DnaGrid()->Modified = false;
  editor->close();
  // Deletes the closed editor now and not in the middle of a later test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Exercises the caption window from one result: its text, then each of its tool bar commands, with
// the clipboard, files, the printer and the help opener caught on the way.
TEST_F(DistanceCommand, TheCaptionWindowNamesTheGammaAndCopiesSavesPrintsAndHelps) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Rates among Sites", "Gamma Distributed (G)"},
                     {"Gamma Parameter", "0.50"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  Form.Action("PairwiseDistanceAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
      << ::testing::PrintToString(Texts());
  TDisplayMatrixDlg* matrix = ResultWindow();
  QTest::mouseClick(matrix->ToolBar->widgetForAction(matrix->ShowCaptionAction), Qt::LeftButton);
  TCaptionWindow* w = nullptr;
  // The last visible caption window is taken. The result must not be null before any of its
  // actions is used.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* c = dynamic_cast<TCaptionWindow*>(top); c && c->isVisible()) w = c;
  ASSERT_NE(w, nullptr);
  w->resize(1000, 420);
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const QString text = w->Viewer()->toPlainText();
  // One phrase each for the method with its reference number, the gamma shape, the gap treatment
  // and the entry in the reference list.
  for (const char* said : {"Kimura 2-parameter method [1]", "gamma distribution (shape parameter = 0.50)",
                           "The pairwise deletion option", "1. Kimura M. (1980)"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(said))) << said << "\n" << text.toStdString();
  test::Screenshot(*w, "caption_window.png");
  auto* bar = w->findChild<QToolBar*>("CaptionToolBar");
  ASSERT_NE(bar, nullptr);
  // Goes through the buttons of the tool bar, so an action that was never added to it makes the
  // click fail.
  const auto click = [bar](QAction* a) { QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton); };

  // Emptied first, so the text found afterwards can only have come from the copy command.
  QApplication::clipboard()->clear();
  click(w->CopyAction);
  EXPECT_TRUE(QApplication::clipboard()->text().contains("shape parameter = 0.50"));
  // The copy must offer formatted text beside the plain text.
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

  const fs::path dir = test::MakeTempDir("caption_window");
  // The extension of the chosen name decides the format: both files must hold the caption, but
  // just the .htm one may contain "<html".
  for (const char* name : {"caption.htm", "caption.txt"}) {
    SCOPED_TRACE(name);
    RecordingUI().QueueSaveFile((dir / name).string());
    click(w->SaveAction);
    const std::string saved = test::ReadFileBytes(dir / name);
    EXPECT_NE(saved.find("Kimura 2-parameter method [1]"), std::string::npos);
    EXPECT_EQ(saved.find("<html") != std::string::npos, std::string(name) == "caption.htm");
  }

  // Printing goes to a PDF file, so the result can be read back and no printer is needed.
  w->Printer().setOutputFormat(QPrinter::PdfFormat);
  w->Printer().setOutputFileName(QString::fromStdString((dir / "caption.pdf").string()));
  // Set before the click on Print, which opens the dialog that this accepts.
  test::WhenModal<QPrintDialog>([](QPrintDialog* d) { d->accept(); });
  click(w->PrintAction);
  ASSERT_TRUE(fs::exists(dir / "caption.pdf"));
  // A backward search limited to position 0 matches at the start or not at all, so 0 means that
  // the file begins with the PDF signature.
  EXPECT_EQ(test::ReadFileBytes(dir / "caption.pdf").rfind("%PDF", 0), 0u);

  std::vector<std::string> help;
  // The opener writes to a local vector. The former one is put back before the assertions that
  // could leave the test early.
  const THelpBrowserOpener previous = SetHelpBrowserOpener([&](const std::string& p) { help.push_back(p); });
  QApplication::setActiveWindow(w);
  QTest::keyClick(w->Viewer(), Qt::Key_F1);
  click(w->HelpAction);
  SetHelpBrowserOpener(previous);
  // One page from F1 and one from the help button.
  ASSERT_EQ(help.size(), 2u);
  for (const std::string& page : help)
    EXPECT_NE(page.find("Distance_Matrix_Explorer.htm"), std::string::npos);
  w->close();
}

TEST_F(DistanceCommand, StopOnTheProgressWindowEndsTheRunWithoutAWindow) {
  // Long enough that Stop comes during the bootstrap: 40 random sequences of 3,000 sites (fixed seed).
  std::mt19937 random(44);
  std::string fasta;
  for (int t = 0; t < 40; ++t) {
    // Each sequence is written as a name line and one line of 3000 letters.
    fasta += ">T" + std::to_string(t) + "\n";
    for (int k = 0; k < 3000; ++k) fasta += "ACGT"[random() % 4];
    fasta += "\n";
  }
  Open(WriteFasta("kest_dist_stop.fas", fasta).string());
  // Removes the questions asked on opening, so the wait below searches the messages of the run
  // itself.
  RecordingUI().Clear();
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Variance Estimation Method", "Bootstrap method"},
                     {"Bootstrap Replicates", "1000"}};
  Form.Action("PairwiseDistanceAction")->trigger();
  // Set by the wait as soon as a visible progress window turns up, and used for the click on Stop.
  TRuntimeProgressDlg* progress = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) progress = p;
    return progress != nullptr;
  }));
  // Queued before the click, because stopping asks for confirmation and takes the next answer.
  RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil(
      [] {
        // Takes a new copy of the log on each round and looks for the message of the aborted run
        // anywhere in it.
        const auto t = Texts();
        return std::find(t.begin(), t.end(), "Distance calculation was aborted") != t.end();
      },
      20000))
      << ::testing::PrintToString(Texts());
  // A window of the aborted run would come before its thread is freed.
  ASSERT_TRUE(QTest::qWaitFor([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  // Means something only after the wait above: with no thread left to be freed, no late window can
  // follow.
  EXPECT_EQ(ResultWindow(), nullptr);
}

// Compares the means within groups and the overall mean with ape's, and checks that each row bears
// the name of its group.
TEST_F(DistanceCommand, GroupMeansShowApesValuesInRowsNamedAfterTheGroups) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  const auto records = test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string());
  // Refers to the loaded data itself, so the names set below are those the command sees.
  TAllOtuInfo& taxa = *D_InputSeqData()->OtuInfos;
  // The groups are assigned by position, so both lists must have the same length before either is
  // indexed.
  ASSERT_EQ(taxa.Count(), static_cast<int32_t>(records.size()));
  for (int32_t i = 0; i < taxa.Count(); ++i) taxa[i]->SetGpName(records[static_cast<std::size_t>(i)].Group);
  std::map<std::string, std::map<int, double>> ape;
  std::ifstream in(test::DataPath("distance/group_means.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string kind;
    int a = 0, b = 0;
    double v = 0;
    // Stored by kind and by the first index of the row: a group counted from 0, or -1 for the
    // overall mean. The second index is read just to reach the value.
    if (row >> kind >> a >> b >> v) ape[kind][a] = v;
  }
  struct TCase {
    TDistTreeDlgOption Op;
    const char* Kind;
    const char* Caption;
    std::vector<std::string> Rows;
  };
  // The rows of each case also give the expected size of the matrix: three groups in the first and
  // one line in the second.
  const std::vector<TCase> cases = {
      {dtdoWithinGroupMean, "within", ": Within Group Mean Distance", {"G1", "G2", "G3"}},
      {dtdoOverallMean, "overall", ": Overall mean distance", {"Overall"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                       {"Variance Estimation Method", "None"},
                       {"Gaps/Missing Data", "Pairwise deletion"}};
    EXPECT_TRUE(Run(c.Op));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
        << ::testing::PrintToString(Texts());
    TDisplayMatrixDlg* w = ResultWindow();
    EXPECT_EQ(w->windowTitle().toStdString(),
              VersionCaptionPrefix() + c.Caption + " (fixture_alignment.fasta)");
    const TD_DisplayMatrix& m = *w->Matrix();
    ASSERT_EQ(m.NoOfRows, static_cast<int32_t>(c.Rows.size()));
    for (int r = 0; r < m.NoOfRows; ++r) {
      EXPECT_EQ(m.GetRowName(r), c.Rows[static_cast<std::size_t>(r)]);
      bool invalid = false, isSE = false;
      // A single row takes the key -1 and otherwise row r takes group r. The matrix counts from 1,
      // so group 0 is read at GetValue(1, 1).
      EXPECT_NEAR(m.GetValue(r + 1, 1, invalid, isSE), ape[c.Kind][c.Rows.size() == 1 ? -1 : r], 1e-9);
    }
    // Closed and deleted here, so the next case does not find this window in place of its own.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Reads the status lines of the progress window at the moment of the hand-over, and checks that
// they explain the columns the result has and no others.
TEST_F(DistanceCommand, TheProgressWindowListsWhatTheResultColumnsMean) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  // The status list as the hand-over leaves it, read before the thread frees its progress window.
  std::vector<std::string> status;
  // Setting null gives back the finalizer in use, which the wrapper below calls and the last line
  // of the test installs again.
  TDistCommandFinalizer show = SetDistCommandFinalizer(nullptr);
  SetDistCommandFinalizer([&](TDistCommandThread& t, std::string& messages) {
    // The original finalizer runs first, because it adds the lines this test is about. Its answer
    // is passed on unchanged.
    const bool shown = show(t, messages);
    // A run may have no progress window, in which case the list stays as it was.
    if (t.Progress) status = t.Progress->RunStatus().ToVector();
    return shown;
  });
  // Legend lists lines that must appear in the status and Absent lines that must not.
  struct TCase {
    const char* Name;
    TDistTreeDlgOption Op;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::vector<std::string> Legend;
    std::vector<std::string> Absent;
  };
  const TCase cases[] = {
      {"no variance",
       dtdoPairwiseDist,
       {{"Model/Method", "Kimura 2-parameter model"}, {"Variance Estimation Method", "None"}},
       {"d=Estimate"},
       {"S.E=Standard error"}},
      {"analytical variance",
       dtdoPairwiseDist,
       {{"Model/Method", "Kimura 2-parameter model"}, {"Variance Estimation Method", "Analytical method"}},
       {"d=Estimate", "S.E=Standard error"},
       {}},
      {"disparity index test",
       dtdoDisparityIndexTest,
       {{"No. of Monte Carlo Replications", "100"}},
       {"Prob (black)=Probability computed (must be <0.05 for hypothesis rejection at 5% level [yellow "
        "background])",
        "Stat (blue)=Disparity Index."},
       {"ID=Estimate"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Lines of the case before would otherwise satisfy the checks of this one.
    status.clear();
    Options.Choices = c.Choices;
    // Common to all the cases, so it is added to the copy and kept out of the table.
    Options.Choices.push_back({"Gaps/Missing Data", "Pairwise deletion"});
    TProcessPack request;
    // The disparity index test belongs to the composition command, and the other cases go through
    // the distance command.
    ASSERT_TRUE(c.Op == dtdoDisparityIndexTest ? ProcessCompositionCommand(c.Op, request) : Run(c.Op));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
        << ::testing::PrintToString(Texts());
    // Whole lines are compared, so a line with other wording does not count.
    for (const auto& line : c.Legend)
      EXPECT_NE(std::find(status.begin(), status.end(), line), status.end()) << line;
    for (const auto& line : c.Absent)
      EXPECT_EQ(std::find(status.begin(), status.end(), line), status.end()) << line;
    EXPECT_NE(std::find(status.begin(), status.end(), "Status=Preparing display of results"), status.end());
    ResultWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The wrapper refers to local variables of this test, so it must not stay installed after them.
  SetDistCommandFinalizer(show);
}

// Compares the disparity index window with the engine, then the test window, where the upper
// triangle holds the index and the lower one a probability.
TEST_F(DistanceCommand, CompositionResultsShowTheirOwnColumnsAndCaption) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  TDistSeqList seqs;
  for (const auto& r : test::ReadFasta(test::DataPath("distance/fixture_alignment.fasta").string()))
    seqs.push_back(EncodeNucleotides(r.Text));
  const int n = static_cast<int>(seqs.size());
  // The disparity index of every pair as the engine gives it alone for the pack of the first run.
  TDistMatrixGuard index(n, false);
  struct TCase {
    TDistTreeDlgOption Op;
    const char* Caption;
    const char* ValueCaption;
    bool Second;
  };
  // The order matters: the first case fills the index matrix, and the second compares its
  // statistics with it.
  const TCase cases[] = {{dtdoDisparityIndex, ": Disparity Index", "ID", false},
                         {dtdoDisparityIndexTest, ": Disparity Index Test", "Prob", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    Options.Choices = {{"Gaps/Missing Data", "Pairwise deletion"}};
    if (c.Second) Options.Choices.push_back({"No. of Monte Carlo Replications", "100"});
    // The request outlives the result window, whose analysis must not take it along.
    TProcessPack request;
    EXPECT_TRUE(ProcessCompositionCommand(c.Op, request));
    // After the command returns, the request must carry no callback from the analysis, since the
    // two have different lifetimes here.
    EXPECT_FALSE(static_cast<bool>(request.OnFreed));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
        << ::testing::PrintToString(Texts());
    TDisplayMatrixDlg* w = ResultWindow();
    EXPECT_EQ(w->windowTitle().toStdString(),
              VersionCaptionPrefix() + c.Caption + " (fixture_alignment.fasta)");
    test::Screenshot(*w, c.Second ? "disparity_test_result.png" : "disparity_index_result.png");
    if (!c.Second) {
      // Reads the pack the window was made with, so the engine gives the same index. It is passed
      // by address and lives as long as the engine in this block.
      const TDistPack pack = Options.DistPack();
      TNucDist engine;
      engine.SetDistPack(&pack);
      engine.SetSequences(&seqs, static_cast<int>(seqs[0].size()));
      // The matrix belongs to the test and not to this engine, so its values are still there for
      // the second case.
      engine.D = index.Get();
      ASSERT_TRUE(engine.ComputeDistances());
    }
    const TD_DisplayMatrix& m = *w->Matrix();
    EXPECT_EQ(m.ValueCaption, c.ValueCaption);
    EXPECT_FALSE(m.AllowNegative);
    int positive = 0;
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        bool invalid = false, isSE = false;
        // The lower triangle holds the index in the first case and the probability in the second.
        const double value = m.GetValue(i + 1, j + 1, invalid, isSE);
        const double id = index.Get()[i][j];
        // The first case has no second value to look at, so the rest of the loop is for the test
        // alone.
        if (!c.Second) {
          EXPECT_NEAR(value, id, 1e-12) << i << " " << j;
          continue;
        }
        // A probability has to lie between 0 and 1. Its exact value comes from random replicates
        // and is not compared.
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
        // The statistic beside each probability is the pair's disparity index, not its square root.
        const double stat = m.GetValue(j + 1, i + 1, invalid, isSE);
        // The flag shows that the statistic was read from the triangle that holds standard errors
        // in other results.
        ASSERT_TRUE(isSE);
        // Pairs with an index of 0 are not compared. The counter shows afterwards that some
        // positive ones were.
        if (id > 0) {
          EXPECT_NEAR(stat, id, 1e-12) << i << " " << j;
          ++positive;
        }
      }
    if (c.Second) {
      // The caption of the second triangle must name the index, since no standard error is shown
      // there.
      EXPECT_EQ(m.StdErrCaption, "ID");
      EXPECT_GT(positive, 0);
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// An independent count of S / n and (S - nd) / n per pair (tests/data/distance/make_composition_counts.py).
std::map<std::pair<int, int>, std::pair<double, double>> CompositionCounts() {
  // Keyed by the pair counted from 0. With S = 6, nd = 4 and n = 10 the two values would be 0.6
  // and 0.2.
  std::map<std::pair<int, int>, std::pair<double, double>> counts;
  std::ifstream in(test::DataPath("distance/composition_counts.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    int i = 0, j = 0;
    double comp = 0, disp = 0;
    // A line that does not give all four numbers adds no pair, which the check on the count of 66
    // would reveal.
    if (row >> i >> j >> comp >> disp) counts[{i, j}] = {comp, disp};
  }
  return counts;
}

// Runs both commands from their menu actions and compares the exported cells with counts that do
// not come from the engine.
TEST_F(DistanceCommand, CompositionAndDisparityFromTheMenuEqualAnIndependentCount) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  const auto counts = CompositionCounts();
  // All pairs of twelve sequences, so a reference file cut short is noticed before it is used.
  ASSERT_EQ(counts.size(), 66u);
  struct TCase {
    const char* Action;
    const char* Caption;
    bool Disparity;
  };
  for (const TCase& c : {TCase{"CompositionDistanceAction", "Composition Distance", false},
                         TCase{"PatternDisparityAction", "Disparity Index", true}}) {
    SCOPED_TRACE(c.Action);
    Options.Choices = {{"Gaps/Missing Data", "Pairwise deletion"}};
    Form.Action(c.Action)->trigger();
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ResultWindow() != nullptr; }, 20000))
        << ::testing::PrintToString(Texts());
    TDisplayMatrixDlg* w = ResultWindow();
    EXPECT_EQ(w->windowTitle().toStdString(),
              VersionCaptionPrefix() + ": " + c.Caption + " (fixture_alignment.fasta)");
    const auto rows = ExportedCsv(*w);
    // One header row and twelve sequences make 13 rows, which lets rows[i + 1] be read for each i
    // up to 11.
    ASSERT_GT(rows.size(), 12u);
    for (const auto& [ij, values] : counts) {
      const auto [i, j] = ij;
      ASSERT_LT(static_cast<std::size_t>(j + 1), rows[i + 1].size()) << i << " " << j;
      // The same reference pair serves both runs: the second value for the disparity index and the
      // first for the composition distance.
      EXPECT_NEAR(std::stod(rows[i + 1][j + 1]), c.Disparity ? values.second : values.first, 1e-9)
          << i << " " << j;
    }
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Takes the limit from just below, with nine usable sites, for all three composition commands on
// the same loaded data.
TEST_F(DistanceCommand, CompositionAnalysesNeedTenCommonSites) {
  // Ten columns, one of them with a gap: complete deletion leaves nine.
  const fs::path p = WriteFasta("kest_composition_nine.fas",
                                ">a\nACGTTGCAAG\n>b\nAGGTTGCAAG\n>c\n-CGTTGCAAG\n>d\nACTTTGCAAG\n");
  // Sequence c starts with a gap, so the first of the ten columns drops out under complete
  // deletion.
  Open(p.string());
  for (const char* action : {"CompositionDistanceAction", "PatternDisparityAction", "DisparityIndexAction"}) {
    SCOPED_TRACE(action);
    // Each command has to give its own message, so the one before is removed.
    RecordingUI().Clear();
    Options.Choices = {{"Gaps/Missing Data", "Complete deletion"}};
    Form.Action(action)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Texts().empty(); }, 10000));
    // Gives a second message or a window the chance to appear before the checks that there is
    // none.
    QCoreApplication::processEvents();
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    // Tests the start of the message, as the search is held to position 0. The rest of the text is
    // left open.
    EXPECT_EQ(texts[0].rfind("Less than 10 common sites found! \r\n If you", 0), 0u) << texts[0];
    EXPECT_EQ(ResultWindow(), nullptr);
    // The refusal must come before a thread is started, so none may be waiting to be freed.
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
  }
}

// What a workflow element is told: the finished analysis, whose wrapper it takes, and the forms it lists.
struct TRecordingElement {
  // Points to the analysis that was reported and does not own it.
  TAnalysisInfo* Received = nullptr;
  int Calls = 0;
  // Owns the wrapper from the moment the receiver takes it until the test resets it.
  std::unique_ptr<TDistCommandResultsWrapper> Wrapper;
  std::vector<QWidget*> Forms;
  // The engine only passes the element's address through; it never reaches into it.
  TWorkflowElement* AsElement() { return reinterpret_cast<TWorkflowElement*>(this); }
};

// Follows a result through its life under a workflow: delivered to the element, kept when the user
// closes it, shown again, and deleted once it has been given back.
TEST_F(DistanceCommand, WorkflowRequestGetsItsResultsThroughTheElement) {
  Open(test::DataPath("distance/fixture_alignment.fasta").string());
  TRecordingElement element;
  // For an owner this returns the function that is called with the finished analysis. The
  // element's address is captured by value, so the element has to outlive the run.
  SetOwnerReceiverSource([](TWorkflowElement& owner) {
    auto* e = reinterpret_cast<TRecordingElement*>(&owner);
    return [e](TAnalysisInfo& info) {
      ++e->Calls;
      e->Received = &info;
      // The element now owns the wrapper, while the analysis still points to it.
      // RestoreFromWrapper below depends on that pointer.
      e->Wrapper.reset(info.DistResultsWrapper);
    };
  });
  const TWorkflowFormRegistrar previous =
      SetWorkflowFormRegistrar([](TWorkflowElement& owner, QWidget& form) {
        // Undoes the cast made by AsElement, which is valid because the address passed in was that
        // of a TRecordingElement.
        auto* e = reinterpret_cast<TRecordingElement*>(&owner);
        // A form that is registered again is not listed twice, so the list counts windows and not
        // calls.
        if (std::find(e->Forms.begin(), e->Forms.end(), &form) == e->Forms.end()) e->Forms.push_back(&form);
      });
  // The element's request outlives the analysis it asked for.
  TProcessPack request;
  {
    // A saved options file replayed: no dialog.
    request.SetSettingsOnly(true);
    // The owner is what leads the result to the receiver set above.
    request.Owner = element.AsElement();
    // Each line is a "name=value" pair as in a saved options file. They stand for the answers the
    // dialog would otherwise give, so the full set is listed.
    for (const char* line : {"Substitutions Type=Nucleotide", "Model/Method=Kimura 2-parameter model",
                             "Variance Estimation Method=None", "Gaps/Missing Data=Pairwise deletion",
                             "Substitutions to Include=d: Transitions + Transversions",
                             "Rates among Sites=Uniform Rates", "Pattern among Lineages=Same (Homogeneous)"})
      request.Settings.Add(line);
    EXPECT_TRUE(ProcessDistanceCommand(dtdoPairwiseDist, request));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return element.Calls > 0; }, 20000))
        << ::testing::PrintToString(Texts());
  }
  EXPECT_EQ(element.Calls, 1);
  ASSERT_NE(element.Wrapper, nullptr);
  // The finished analysis must not keep a pointer to the request it came from.
  EXPECT_EQ(element.Received->MyProcessPack(), nullptr);
  // A QPointer becomes null when its window is deleted, so the checks below can tell a hidden
  // window from a deleted one.
  QPointer<TDisplayMatrixDlg> w = element.Wrapper->ResultsWindow;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(element.Forms, std::vector<QWidget*>{w.data()});
  EXPECT_EQ(element.Wrapper->Operation, dtdoPairwiseDist);
  // The table holds ape's values.
  const auto ape = ApeK80();
  const TStringList& table = element.Wrapper->ExportTable;
  int compared = 0;
  for (int r = 0; r < table.Count(); ++r) {
    std::vector<std::string> cells;
    std::stringstream row(table[r]);
    for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
    // Taxon12 is the last sequence, index 11, and its row holds the distances to the eleven
    // others. Header and shorter lines are passed over.
    if (cells.size() < 2 || cells[0] != "Taxon12") continue;
    for (int j = 0; j < 11; ++j) {
      // Cell 0 is the name, so the distance to sequence j is in cell j + 1 and is compared with
      // the pair (11, j).
      EXPECT_NEAR(std::stod(cells[static_cast<std::size_t>(j + 1)]), ape.at({11, j}), 1e-5) << j;
      ++compared;
    }
  }
  // Eleven comparisons show that the row was found exactly once and read in full.
  EXPECT_EQ(compared, 11) << table.Text();

  // Closed by the user while the wrapper holds it: the window and the analysis stay for the workflow.
  w->close();
  // Had the close posted a deletion, it would take place here, and the next check would find the
  // pointer null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(element.Received->DistResultsWrapper, element.Wrapper.get());
  // Shows the kept window again and gives it back, after which OwnsWindow is false.
  RestoreFromWrapper(*element.Received);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(element.Wrapper->OwnsWindow);
  // Showing the window again must not add it to the element's list a second time.
  EXPECT_EQ(element.Forms.size(), 1u);
  // An analysis that was never given a wrapper, to bring out the error.
  TAnalysisInfo stray;
  try {
    RestoreFromWrapper(stray);
    // Reached if nothing was thrown, which would otherwise pass unnoticed.
    ADD_FAILURE() << "restored without a wrapper";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "missing required TDistCommandResultsWrapper");
  }
  // Given back, the window closes for good with its analysis.
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The same close that kept the window before now deletes it, because the wrapper no longer owns
  // it.
  EXPECT_EQ(w, nullptr);
  // Freed after the window has gone, as the wrapper gave it up when it was restored.
  element.Wrapper.reset();
  // The hooks are program-wide and would outlast this test, so they are reset here.
  SetWorkflowFormRegistrar(previous);
  SetOwnerReceiverSource(nullptr);
}

// Each case must give one message and leave neither a window nor a thread, whether it stops before
// the options or after them.
TEST_F(DistanceCommand, BadInputStopsWithItsMessageBeforeAnyThread) {
  struct TCase {
    const char* Name;
    std::string Fasta;
    TDistTreeDlgOption Op;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::string Lead;
    bool OptionsTaken;  // false: stopped before the options dialog
  };
  // In the first case each of the four columns has a gap in one sequence: d in the first, a in the
  // second, b in the third and c in the fourth. Complete deletion therefore leaves no site.
  const std::vector<TCase> cases = {{"gap in every site",
                                     ">a\nA-GT\n>b\nAC-T\n>c\nACG-\n>d\n-CGT\n",
                                     dtdoPairwiseDist,
                                     {{"Gaps/Missing Data", "Complete deletion"}},
                                     "No common sites were found. \r\n If you",
                                     true},
                                    {"no groups",
                                     ">a\nACGT\n>b\nACGA\n>c\nACGG\n",
                                     dtdoWithinGroupMean,
                                     {},
                                     "At least one group must be defined.",
                                     false},
                                    {"non-coding Z test",
                                     ">a\nACGTAC\n>b\nACGAAC\n>c\nACGGAC\n",
                                     dtdoSelectionZTest,
                                     {},
                                     "Codon-based tests Of selection require coding sequences.",
                                     false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Opens the data as non-coding, which is what the Z test case needs in order to be refused.
    Open(WriteFasta("kest_dist_bad.fas", c.Fasta).string());
    // Removes the opening questions, so the text found below is the command's own.
    RecordingUI().Clear();
    Options.Choices = c.Choices;
    // The gap case returns true although it fails, because its options were accepted and the sites
    // are counted after that.
    EXPECT_EQ(Run(c.Op), c.OptionsTaken);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Texts().empty(); }, 10000));
    QCoreApplication::processEvents();
    const auto texts = Texts();
    // Pending events have been processed by now, so a second message would be counted as well.
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind(c.Lead, 0), 0u) << texts[0];
    EXPECT_EQ(ResultWindow(), nullptr);
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
    // The next case loads other sequences from a file of the same name, so the present data are
    // closed first.
    ActiveData().CloseActiveData();
  }
}

// Calls the calculation directly with one difference D and its variance V, to pin the special
// cases that a whole matrix would hide.
TEST(SelectionTestValue, ProbabilityAndStatisticOfOnePair) {
  struct TCase {
    const char* Name;
    double D, V;
    bool TwoSided;
    double Prob, Stat;
  };
  // 0.3 / sqrt(0.01) = 0.3 / 0.1 = 3, the statistic shared by three of the cases.
  const double z = 0.3 / std::sqrt(0.01);
  // Without variance a difference of 0.2 gives probability 0 and statistic 1000. An invalid or
  // zero difference leaves V in place of the statistic. A one-sided test halves the probability
  // for z = 3 and gives 1 for z = -3, while the two-sided one ignores the sign.
  const std::vector<TCase> cases = {
      {"two-sided, no variance", 0.2, 0.0, true, 0.0, 1000.0},
      {"one-sided, negative difference", -0.3, 0.01, false, 1.0, -z},
      {"invalid pair keeps its marker", InvalidDistValue, 0.5, true, InvalidDistValue, 0.5},
      {"no difference", 0.0, 0.01, false, 1.0, 0.01},
      {"one-sided, positive difference", 0.3, 0.01, false, 0.5 * StudentTPValue120(z), z},
      {"two-sided", -0.3, 0.01, true, StudentTPValue120(z), -z}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSelectionTestValue t = SelectionTestValue(c.D, c.V, c.TwoSided);
    EXPECT_DOUBLE_EQ(t.Prob, c.Prob);
    EXPECT_DOUBLE_EQ(t.Stat, c.Stat);
  }
  // The expected values above use the same function, so its result for z = 3 is bounded here: a
  // constant 0 or 1 would fail.
  EXPECT_GT(StudentTPValue120(z), 0.0);
  EXPECT_LT(StudentTPValue120(z), 0.01);
}

}  // namespace distance_command_test
}  // namespace kest
