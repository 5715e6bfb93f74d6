// The workflow designer reached from the main window: the palette, typed pins linked by mouse drags, the
// node buttons, and runs of real analyses whose trees open in tree explorers (beside the Phylogeny menu's
// tree and ape's, tests/data/distance/make_fixture.R).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "WebTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "data/D_InputDistData.h"
#include "data/OtuInfo.h"
#include "external/D_Align.h"
#include "external/WorkflowElements.h"
#include "external/ui/DurIdizaForm.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/D_DisplayMatrix.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessTreeCmds.h"
#include "results/WorkbookReadback.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/TreeBuildTestUtil.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Gives the recorded interface texts since the last Clear, oldest first, without the "custom" and
// "wait" entries. Shown searches them, and many assertions print them on failure.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// No window title names a file of the program's private temporary folder.
void ExpectNoPrivateFileInTitles() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden windows may keep such a title; the rule is about what a user can see.
    if (!w->isVisible()) continue;
    const std::string title = w->windowTitle().toStdString();
    for (const std::string& privateName : {GetTempDirectory(), std::string("Private/temp"),
                                           std::string("Kest_temp_alignment"), std::string("Kest_workflow_")})
      EXPECT_EQ(title.find(privateName), std::string::npos) << title;
  }
}

// Matches a part of a text, and looks at everything since the last Clear. A test that wants the
// messages of one action clears the log before it.
bool Shown(const std::string& text) {
  for (const auto& t : Texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

TStringList FixtureNames() {
  TStringList names;
  // Pads to two digits to match the fixture: 9 gives Taxon09 and 10 gives Taxon10.
  for (int i = 1; i <= 12; ++i) names.Add((i < 10 ? "Taxon0" : "Taxon") + std::to_string(i));
  return names;
}

// Maps the edges of the first tree in the text to their lengths. Importing against the fixed name
// list gives the taxa the same order in each tree, which makes two maps comparable. Text that does
// not parse records a failure, and with no tree in the list the map is empty.
std::map<std::string, double> EdgesOf(const std::string& newick) {
  TTreeList list;
  const TStringList names = FixtureNames();
  EXPECT_TRUE(list.ImportFromNewick(newick, &names)) << newick;
  if (list.Count() == 0) return {};
  return test::UnrootedEdges(list[0]);
}

// A null window, or one without a tree box, gives an empty text, which EdgesOf then reports as a
// failed import.
std::string NewickOf(TTreeViewForm* w) {
  std::string text;
  if (w && w->CurrentTreeBox()) w->CurrentTreeBox()->GetNewickTree(false, text);
  return text;
}

// Finds the visible tree explorers that were not among the given windows. The list grows as
// windows open, so callers poll it from ProcessEventsUntil, and a test that wants just later
// windows takes a new snapshot first.
std::vector<TTreeViewForm*> NewExplorers(const QList<QWidget*>& before) {
  std::vector<TTreeViewForm*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w) && t->isVisible())
      found.push_back(t);
  return found;
}

// ape's dist.dna K80 distances with pairwise deletion (tests/data/distance/make_fixture.R) by taxon names.
std::map<std::pair<std::string, std::string>, double> ApeK80() {
  std::map<std::pair<std::string, std::string>, double> d;
  const TStringList names = FixtureNames();
  std::ifstream in(test::DataPath("distance/dist_dna.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string model, gamma, deletion, value;
    int i = 0, j = 0;
    s >> model >> gamma >> deletion >> i >> j >> value;
    // The value is read as text because it may be "NA", which stod would throw on. The file's i
    // and j index the name list directly, and a pair is stored in one order only; twelve taxa make
    // 12 * 11 / 2 = 66 entries.
    if (model == "K80" && gamma == "none" && deletion == "pairwise" && value != "NA")
      d[{names[i], names[j]}] = std::stod(value);
  }
  return d;
}

// Tries the pair in both orders, since the map holds just one of them. A missing pair gives -1,
// which no distance can be, so it fails the caller's comparison instead of passing as zero.
double ApeDistance(const std::map<std::pair<std::string, std::string>, double>& ape, const std::string& a,
                   const std::string& b) {
  auto it = ape.find({a, b});
  if (it == ape.end()) it = ape.find({b, a});
  return it == ape.end() ? -1 : it->second;
}

// Model -> (lnL, BIC) of IQ-TREE on the same alignment and tree (tests/data/modeltest/run_peers.sh
// workflow): lnL is the model's converged fit with 5 gamma categories, BIC is computed from it for the
// alignment's 1500 sites.
std::map<std::string, std::pair<double, double>> ModelFinderDna() {
  std::map<std::string, std::pair<double, double>> peer;
  std::ifstream in(test::DataPath("modeltest/modelfinder_dna_nj.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("model", 0) == 0) continue;
    std::istringstream s(line);
    std::string model;
    double lnL = 0, k = 0, aicc = 0, bic = 0, fit = 0;
    // The file's own lnL, aicc and bic columns are read just to reach the converged fit in the
    // last one.
    s >> model >> lnL >> k >> aicc >> bic >> fit;
    // BIC is -2 lnL + k ln(n). With made-up numbers, a fit of -20000 and 60 parameters gives 40000
    // + 60 * 7.313, about 40438.8.
    peer[model] = {fit, -2 * fit + k * std::log(1500.0)};
  }
  return peer;
}

// "TN93+G+I" as the peer writes it: "TN+F+I+G4".
std::string PeerModelName(const std::string& ours) {
  // Splits at the first plus and rebuilds the suffix in a fixed order, +F, +I, +G4, whatever the
  // order in the input. "K2+G" becomes "K2P+G4", and "GTR" becomes "GTR+F". A base name not listed
  // here passes unchanged; if the peer's table lacks it, the callers skip that model.
  const size_t plus = ours.find('+');
  std::string base = ours.substr(0, plus);
  const std::string rest = plus == std::string::npos ? "" : ours.substr(plus);
  if (base == "TN93") base = "TN";
  if (base == "K2") base = "K2P";
  const bool f = base == "GTR" || base == "TN" || base == "HKY";
  return base + (f ? "+F" : "") + (rest.find("+I") != std::string::npos ? "+I" : "") +
         (rest.find("+G") != std::string::npos ? "+G4" : "");
}

// Mouse events on the node panel, with the button held between press and release.
void Press(QWidget* w, int x, int y) {
  // A press names the left button both as the cause of the event and as held, the state Qt reports
  // during a real press.
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void MoveTo(QWidget* w, int x, int y, bool held) {
  // A move has no causing button; the held state alone tells a drag from hovering.
  QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Release(QWidget* w, int x, int y) {
  // By the time of a release the button is up, so the held set is empty while the causing button
  // is still the left one.
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Drag(QWidget* w, QPoint from, QPoint to) {
  // The pointer first hovers over the start, as a real mouse would, so that the panel knows what
  // lies under it before the press. The halfway move gives the panel a drag in progress before the
  // pointer reaches its target.
  MoveTo(w, from.x(), from.y(), false);
  Press(w, from.x(), from.y());
  MoveTo(w, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2, true);
  MoveTo(w, to.x(), to.y(), true);
  Release(w, to.x(), to.y());
}
void Click(QWidget* w, QPoint at) {
  MoveTo(w, at.x(), at.y(), false);
  Press(w, at.x(), at.y());
  Release(w, at.x(), at.y());
}

// Sets up a main window with the workflow tools registered, and offers helpers that work the
// designer as a user would: nodes come from the palette, Place moves them apart, drags link their
// pins, node buttons choose files and options, and Execute runs the graph. The designer window is
// found among the application's top-level windows and outlives a test, so TearDown empties its
// graph and leaves it in place.
class DurIdizaDesigner : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    RegisterBatchAlignmentLauncher();
    RegisterWorkflowTools(&Form, [this] { Form.SetRunMode(0); });
    // The designer outlives a test: what an earlier test answered about a file is not this test's.
    ForgetWorkflowDataAnswers();
    // A file that a workflow would open for the user is noted in Opened instead, where the test
    // can check it.
    WorkflowPresenters().OpenFile = [this](const std::string& f) { Opened.push_back(f); };
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_workflow_settings.json").string());
    // The shared options source points at a member of this fixture, so the previous one is kept
    // and must be put back before the fixture is destroyed.
    FPrevious = SetSharedAnalysisOptions(&Options);
    // The windows present before the test acts. NewExplorers and NewWindows leave them out, which
    // keeps the main window and a designer from an earlier test out of their results.
    Before = QApplication::topLevelWidgets();
    Dir = test::MakeTempDir("duridiza");
  }
  void TearDown() override {
    if (TWorkflowForm* f = Designer()) {
      // Nodes are removed once the run has ended or 30 seconds have passed, since a running
      // workflow may still use their elements.
      test::ProcessEventsUntil([f] { return !f->Workflow() || !f->Workflow()->IsRunning; }, 30000);
      while (f->NodeList().Count() > 0) f->NodeList().Remove(f->NodeList().Node(0));
    }
    ResetTreeResultOpeners();
    // Options dies with the fixture; without this the shared pointer would dangle in the next
    // test.
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form && w != Designer()) w->close();
    // The mode is on just while the windows close and is off again for what follows.
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    // Objects given to deleteLater would otherwise wait for the next event loop, and could go in
    // the middle of the following test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMultithreadedCalcIsRunning(false);
    RecordingUI().Clear();
  }
  // Finds the designer whether or not it is visible; it is null until a test first opens the
  // tools. Callers that need it on screen check isVisible as well.
  static TWorkflowForm* Designer() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TWorkflowForm*>(w)) return f;
    return nullptr;
  }
  // "Open Workflow Tools..." from the Data menu, answering the data-type prompt with nucleotide data.
  TWorkflowForm* OpenTools() {
    Form.show();
    // The data-type prompt is modal, so its answer must be in place before the menu click that
    // opens it.
    test::WhenModal<TProtoDataTypeDlg>(
        [](TProtoDataTypeDlg* dlg) { QTest::mouseClick(dlg->OkBtn, Qt::LeftButton); });
    test::ClickDropDown(Form.findChild<QToolButton*>(QStringLiteral("DataBtn")), "Open Workflow Tools...");
    TWorkflowForm* f = nullptr;
    EXPECT_TRUE(
        test::ProcessEventsUntil([&] { return (f = Designer()) != nullptr && f->isVisible(); }, 5000));
    if (f) {
      // Tests use fixed panel points as far out as (750, 160) and (500, 520). The size makes room
      // for them, and the events processed after it let the layout settle before positions are
      // read.
      f->resize(1400, 900);
      QCoreApplication::processEvents();
    }
    return f;
  }
  // The palette lists the kinds in the order of WorkflowNodeKinds, so an index into one is a row
  // of the other. An unknown name is a test failure and gives -1.
  int KindIndex(const std::string& name) {
    const auto& kinds = WorkflowNodeKinds();
    for (size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i].Name == name) return static_cast<int>(i);
    ADD_FAILURE() << name;
    return -1;
  }
  // Double-clicks the palette's entry, as a user adds a node.
  TGuiWorkflowNode* AddFromPalette(TWorkflowForm* f, const std::string& name) {
    const int before = f->NodeList().Count();
    QListWidget* p = f->Palette();
    QListWidgetItem* item = p->item(KindIndex(name));
    // Scrolling comes first, because visualItemRect depends on the scroll position and an entry
    // out of view has no point to click.
    p->scrollToItem(item);
    const QPoint at = p->visualItemRect(item).center();
    QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(p->viewport(), Qt::LeftButton, {}, at);
    // Exactly one node must appear: the single click that comes before the double-click adds none.
    // The new node is the last in the list.
    EXPECT_EQ(f->NodeList().Count(), before + 1) << name;
    return f->NodeList().Node(f->NodeList().Count() - 1);
  }
  // Drags the palette's entry onto the node panel and lets go at the panel's point.
  TGuiWorkflowNode* DropFromPalette(TWorkflowForm* f, const std::string& name, QPoint at) {
    const int before = f->NodeList().Count();
    QListWidget* p = f->Palette();
    QListWidgetItem* item = p->item(KindIndex(name));
    p->scrollToItem(item);
    QWidget* v = p->viewport();
    const QPoint start = p->visualItemRect(item).center();
    // While a button is held, Qt sends the moves to the widget that got the press. The target is
    // therefore turned into the palette's coordinates through the screen, and may lie outside the
    // palette.
    const QPoint end = v->mapFromGlobal(f->NodePanel()->mapToGlobal(at));
    MoveTo(v, start.x(), start.y(), false);
    Press(v, start.x(), start.y());
    // The first move covers 25 pixels, more than Qt's default start distance of 10 for a drag,
    // before the pointer leaves for the panel.
    MoveTo(v, start.x() + 25, start.y() + 2, true);
    MoveTo(v, end.x(), end.y(), true);
    Release(v, end.x(), end.y());
    // Null means that the drop added nothing, which one test expects for a release over the
    // palette itself.
    if (f->NodeList().Count() != before + 1) return nullptr;
    return f->NodeList().Node(f->NodeList().Count() - 1);
  }
  // Drags the node by its header so that its box lands at (left, top).
  void Place(TWorkflowForm* f, TGuiWorkflowNode* n, int left, int top) {
    // The release point does not depend on where the header was grabbed. The box is taken 40 right
    // and 9 down from its corner, yet it lands with the pointer 100 right of its left edge and a
    // third of the header down. Placing at left 280 thus releases at x = 380.
    const int h = f->NodeList().HeaderHeight;
    Drag(f->NodePanel(), QPoint(n->Bounds.Left + 40, n->Bounds.Top + 9), QPoint(left + 100, top + h / 3));
    EXPECT_EQ(n->Bounds.Left, left);
    EXPECT_EQ(n->Bounds.Top, top);
  }
  static QPoint PinAt(const TNodePin* p) { return QPoint(p->X, p->Y); }
  // The middle of the node's button, in panel coordinates. The node must be a TGuiControlNode,
  // which the input, calculation and output nodes passed here are.
  static QPoint ButtonOf(TGuiWorkflowNode* n) {
    const TNodeRect r = dynamic_cast<TGuiControlNode*>(n)->ButtonRect();
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Clicks the toolbar button and does not trigger the action directly, so the button has to exist
  // and accept the click. An ASSERT in a helper leaves just the helper; the calling test goes on.
  void ClickTool(TWorkflowForm* f, const char* action) {
    auto* bar = f->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(bar);
    QWidget* button = bar->widgetForAction(f->Action(action));
    ASSERT_TRUE(button) << action;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The node's options dialog with the rows set as a user picks them, accepted with OK.
  void SetOptions(TWorkflowForm* f, TGuiWorkflowNode* node, const std::map<std::string, std::string>& rows) {
    std::vector<std::string> missing;
    bool opened = false;
    test::WhenModal<TAnalysisPrefDlg>([&](TAnalysisPrefDlg* dlg) {
      opened = true;
      TAnalysisPrefModel& m = dlg->Core().Layout();
      // The map hands out the rows by name, not in the order the caller wrote them: "No of
      // Discrete Gamma Categories" is set before "Rates among Sites". A row must therefore be
      // findable before the rows after it are set.
      for (const auto& [row, value] : rows) {
        TAnalysisSetting* s = m.FindRow(row);
        if (!s || !s->SetStringValue(value)) missing.push_back(row);
        // Setting the value in the model does not go through the grid, so the change is announced
        // by hand, as an edit by the user would be.
        m.OnOptionValueChanged(row);
      }
      // The grid is brought in line with the changed model before OK is clicked.
      dlg->RefreshRows();
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    // The click returns after the dialog has closed, so both results are complete right after it.
    Click(f->NodePanel(), ButtonOf(node));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  }
  // The NJ node's options: K2P with pairwise deletion, as the menu run below uses.
  void SetNJOptions(TWorkflowForm* f, TGuiWorkflowNode* nj) {
    // Also used for the distance and overall mean nodes, whose dialogs have the same two rows.
    SetOptions(f, nj,
               {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Pairwise deletion"}});
  }
  // Three nodes in a row, each first output dragged onto the next node's pin of that kind.
  void Chain(TWorkflowForm* f, TGuiWorkflowNode* a, TGuiWorkflowNode* b, const std::string& kind,
             TGuiWorkflowNode* c = nullptr, const std::string& kind2 = "") {
    // Right to left: the cascade puts the later nodes on top of the earlier ones.
    if (c) Place(f, c, 560, 60);
    Place(f, b, 280, 60);
    Place(f, a, 20, 60);
    Drag(f->NodePanel(), PinAt(a->GetOutput(0)), PinAt(b->PinOfKind(kind, 0)));
    ASSERT_EQ(a->GetOutput(0)->Connected, b->PinOfKind(kind, 0));
    // A chain of two stops here and leaves the output of b unlinked, as the model selection tests
    // need.
    if (!c) return;
    Drag(f->NodePanel(), PinAt(b->GetOutput(0)), PinAt(c->PinOfKind(kind2, 0)));
    ASSERT_EQ(b->GetOutput(0)->Connected, c->PinOfKind(kind2, 0));
  }
  void Execute(TWorkflowForm* f, int files = 1, int ms = 60000) {
    RecordingUI().Clear();
    // The answers must be waiting before the click, because the questions come while the launch
    // reads the file. A file that states its data type asks nothing and takes files = 0.
    QueueNucleotideAnswers(files);
    ClickTool(f, "LaunchWorkflowAction");
    // On a timeout or a failed run the recorded texts are printed, since they hold the reason the
    // user would have seen.
    ASSERT_TRUE(WaitForDone(f, ms)) << ::testing::PrintToString(Texts());
    ASSERT_TRUE(f->Workflow()->IsSuccess)
        << f->Workflow()->Messages.Text() << ::testing::PrintToString(Texts());
  }
  // The same search as NewExplorers for another window class, measured against the fixture's own
  // snapshot.
  template <class W>
  std::vector<W*> NewWindows() {
    std::vector<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<W*>(w); t && !Before.contains(w) && t->isVisible()) found.push_back(t);
    return found;
  }
  // The simulated 30-taxon alignment of the model-test peers as FASTA.
  fs::path Dna30Fasta() {
    const fs::path file = Dir / "dna30.fas";
    std::ifstream in(test::DataPath("modeltest/dna30.phy"));
    std::ofstream out(file);
    std::string line;
    // The first line of a PHYLIP file holds the counts and is skipped. After it, names and
    // sequences are read as pairs of words, so a sequence must stand unbroken after its name.
    std::getline(in, line);
    for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
    return file;
  }
  // FASTA input, NJ and tree explorer, placed apart and linked by drags.
  void BuildNJGraph(TWorkflowForm* f, TGuiWorkflowNode*& in, TGuiWorkflowNode*& nj, TGuiWorkflowNode*& out) {
    in = AddFromPalette(f, "fasta alignment");
    nj = AddFromPalette(f, "Tree Construction (NJ)");
    out = AddFromPalette(f, "tree explorer");
    // Placed from right to left: a new node lies on top of the earlier ones, and its header has to
    // be reachable for the drag.
    Place(f, out, 560, 60);
    Place(f, nj, 280, 60);
    Place(f, in, 20, 60);
    Drag(f->NodePanel(), PinAt(in->GetOutput(0)), PinAt(nj->PinOfKind("alignment", 0)));
    Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
    // A missed pin is reported here, at the drag that went wrong, and not later as a workflow that
    // fails to run.
    ASSERT_EQ(in->GetOutput(0)->Connected, nj->PinOfKind("alignment", 0));
    ASSERT_EQ(nj->GetOutput(0)->Connected, out->GetInput(0));
  }
  void ChooseInput(TWorkflowForm* f, TGuiWorkflowNode* in, const std::string& file) {
    // Replaces the file dialog, so the node's button gets the path at once. The replacement stays
    // until the next call, so a graph with two inputs calls this once for each of them.
    f->ChooseOpenFile = [file](const std::string&) { return file; };
    Click(f->NodePanel(), ButtonOf(in));
    EXPECT_EQ(dynamic_cast<TGuiInputNode*>(in)->FileName, file);
  }
  // Queues two answers for each file in the order in which the questions come. An answer too few
  // or too many would shift the replies to later questions.
  void QueueNucleotideAnswers(int files) {
    for (int i = 0; i < files; ++i) {
      RecordingUI().QueueAnswer(mrYes);  // nucleotide
      RecordingUI().QueueAnswer(mrNo);   // not coding
    }
  }
  // Also waits while there is no workflow. If a launch was refused and left none, this runs to the
  // timeout and returns false.
  bool WaitForDone(TWorkflowForm* f, int ms = 60000) {
    return test::ProcessEventsUntil([f] { return f->Workflow() && !f->Workflow()->IsRunning; }, ms);
  }
  // The fixture's taxa without one of them, as its own file.
  std::string FixtureWithout(int dropped) {
    std::ifstream in(test::DataPath("distance/fixture_alignment.fasta"));
    const fs::path p = Dir / ("without_" + std::to_string(dropped) + ".fas");
    std::ofstream out(p);
    int taxon = 0;
    for (std::string line; std::getline(in, line);) {
      // The count starts at 1 with the first header and holds for the lines after it, so a
      // sequence that runs over several lines is dropped whole. With 5, the fifth record is left
      // out and eleven remain.
      if (!line.empty() && line[0] == '>') ++taxon;
      if (taxon != dropped) out << line << "\n";
    }
    return p.string();
  }

  // Declared before Form, so the answering interface exists while the main window is built and is
  // still there when it is destroyed.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;
  std::vector<std::string> Opened;
  fs::path Dir;

 private:
  // The options source that was active before SetUp; TearDown gives it back.
  IAnalysisOptionsSource* FPrevious = nullptr;
};

// Walks through building a graph by mouse: which links are accepted, how they are taken off, how
// removing a node renumbers the rest, and how the settings panel follows the selected node. The
// steps build on each other, so their order matters.
TEST_F(DurIdizaDesigner, PaletteNodesPinsAndDragsFromTheMainWindow) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  EXPECT_EQ(Form.RunMode(), 2);
  EXPECT_TRUE(IsPrototyperMode());
  EXPECT_EQ(f->windowTitle(), "Kest DurIdiza");
  TAppDepotForm* depot = GetAppDepotForm();
  ASSERT_TRUE(depot);
  EXPECT_TRUE(depot->isVisible());
  EXPECT_EQ(depot->windowTitle(), "Kest AppDepot");
  EXPECT_EQ(f->MessagesMemo()->toPlainText().toStdString(), "Idle");

  TGuiWorkflowNode *in = nullptr, *nj = nullptr, *out = nullptr;
  BuildNJGraph(f, in, nj, out);
  // The NJ node can start from an alignment or from a distance matrix. Just the alignment pin is
  // linked here, and the other must have stayed free.
  ASSERT_EQ(nj->InputCount(), 2);
  EXPECT_EQ(nj->PinOfKind("distance matrix", 0)->Connected, nullptr);
  // Two user-tree nodes below: a tree output reaches a tree input downstream but no alignment input, and
  // never a node upstream.
  TGuiWorkflowNode* x = AddFromPalette(f, "Analyze Tree (ML)");
  TGuiWorkflowNode* y = AddFromPalette(f, "Analyze Tree (ML)");
  // y was added last and lies on top, so it is moved away before x is grabbed.
  Place(f, y, 560, 300);
  Place(f, x, 280, 300);
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(x->PinOfKind("alignment", 0)));
  EXPECT_EQ(x->PinOfKind("alignment", 0)->Connected, nullptr);
  EXPECT_EQ(nj->GetOutput(0)->Connected, nullptr);  // the drag took it off the tree explorer
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(x->PinOfKind("tree", 0)));
  EXPECT_EQ(nj->GetOutput(0)->Connected, x->PinOfKind("tree", 0));
  Drag(f->NodePanel(), PinAt(x->GetOutput(0)), PinAt(y->PinOfKind("tree", 0)));
  EXPECT_EQ(x->GetOutput(0)->Connected, y->PinOfKind("tree", 0));
  // This link would close a loop, since x already feeds y. It must be refused without disturbing
  // the link that x's tree pin holds.
  Drag(f->NodePanel(), PinAt(y->GetOutput(0)), PinAt(x->PinOfKind("tree", 0)));
  EXPECT_EQ(y->GetOutput(0)->Connected, nullptr);
  EXPECT_EQ(x->PinOfKind("tree", 0)->Connected, nj->GetOutput(0));
  // Dropped on empty space: disconnected, also when the link is taken at its arrow's end.
  Drag(f->NodePanel(), PinAt(x->GetOutput(0)), QPoint(500, 520));
  EXPECT_EQ(x->GetOutput(0)->Connected, nullptr);
  Drag(f->NodePanel(), PinAt(x->GetOutput(0)), PinAt(y->PinOfKind("tree", 0)));
  ASSERT_EQ(x->GetOutput(0)->Connected, y->PinOfKind("tree", 0));
  // Taking the link at the input's end must clear it on the output's side too, which is where the
  // check looks.
  Drag(f->NodePanel(), PinAt(y->PinOfKind("tree", 0)), QPoint(500, 520));
  EXPECT_EQ(x->GetOutput(0)->Connected, nullptr);
  // The close box removes node 4 of 5; node 5 becomes 4.
  const TNodeRect box = x->CloseBox();
  Click(f->NodePanel(), QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
  // From here on x points to a removed node and must not be used; y is still in the list.
  ASSERT_EQ(f->NodeList().Count(), 4);
  EXPECT_EQ(y->ID, 4);
  EXPECT_EQ(f->NodeSettingsComboBox()->count(), 4);
  // The box counts from 0 and the IDs from 1, so entry 3 belongs to node 4.
  EXPECT_EQ(f->NodeSettingsComboBox()->itemText(3).toStdString(), "4. Analyze Tree (ML)");
  Click(f->NodePanel(), QPoint(y->Bounds.Left + 60, y->Bounds.Top + 9));
  f->NodeList().Remove(y);
  // The link to the tree explorer was lost when the output was dragged to x, so it is made again
  // for the steps below.
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
  ASSERT_EQ(nj->GetOutput(0)->Connected, out->GetInput(0));

  // The NJ button opens the NJ options (settings only): the chosen rows reach the settings panel.
  SetNJOptions(f, nj);
  Click(f->NodePanel(), QPoint(nj->Bounds.Left + 60, nj->Bounds.Top + 9));
  EXPECT_EQ(f->NodeList().SelectedNode, nj);
  bool k2p = false;
  // Looks through the value column for the chosen model and does not rely on the row's position.
  for (int r = 0; r < f->SettingsGrid()->rowCount(); ++r)
    if (f->SettingsGrid()->item(r, 1)->text() == "Kimura 2-parameter model") k2p = true;
  EXPECT_TRUE(k2p);
  EXPECT_NE(f->SettingsPanel()->title().toStdString().find("Tree Construction (NJ)"), std::string::npos);
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  Click(f->NodePanel(), QPoint(nj->Bounds.Left + 60, nj->Bounds.Top + 9));
  EXPECT_EQ(f->NodeSettingsComboBox()->currentText().toStdString(),
            Format("%d. Tree Construction (NJ)", nj->ID));
  // Hover over the input node: its description shows at the bottom right.
  MoveTo(f->NodePanel(), in->Bounds.Left + 50, in->Bounds.Top + 50, false);
  EXPECT_EQ(f->NodeList().HotNode, in);
  test::SaveScreenshot(f, "duridiza_designer");
}

// Checks where a dragged tool lands and that a node gives way when its place is taken.
TEST_F(DurIdizaDesigner, ToolsDraggedOntoTheEditorLandWhereDroppedAndNeverStacked) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  const int h = f->NodeList().HeaderHeight;
  const struct {
    const char* Kind;
    QPoint At;
  } drops[] = {
      {"fasta alignment", {150, 160}}, {"Tree Construction (NJ)", {450, 160}}, {"tree explorer", {750, 160}}};
  for (const auto& d : drops) {
    TGuiWorkflowNode* n = DropFromPalette(f, d.Kind, d.At);
    ASSERT_TRUE(n) << d.Kind;
    // The point let go of is on the node's header, at its middle.
    EXPECT_EQ(n->Bounds.Left, (d.At.x() - TGuiWorkflowNode::kWidth / 2) / 10 * 10) << d.Kind;
    // The integer division rounds down to the 10-pixel grid. If the header were 24 high, a drop at
    // y = 160 would give (160 - 12) / 10 * 10 = 140.
    EXPECT_EQ(n->Bounds.Top, (d.At.y() - h / 2) / 10 * 10) << d.Kind;
    EXPECT_FALSE(f->NodeList().Overlaps(n)) << d.Kind;
  }
  QCoreApplication::processEvents();
  test::SaveScreenshot(f, "duridiza_dropped_nodes");
  // Let go of over the palette itself: nothing is added.
  EXPECT_EQ(DropFromPalette(f, "fasta alignment", QPoint(-40, 100)), nullptr);
  EXPECT_EQ(f->NodeList().Count(), 3);
  // Dropped on a node, or added by double-click, a node finds a free place.
  ASSERT_TRUE(DropFromPalette(f, "tree explorer", drops[0].At));
  for (const char* kind : {"fasta alignment", "Tree Construction (NJ)", "tree explorer"})
    AddFromPalette(f, kind);
  // Three dropped apart, one dropped on an occupied place and three added by double-click; the
  // drop over the palette is not among them.
  ASSERT_EQ(f->NodeList().Count(), 7);
  for (int i = 0; i < f->NodeList().Count(); ++i) {
    // Compares each node with the others, so a node that found a free place but covers a later one
    // is caught as well.
    EXPECT_FALSE(f->NodeList().Overlaps(f->NodeList().Node(i))) << i;
    EXPECT_GE(f->NodeList().Node(i)->Bounds.Top, f->NodeList().TopMargin) << i;
  }
}

TEST_F(DurIdizaDesigner, ValidateReportsTheWorkflowOrItsExactError) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  // Clears the log first, so the last text belongs to this validation and not to an earlier one.
  // No message at all gives an empty text, which fails the comparisons.
  const auto validate = [&] {
    RecordingUI().Clear();
    ClickTool(f, "ValidateWorkflowAction");
    const std::vector<std::string> texts = Texts();
    return texts.empty() ? std::string() : texts.back();
  };
  // An empty graph has no node to start from.
  EXPECT_EQ(validate(),
            "Workflow is not valid: ERROR in GenerateWorkflow: failed to find the workflow starting point");
  TGuiWorkflowNode *in = nullptr, *nj = nullptr, *out = nullptr;
  BuildNJGraph(f, in, nj, out);
  EXPECT_EQ(validate(),
            Format("Workflow is not valid: node %d (%s) has no input file", in->ID, in->GetName()));
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  // The text after the prefix describes the graph, so the check covers just the beginning.
  const std::string valid = validate();
  EXPECT_EQ(valid.rfind("Workflow is valid: Workflow = ", 0), 0u) << valid;
  EXPECT_EQ(f->Workflow(), nullptr) << "validating runs nothing";
  // A chain that ends in a calculation is caught before it runs.
  f->NodeList().Remove(out);
  // The parsimony node takes the tree explorer's place, and the chain ends in a calculation whose
  // result goes nowhere.
  TGuiWorkflowNode* mp = AddFromPalette(f, "Analyze Tree (MP)");
  Place(f, mp, 560, 300);
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(mp->PinOfKind("tree", 0)));
  ASSERT_EQ(nj->GetOutput(0)->Connected, mp->PinOfKind("tree", 0));
  EXPECT_EQ(validate(), "Workflow is not valid: invalid workflow - last element is not an output");
  // The newest message stands first. The memo has one line more than it has messages, so with four
  // lines the top one carries the number 3.
  EXPECT_EQ(f->MessagesMemo()->toPlainText().split('\n').front().toStdString(),
            Format("%d. Workflow is not valid: invalid workflow - last element is not an output",
                   f->MessagesMemo()->toPlainText().split('\n').size() - 1));
}

TEST_F(DurIdizaDesigner, TheThreadCountIsRestrictedWhileAOneThreadMLRunRuns) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  auto* ml = dynamic_cast<TGuiComputeNode*>(AddFromPalette(f, "Tree Construction (ML)"));
  ASSERT_TRUE(ml);
  // The count is shared by the whole program. It is raised just while the row is read and set back
  // before the check, so a failure cannot leave it raised for later tests.
  SetNumSingleThreadedMLAnalyses(1);
  const std::string threads = f->ComputeOptions(*ml)->Core().Layout().GetRowValue("Number of Threads");
  SetNumSingleThreadedMLAnalyses(0);
  EXPECT_EQ(threads, "Multithreading restricted to single ML analysis");
}

TEST_F(DurIdizaDesigner, TheAppDepotSaysWhichToolsItFound) {
  const struct {
    std::string Muscle, IQTree;
    std::vector<std::string> Wanted;
  } cases[] = {
      {"/opt/bin/muscle", "", {"found at /opt/bin/muscle", "IQ-TREE 2", "not found on the search path"}},
      {"", "", {"No tool can be activated: none of these programs was found on this computer."}},
  };
  // The first case has one tool and lacks the other, so the page must give the path found and also
  // say that IQ-TREE 2 is missing. The second has neither, which brings the closing sentence that
  // the check after the loop wants gone when both are found.
  for (const auto& c : cases)
    for (const std::string& w : c.Wanted)
      EXPECT_NE(AppDepotPage(c.Muscle, c.IQTree).find(w), std::string::npos) << w;
  EXPECT_EQ(AppDepotPage("/a", "/b").find("No tool can be activated"), std::string::npos);
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  auto* page = GetAppDepotForm()->findChild<QTextBrowser*>(QStringLiteral("Chromium1"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->toPlainText().contains("MUSCLE")) << page->toPlainText().toStdString();
}

// A node's settings are read whole: the names leave the values room, and no value needs a sideways scroll.
TEST_F(DurIdizaDesigner, TheSettingsGridLeavesTheValuesRoom) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  // A smaller window than OpenTools sets, where names and values compete for the width.
  f->resize(1100, 700);
  QCoreApplication::processEvents();
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  Click(f->NodePanel(), QPoint(nj->Bounds.Left + 60, nj->Bounds.Top + 9));
  ASSERT_EQ(f->NodeList().SelectedNode, nj);
  QTableWidget* grid = f->SettingsGrid();
  // Selecting the node fills the grid; its column widths are final after the layout events have
  // run.
  QCoreApplication::processEvents();
  // Without enough rows the width and tooltip checks would say nothing.
  ASSERT_GT(grid->rowCount(), 5);
  EXPECT_LE(grid->columnWidth(0), grid->viewport()->width() / 2);
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  // The tooltip repeats the value, so a text cut short in the cell can still be read whole.
  for (int r = 0; r < grid->rowCount(); ++r) EXPECT_EQ(grid->item(r, 1)->toolTip(), grid->item(r, 1)->text());
}

// Every tool name of the palette is shown whole in the window's first size.
TEST_F(DurIdizaDesigner, ThePaletteShowsEveryToolNameWhole) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  f->resize(1100, 700);
  QCoreApplication::processEvents();
  QListWidget* p = f->Palette();
  // A scroll range of 0 means that no entry is wider than the list. The loop measures the texts
  // themselves, since a list could also shorten them without scrolling.
  EXPECT_EQ(p->horizontalScrollBar()->maximum(), 0);
  for (int i = 0; i < p->count(); ++i)
    EXPECT_LE(p->fontMetrics().horizontalAdvance(p->item(i)->text()), p->viewport()->width())
        << p->item(i)->text().toStdString();
}

// Help, Cancel and OK of the AppDepot show the dialog-button pictures, as every dialog's bar does.
TEST_F(DurIdizaDesigner, TheAppDepotButtonsShowTheirPictures) {
  // The picture needs a size and a fill: an icon made from an empty pixmap is null and would fail
  // the check below.
  QPixmap picture(20, 10);
  picture.fill(Qt::red);
  const TDlgButtonPicturesSource previous = SetDlgButtonPicturesSource([picture] {
    return TDlgButtonPictures{{picture, picture, picture}, {}};
  });
  TAppDepotForm* depot = GetAppDepotForm(&Form);
  // Calling show on a visible window sends no show event, so the form is hidden first to be shown
  // anew under the new picture source.
  depot->hide();
  depot->show();
  for (const char* name : {"HelpAction", "CancelAction", "OkAction"}) {
    auto* a = depot->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_TRUE(a) << name;
    EXPECT_FALSE(a->icon().isNull()) << name;
  }
  depot->close();
  // The source is shared by the dialogs of the program, so the earlier one goes back before the
  // next test.
  SetDlgButtonPicturesSource(previous);
}

// Runs one graph to its end and compares its tree with ape's and with the one from the menu. Then
// it follows what happens to the workflow when its window and its nodes go.
TEST_F(DurIdizaDesigner, ExecuteOpensTheMenusNJTreeAndApes) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode *in = nullptr, *nj = nullptr, *out = nullptr;
  BuildNJGraph(f, in, nj, out);
  SetNJOptions(f, nj);
  const std::string fasta = test::DataPath("distance/fixture_alignment.fasta").string();
  ChooseInput(f, in, fasta);
  RecordingUI().Clear();
  QueueNucleotideAnswers(1);
  // Launched by hand and not through Execute, which would wait for the end: the next steps need
  // the workflow while it is still running.
  ClickTool(f, "LaunchWorkflowAction");
  EXPECT_FALSE(IsPrototyperMode());
  // A second Execute while the first runs is refused.
  ASSERT_TRUE(f->Workflow());
  ASSERT_TRUE(f->Workflow()->IsRunning);
  ClickTool(f, "LaunchWorkflowAction");
  EXPECT_TRUE(
      Shown("Aborting workflow launch because another workflow is already running. Please wait for "
            "the currently running workflow to finish."));
  ASSERT_TRUE(WaitForDone(f)) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(f->Workflow()->IsSuccess) << f->Workflow()->Messages.Text();
  std::vector<TTreeViewForm*> explorers;
  // The workflow can report its end before the explorer is on screen, so the window gets some time
  // of its own. The lambda stores the list and tests it in one step.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(explorers = NewExplorers(Before)).empty(); }, 10000));
  ASSERT_EQ(explorers.size(), 1u);
  test::SaveScreenshot(explorers[0], "duridiza_nj_tree");
  const auto ours = EdgesOf(NewickOf(explorers[0]));
  // The node's element knows the window it opened.
  ASSERT_TRUE(out->Element);
  EXPECT_TRUE(out->Element->HasResultForms());
  const auto ape = EdgesOf(test::ReadTextFile(test::DataPath("distance/nj_k80.tre").string()));
  ASSERT_EQ(ours.size(), ape.size());
  // A Robinson-Foulds distance of 0 means the same splits, that is, the same unrooted shape. The
  // lengths are compared separately.
  EXPECT_EQ(test::RobinsonFoulds(ours, ape), 0);
  EXPECT_LT(test::MaxLengthDifference(ours, ape), 1e-6);
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());

  // The Phylogeny menu on the same file gives the same tree.
  Before = QApplication::topLevelWidgets();
  // The menu's analysis takes its options from the scripted source, so the same two rows are set
  // there as on the NJ node. Otherwise the two trees would rest on different distances.
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Neighbor-Joining Tree..."});
  std::vector<TTreeViewForm*> menu;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(menu = NewExplorers(Before)).empty(); }, 20000));
  const auto fromMenu = EdgesOf(NewickOf(menu[0]));
  EXPECT_EQ(test::RobinsonFoulds(ours, fromMenu), 0);
  // A far tighter bound than against ape, since both trees are computed by this program from the
  // same file with the same options.
  EXPECT_LT(test::MaxLengthDifference(ours, fromMenu), 1e-12);

  // The memo numbers its messages, newest first.
  const QStringList lines = f->MessagesMemo()->toPlainText().split('\n');
  ASSERT_GE(lines.size(), 11);
  EXPECT_TRUE(lines.front().startsWith(QString::number(lines.size() - 1) + ". "))
      << lines.front().toStdString();
  EXPECT_TRUE(lines.contains(QRegularExpression("^11\\. .*")));

  // Closing the tree window takes it off the element's list; the workflow then goes with the next launch
  // while the window's analysis is already gone.
  delete explorers[0];
  // The node's element must not keep a pointer to a deleted window.
  EXPECT_FALSE(out->Element->HasResultForms());
  while (f->NodeList().Count() > 0) f->NodeList().Remove(f->NodeList().Node(0));
  ClickTool(f, "LaunchWorkflowAction");
  // The empty graph gives no new workflow, and the old one has been released, so the designer
  // holds none.
  EXPECT_EQ(f->Workflow(), nullptr);

  // A failure of 250 characters is shown cut to 200.
  TWorkflow failed;
  failed.AddFailure(std::string(250, 'x'));
  RecordingUI().Clear();
  // The finished workflow is handed straight to the designer's end handler, since no real run
  // fails with a text of a known length.
  f->WorkflowDone(failed);
  EXPECT_TRUE(Shown("Workflow returned failure status: " + std::string(200, 'x')));
  // Together the two checks fix the cut: 200 characters are there and a 201st is not.
  EXPECT_FALSE(Shown(std::string(201, 'x')));
}

// The first run has to ask about the file; the second must use those answers, replace the old
// result window and give the same tree.
TEST_F(DurIdizaDesigner, ASecondRunAndAReopenedDesignerAskNothing) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode *in = nullptr, *nj = nullptr, *out = nullptr;
  BuildNJGraph(f, in, nj, out);
  SetNJOptions(f, nj);
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  Execute(f);
  EXPECT_TRUE(Shown("Protein-coding nucleotide sequence data?"));
  std::vector<TTreeViewForm*> first;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(first = NewExplorers(Before)).empty(); }, 10000));
  ASSERT_EQ(first.size(), 1u);
  // Becomes null by itself when the window is deleted, so it can be tested after the second run,
  // where a plain pointer could dangle.
  const QPointer<TTreeViewForm> firstWindow = first[0];
  const std::string firstTree = NewickOf(first[0]);

  // The run computes the last run's tree again: its window goes without a question.
  RecordingUI().Clear();
  ClickTool(f, "LaunchWorkflowAction");
  // No answers are queued for this run, so a question would show up in the recorded texts.
  ASSERT_TRUE(WaitForDone(f)) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(f->Workflow()->IsSuccess) << f->Workflow()->Messages.Text();
  for (const char* question :
       {"The data file does not state its data type", "Protein-coding nucleotide sequence data?"})
    EXPECT_FALSE(Shown(question)) << question;
  // Waits for the exchange to be complete: one explorer, and not the first one. While both windows
  // or neither are open, the condition does not hold.
  std::vector<TTreeViewForm*> second;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return (second = NewExplorers(Before)).size() == 1 && second[0] != firstWindow; }, 10000))
      << NewExplorers(Before).size();
  EXPECT_TRUE(!firstWindow || !firstWindow->isVisible());
  EXPECT_FALSE(Shown("will discard its results."));
  EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(NewickOf(second[0]), firstTree);
  ASSERT_TRUE(out->Element);
  EXPECT_TRUE(out->Element->HasResultForms());

  // The designer, closed and opened again after the runs, keeps the data kind its graph was built for.
  f->close();
  bool asked = false;
  // The prompt should not come. The handler is there to notice it and close it if it does, so that
  // the test fails and does not hang in a modal loop.
  test::WhenModal<TProtoDataTypeDlg>(
      [&asked](TProtoDataTypeDlg* dlg) {
        asked = true;
        QTest::mouseClick(dlg->OkBtn, Qt::LeftButton);
      },
      1500);
  test::ClickDropDown(Form.findChild<QToolButton*>(QStringLiteral("DataBtn")), "Open Workflow Tools...");
  ASSERT_TRUE(test::ProcessEventsUntil([f] { return f->isVisible(); }, 3000));
  // The designer can be visible before a late prompt opens, so the prompt gets a little more time
  // before its absence counts.
  QTest::qWait(300);
  EXPECT_FALSE(asked);
  EXPECT_EQ(Form.RunMode(), 2);
  EXPECT_EQ(f->NodeList().Count(), 3);
}

TEST_F(DurIdizaDesigner, ACaptionAfterNJFailsAndAnEmptyGraphIsRefused) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  ClickTool(f, "LaunchWorkflowAction");
  EXPECT_TRUE(
      Shown("Error when generating workflow: ERROR in GenerateWorkflow: failed to find the workflow "
            "starting point"));
  // A graph that cannot be turned into a workflow leaves none behind, unlike the run below, which
  // starts and then fails.
  EXPECT_EQ(f->Workflow(), nullptr);

  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  // The caption node is neither moved nor linked to the NJ node.
  AddFromPalette(f, "caption expert");
  Place(f, nj, 280, 60);
  Place(f, in, 20, 60);
  Drag(f->NodePanel(), PinAt(in->GetOutput(0)), PinAt(nj->PinOfKind("alignment", 0)));
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  RecordingUI().Clear();
  QueueNucleotideAnswers(1);
  ClickTool(f, "LaunchWorkflowAction");
  ASSERT_TRUE(WaitForDone(f)) << ::testing::PrintToString(Texts());
  // The launch is accepted and the failure comes from running the last step, so there is a
  // workflow that ended without success.
  EXPECT_FALSE(f->Workflow()->IsSuccess);
  EXPECT_TRUE(Shown("Workflow returned failure status: workflow element failed to perform operation"))
      << ::testing::PrintToString(Texts());
}

TEST_F(DurIdizaDesigner, AFolderOfThreeFilesOpensThreeTrees) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  const fs::path folder = Dir / "folder";
  fs::create_directories(folder);
  // The files are written in the test's folder and then moved, so the folder given to the iterator
  // holds these three and nothing else.
  for (int dropped : {1, 5, 9})
    fs::rename(FixtureWithout(dropped), folder / ("file_" + std::to_string(dropped) + ".fas"));
  TGuiWorkflowNode* it = AddFromPalette(f, "file iterator");
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  TGuiWorkflowNode* out = AddFromPalette(f, "tree explorer");
  Place(f, out, 560, 60);
  Place(f, nj, 280, 60);
  Place(f, it, 20, 60);
  Drag(f->NodePanel(), PinAt(it->GetOutput(0)), PinAt(nj->PinOfKind("alignment", 0)));
  // One NJ node and one explorer node serve the three files, and each file must still get a window
  // of its own.
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
  f->ChooseFolder = [folder] { return folder.string(); };
  Click(f->NodePanel(), ButtonOf(it));
  ASSERT_EQ(dynamic_cast<TGuiInputIteratorNode*>(it)->GetItemCount(), 3);
  RecordingUI().Clear();
  // Six answers, two for each file, because the files are opened one after another and each of
  // them asks.
  QueueNucleotideAnswers(3);
  ClickTool(f, "LaunchWorkflowAction");
  ASSERT_TRUE(WaitForDone(f, 90000)) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(f->Workflow()->IsSuccess) << f->Workflow()->Messages.Text();
  QCoreApplication::processEvents();
  const auto explorers = NewExplorers(Before);
  ASSERT_EQ(explorers.size(), 3u);
  // Each tree has the eleven taxa of its file.
  for (TTreeViewForm* w : explorers) {
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewick(NewickOf(w), nullptr));
    // Twelve taxa less the one left out of that file.
    EXPECT_EQ(list.NoOfOTUs(), 11);
  }
  EXPECT_NE(f->MessagesMemo()->toPlainText().toStdString().find("Workflow completed successfully"),
            std::string::npos);
}

TEST_F(DurIdizaDesigner, MuscleAlignsBeforeNJ) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  // The fixture with seeded deletions: rows of different lengths that need aligning.
  std::mt19937 rng(20261217);
  const fs::path raw = Dir / "unaligned.fas";
  {
    std::ifstream in(test::DataPath("distance/fixture_alignment.fasta"));
    std::ofstream out(raw);
    for (std::string line; std::getline(in, line);) {
      // Three cuts of one to three characters take at most 9 from a sequence line. The position is
      // drawn within the current length, so a line must hold more than 6 characters for the third
      // cut to have something to choose from. The fixed seed repeats the same cuts on each run.
      if (!line.empty() && line[0] != '>')
        for (int k = 0; k < 3; ++k) line.erase(rng() % line.size(), 1 + rng() % 3);
      out << line << "\n";
    }
  }
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* muscle = AddFromPalette(f, "Align by MUSCLE");
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  TGuiWorkflowNode* out = AddFromPalette(f, "tree explorer");
  // The four nodes stand in two rows, later ones moved first, so that no box covers a pin needed
  // by the drags.
  Place(f, out, 560, 300);
  Place(f, nj, 280, 300);
  Place(f, muscle, 280, 60);
  Place(f, in, 20, 60);
  Drag(f->NodePanel(), PinAt(in->GetOutput(0)), PinAt(muscle->GetInput(0)));
  Drag(f->NodePanel(), PinAt(muscle->GetOutput(0)), PinAt(nj->PinOfKind("alignment", 0)));
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
  ASSERT_EQ(muscle->GetOutput(0)->Connected, nj->PinOfKind("alignment", 0));
  ChooseInput(f, in, raw.string());
  RecordingUI().Clear();
  // Two pairs of answers: the sequences pass through the data questions once for the raw file and
  // once for the aligned one.
  QueueNucleotideAnswers(2);
  ClickTool(f, "LaunchWorkflowAction");
  ASSERT_TRUE(WaitForDone(f, 120000)) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(f->Workflow()->IsSuccess)
      << f->Workflow()->Messages.Text() << ::testing::PrintToString(Texts());
  std::vector<TTreeViewForm*> explorers;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(explorers = NewExplorers(Before)).empty(); }, 10000));
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(NewickOf(explorers[0]), nullptr));
  EXPECT_EQ(list.NoOfOTUs(), 12);
  // The tree's window names the file the user chose.
  EXPECT_NE(explorers[0]->windowTitle().toStdString().find("unaligned.fas"), std::string::npos)
      << explorers[0]->windowTitle().toStdString();
  ExpectNoPrivateFileInTitles();
  // The aligned rows are the active data; their file lives in the private temporary folder while its
  // element does.
  ASSERT_TRUE(ActiveData().HasActiveSequenceData());
  auto* aligner = dynamic_cast<TWorkflowAlignmentElement*>(muscle->Element);
  ASSERT_TRUE(aligner);
  // Copied, because the element that owns the path is gone when the file is looked for at the end.
  const std::string temp = aligner->TempAlignmentFile;
  EXPECT_EQ(temp.rfind(GetTempDirectory(), 0), 0u) << temp;
  EXPECT_TRUE(fs::exists(temp));
  // A new launch frees the old workflow (the empty graph fails to generate): the file goes with it.
  while (f->NodeList().Count() > 0) f->NodeList().Remove(f->NodeList().Node(0));
  ClickTool(f, "LaunchWorkflowAction");
  EXPECT_FALSE(fs::exists(temp));
}

// Pairwise distances shown in their window and loaded as the data of the next step, both equal to ape's.
TEST_F(DurIdizaDesigner, PairwiseDistancesOpenTheirMatrixAndBecomeTheActiveData) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* dist = AddFromPalette(f, "Pairwise Distances");
  TGuiWorkflowNode* out = AddFromPalette(f, "distance matrix explorer");
  Chain(f, in, dist, "alignment", out, "distance matrix");
  // Gives the distance node the K2P model and pairwise deletion, the combination ApeK80 picks from
  // the peer's table.
  SetNJOptions(f, dist);
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  Execute(f);
  const auto ape = ApeK80();
  ASSERT_EQ(ape.size(), 66u);
  std::vector<TDisplayMatrixDlg*> windows;
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return !(windows = NewWindows<TDisplayMatrixDlg>()).empty(); }, 10000));
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(out->Element->HasResultForms());
  TD_DisplayMatrix* m = windows[0]->Matrix();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->NoOfRows, 12);
  int compared = 0;
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j) {
      bool invalid = false, se = false;
      // The matrix counts its cells from 1 and its row names from 0, so the pair i = 1, j = 0 is
      // read from cell (2, 1) and named by rows 1 and 0.
      const double v = m->GetValue(i + 1, j + 1, invalid, se);
      const double a = ApeDistance(ape, m->GetRowName(i), m->GetRowName(j));
      // Stops on a pair that the peer's table lacks, where the -1 would otherwise look like a
      // wrong distance.
      ASSERT_GE(a, 0) << m->GetRowName(i) << " " << m->GetRowName(j);
      EXPECT_FALSE(invalid);
      EXPECT_NEAR(v, a, 1e-9) << m->GetRowName(i) << " " << m->GetRowName(j);
      ++compared;
    }
  EXPECT_EQ(compared, 66);
  // The same distances, read back from the file the estimate wrote, are now the active data.
  ASSERT_TRUE(ActiveData().HasActiveDistanceData());
  // Loading the distances replaces the alignment; the two kinds are not active together here.
  EXPECT_FALSE(ActiveData().HasActiveSequenceData());
  TD_InputDistdata* data = D_InputDistData();
  ASSERT_TRUE(data);
  ASSERT_EQ(data->NoOfTaxa, 12);
  const auto& taxa = data->OtuInfos->OtuList;
  // This container counts from 0, unlike the result window's matrix. The names come from its own
  // taxon list, so a changed order of taxa would not matter.
  for (int i = 1; i < 12; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_NEAR(data->GetDistance(i, j), ApeDistance(ape, taxa[i]->Name, taxa[j]->Name), 1e-9)
          << taxa[i]->Name << " " << taxa[j]->Name;
  test::SaveScreenshot(windows[0], "duridiza_distances");
}

// Distances > NJ: the tree is built from the loaded distances and equals ape's nj on them.
TEST_F(DurIdizaDesigner, NJAfterPairwiseDistancesWorksOnTheLoadedDistances) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* dist = AddFromPalette(f, "Pairwise Distances");
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  TGuiWorkflowNode* out = AddFromPalette(f, "tree explorer");
  // The explorer goes to a row of its own because Chain fills the three places of the upper one.
  Place(f, out, 560, 300);
  Chain(f, in, dist, "alignment", nj, "distance matrix");
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
  // Just the distance node gets options. The NJ node keeps its defaults, which would show in the
  // caption if they were used by mistake.
  SetNJOptions(f, dist);
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  Execute(f);
  std::vector<TTreeViewForm*> explorers;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(explorers = NewExplorers(Before)).empty(); }, 10000));
  EXPECT_TRUE(ActiveData().HasActiveDistanceData());
  EXPECT_NE(explorers[0]->windowTitle().toStdString().find("fixture_alignment.fasta"), std::string::npos)
      << explorers[0]->windowTitle().toStdString();
  ExpectNoPrivateFileInTitles();
  const auto ours = EdgesOf(NewickOf(explorers[0]));
  const auto ape = EdgesOf(test::ReadTextFile(test::DataPath("distance/nj_k80.tre").string()));
  ASSERT_EQ(ours.size(), ape.size());
  EXPECT_EQ(test::RobinsonFoulds(ours, ape), 0);
  EXPECT_LT(test::MaxLengthDifference(ours, ape), 1e-6);
  // The NJ step read the matrix the distance step computed: its legend says how that step computed it,
  // and the NJ node's own (unused) distance model is not named.
  explorers[0]->UpdateCaption();
  // Read after UpdateCaption, so the legend belongs to the tree as it stands. The phrases looked
  // for name the K2P method, the unit, the twelve sequences and pairwise deletion, which are the
  // distance step's settings.
  const std::string caption = explorers[0]->CaptionHtml();
  for (const char* present :
       {"The evolutionary distances were computed using the Kimura 2-parameter method [",
        "are in the units of the number of base substitutions per site.",
        "The analytical procedure encompassed 12 nucleotide sequences.",
        "The pairwise deletion option was applied to all ambiguous positions for each sequence pair"})
    EXPECT_NE(caption.find(present), std::string::npos) << present << "\n" << caption;
  for (const char* absent : {"provided by the user", "Composite Likelihood"})
    EXPECT_EQ(caption.find(absent), std::string::npos) << absent << "\n" << caption;
}

// Names with underscores pass from the alignment through the distances to the tree unchanged.
TEST_F(DurIdizaDesigner, TaxonNamesKeepTheirFormThroughTheSteps) {
  const fs::path fasta = Dir / "underscored.fas";
  {
    std::ifstream in(test::DataPath("distance/fixture_alignment.fasta"));
    std::ofstream out(fasta);
    // Position 6 is the first character after ">Taxon", so ">Taxon01" becomes ">Sp_01". Sequence
    // lines pass unchanged.
    for (std::string line; std::getline(in, line);)
      out << (line.rfind(">Taxon", 0) == 0 ? ">Sp_" + line.substr(6) : line) << "\n";
  }
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* dist = AddFromPalette(f, "Pairwise Distances");
  TGuiWorkflowNode* nj = AddFromPalette(f, "Tree Construction (NJ)");
  TGuiWorkflowNode* out = AddFromPalette(f, "tree explorer");
  Place(f, out, 560, 300);
  Chain(f, in, dist, "alignment", nj, "distance matrix");
  Drag(f->NodePanel(), PinAt(nj->GetOutput(0)), PinAt(out->GetInput(0)));
  SetNJOptions(f, dist);
  ChooseInput(f, in, fasta.string());
  Execute(f);
  std::vector<TTreeViewForm*> explorers;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(explorers = NewExplorers(Before)).empty(); }, 10000));
  // Sets are compared, since the tree may list its taxa in another order than the file.
  std::set<std::string> inTree;
  const TStringList names = explorers[0]->CurrentTreeBox()->GetOTUNames();
  for (int i = 0; i < names.Count(); ++i) inTree.insert(names[i]);
  std::set<std::string> wanted;
  for (int i = 1; i <= 12; ++i) wanted.insert(Format("Sp_%.2d", i));
  EXPECT_EQ(inTree, wanted);
  ASSERT_TRUE(D_InputDistData());
  std::set<std::string> inData;
  // The names are checked in the loaded distances too, which tells a name changed on the way into
  // the data from one changed in the tree.
  for (const auto& o : D_InputDistData()->OtuInfos->OtuList) inData.insert(o->Name);
  EXPECT_EQ(inData, wanted);
}

// FASTA > model selection > spreadsheet: the workbook replaces an old file and reads back (openpyxl) with
// the candidates' fits equal to IQ-TREE's on the same alignment.
TEST_F(DurIdizaDesigner, AModelSelectionWritesItsWorkbook) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* ms = AddFromPalette(f, "Model Selection (ML)");
  TGuiWorkflowNode* out = AddFromPalette(f, "spreadsheet");
  Place(f, out, 560, 60);
  Chain(f, in, ms, "alignment");
  // The spreadsheet node has no input pin, so it stays unlinked and follows the model selection
  // just by being in the graph.
  EXPECT_EQ(out->InputCount(), 0);
  SetOptions(f, ms, {{"Number of Threads", "4"}});
  ChooseInput(f, in, Dna30Fasta().string());
  const fs::path book = Dir / "models.xlsx";
  { std::ofstream(book) << "an earlier run"; }
  // Replaces the save dialog; the click on the node's button below takes the path from it.
  f->ChooseSaveFile = [book](const std::string&) { return book.string(); };
  Click(f->NodePanel(), ButtonOf(out));
  Execute(f, 1, 300000);
  // The peer ran on the tree the selection built for itself (tests/data/modeltest/dna30_nj.nwk).
  {
    auto* calc = dynamic_cast<TNativeCalculation*>(ms->Element);
    ASSERT_TRUE(calc && calc->AnalysisInfo && calc->AnalysisInfo->MyMLAnalyzer);
    TAnalysisInfo& info = *calc->AnalysisInfo;
    // Likelihoods can be compared just on the same tree, so the tree that the selection starts
    // from is built again and must have the shape of the peer's.
    auto tree = info.MyMLAnalyzer->MakeDistanceTree(true);
    TTreeList ours, peerTree;
    std::string text;
    ours.TreeDataToNewick(tree, info.MyOtuNames, text);
    ASSERT_TRUE(ours.ImportFromNewick(text, &info.MyOtuNames));
    ASSERT_TRUE(peerTree.ImportFromNewick(
        test::ReadTextFile(test::DataPath("modeltest/dna30_nj.nwk").string()), &info.MyOtuNames));
    EXPECT_EQ(test::RobinsonFoulds(test::UnrootedEdges(ours[0]), test::UnrootedEdges(peerTree[0])), 0);
  }
  ASSERT_TRUE(fs::exists(book));
  // Exactly one file was handed over for opening, and it is the workbook.
  ASSERT_EQ(Opened, std::vector<std::string>{book.string()});
  const auto sheets = test::ReadBack("xlsx", book);
  ASSERT_TRUE(sheets.is_array());
  ASSERT_EQ(sheets.size(), 26u);
  EXPECT_EQ(sheets[0]["name"], "Info");
  std::map<int, std::map<int, nlohmann::json>> cells;
  // Row 0 holds the headings. Cells are kept by row and column, so a cell missing from the sheet
  // does not shift the others.
  for (const auto& cell : sheets[0]["cells"]) cells[cell["r"]][cell["c"]] = cell["v"];
  int lnLColumn = -1, bicColumn = -1;
  // The columns are found by their headings, so the test does not depend on where they stand.
  for (const auto& [c, v] : cells[0]) {
    if (v == "lnL") lnLColumn = c;
    if (v == "BIC") bicColumn = c;
  }
  ASSERT_GE(lnLColumn, 0);
  ASSERT_GE(bicColumn, 0);
  const auto peer = ModelFinderDna();
  std::vector<std::pair<double, double>> bic;  // (peer, ours) in our order
  for (int r = 1; r <= 24; ++r) {
    const std::string name = cells[r][0].get<std::string>();
    const auto it = peer.find(PeerModelName(name));
    // The peer's table does not cover each of the 24 models. The count after the loop makes sure
    // that 20 were really compared.
    if (it == peer.end()) continue;
    SCOPED_TRACE(name);
    // The fits with gamma end within 0.1 log units of each other (ours is the higher one here).
    EXPECT_NEAR(cells[r][lnLColumn].get<double>(), it->second.first, 0.1);
    // Twice the tolerance of lnL, because BIC contains -2 lnL: a difference of 0.1 there is 0.2
    // here.
    EXPECT_NEAR(cells[r][bicColumn].get<double>(), it->second.second, 0.2);
    bic.emplace_back(it->second.second, cells[r][bicColumn].get<double>());
  }
  EXPECT_EQ(bic.size(), 20u);
  // Ascending BIC, in the peer's order too.
  for (size_t k = 1; k < bic.size(); ++k) {
    EXPECT_LE(bic[k - 1].second, bic[k].second);
    // Checks the ranking as well as the values: two models with close BICs could each be within
    // tolerance and still stand in the wrong order.
    EXPECT_LT(bic[k - 1].first, bic[k].first);
  }
}

// A Newick input on the user-tree node's tree pin becomes its request's tree file: the ML fit runs on that
// tree, whose log likelihood equals IQ-TREE's on it (tests/data/modeltest/modelfinder_dna.tsv, K2P+G4).
TEST_F(DurIdizaDesigner, ATreeFileInputIsTheUserTreeOfTheAnalysis) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* at = AddFromPalette(f, "Analyze Tree (ML)");
  TGuiWorkflowNode* out = AddFromPalette(f, "tree explorer");
  TGuiWorkflowNode* tree = AddFromPalette(f, "newick tree");
  // The Newick node was added last and lies on top, so it is moved away before Chain places the
  // other three.
  Place(f, tree, 20, 300);
  Chain(f, in, at, "alignment", out, "tree");
  Drag(f->NodePanel(), PinAt(tree->GetOutput(0)), PinAt(at->PinOfKind("tree", 0)));
  ASSERT_EQ(tree->GetOutput(0)->Connected, at->PinOfKind("tree", 0));
  SetOptions(f, at,
             {{"Model/Method", "Kimura 2-parameter model"},
              {"Rates among Sites", "Gamma Distributed (G)"},
              {"No of Discrete Gamma Categories", "4"}});
  ChooseInput(f, in, Dna30Fasta().string());
  const std::string nwk = test::DataPath("modeltest/dna30.nwk").string();
  // The second call replaces the file chooser of the first, and each node keeps the path it was
  // given.
  ChooseInput(f, tree, nwk);
  test::SaveScreenshot(f, "duridiza_user_tree");
  Execute(f, 1, 120000);
  EXPECT_EQ(dynamic_cast<TNativeCalculation*>(at->Element)->ProcessPack->Settings.Values("User Tree File"),
            nwk);
  std::vector<TTreeViewForm*> explorers;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !(explorers = NewExplorers(Before)).empty(); }, 10000));
  TStringList names;
  // The simulated taxa are s01 to s30. Both trees are read against this list, which makes their
  // edges comparable.
  for (int i = 1; i <= 30; ++i) names.Add(Format("s%.2d", i));
  TTreeList ours, given;
  ASSERT_TRUE(ours.ImportFromNewick(NewickOf(explorers[0]), &names));
  ASSERT_TRUE(given.ImportFromNewick(test::ReadTextFile(nwk), &names));
  // The analysis may fit the branch lengths but must keep the shape of the tree it was given.
  EXPECT_EQ(test::RobinsonFoulds(test::UnrootedEdges(ours[0]), test::UnrootedEdges(given[0])), 0);
  ASSERT_TRUE(explorers[0]->Session().Analyzer);
  EXPECT_NEAR(static_cast<double>(explorers[0]->Session().Analyzer->GetLogLikelihood()), -22415.6099, 0.1);
}

// FASTA > model selection > caption: the "Models Test" window opens with the models by ascending BIC, as
// IQ-TREE's fits on the same tree rank them, and belongs to the caption's element and to the model
// selection's, whose request opened it.
TEST_F(DurIdizaDesigner, AModelSelectionCaptionOpensTheModelsTestWindow) {
  KEST_NEEDS_BROWSER();
  InstallBrowserWindows();
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* ms = AddFromPalette(f, "Model Selection (ML)");
  TGuiWorkflowNode* out = AddFromPalette(f, "caption expert");
  Place(f, out, 560, 60);
  Chain(f, in, ms, "alignment");
  SetOptions(f, ms, {{"Number of Threads", "4"}});
  ChooseInput(f, in, Dna30Fasta().string());
  Execute(f, 1, 300000);
  std::vector<TKestBrowserFrm*> windows;
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return !(windows = NewWindows<TKestBrowserFrm>()).empty(); }, 10000));
  ASSERT_EQ(windows.size(), 1u);
  TKestBrowserFrm* w = windows[0];
  EXPECT_EQ(w->windowTitle(), "Models Test");
  EXPECT_TRUE(out->Element->HasResultForms());
  EXPECT_EQ(ms->Element->ResultForms(), std::vector<TResultForm>{static_cast<QWidget*>(w)});
  QStringList rows;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        // The script runs over the table's rows, drops the heading row and returns the first cell
        // of each, one name per line. The page fills in its own time, so it is run again until 24
        // rows are there.
        rows = test::RunInPage(w->CurrentPage(),
                               "Array.from(document.querySelectorAll('table tr')).slice(1).map(function(r){"
                               "return r.cells[0].innerText.trim();}).join('\\n')")
                   .split('\n', Qt::SkipEmptyParts);
        return rows.size() >= 24;
      },
      test::kWebWaitMs));
  const auto peer = ModelFinderDna();
  std::vector<double> bic;
  // Takes the names in the order of the page and the BIC from the peer's table, so it is the
  // ranking that is checked and not the figures shown.
  for (const QString& r : rows)
    if (const auto it = peer.find(PeerModelName(r.toStdString())); it != peer.end())
      bic.push_back(it->second.second);
  ASSERT_EQ(bic.size(), 20u);
  for (size_t k = 1; k < bic.size(); ++k)
    EXPECT_LT(bic[k - 1], bic[k]) << rows[static_cast<int>(k)].toStdString();
  test::SaveScreenshot(w, "duridiza_models_test");
  // The window is on the lists of two elements, and its deletion must take it off both.
  delete w;
  EXPECT_FALSE(out->Element->HasResultForms());
  EXPECT_TRUE(ms->Element->ResultForms().empty());
}

// An overall mean has no matrix of taxa to load: its value is shown (ape's mean of the K80 matrix,
// tests/data/distance/group_means.txt) and the sequence data stay active.
TEST_F(DurIdizaDesigner, AnOverallMeanIsShownAndLeavesTheSequenceData) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* mean = AddFromPalette(f, "Overall Mean Distance");
  TGuiWorkflowNode* out = AddFromPalette(f, "distance matrix explorer");
  Chain(f, in, mean, "alignment", out, "distance matrix");
  SetNJOptions(f, mean);
  ChooseInput(f, in, test::DataPath("distance/fixture_alignment.fasta").string());
  Execute(f);
  std::vector<TDisplayMatrixDlg*> windows;
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return !(windows = NewWindows<TDisplayMatrixDlg>()).empty(); }, 10000));
  TD_DisplayMatrix* m = windows[0]->Matrix();
  ASSERT_TRUE(m);
  bool invalid = false, se = false;
  // The single mean stands in the first cell, counted from 1.
  EXPECT_NEAR(m->GetValue(1, 1, invalid, se), 0.36639285611842981, 1e-9);
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());
}

// A model selection stopped from its progress window ends the run with the reason; the next Execute runs.
TEST_F(DurIdizaDesigner, AStoppedModelSelectionEndsTheRun) {
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "fasta alignment");
  TGuiWorkflowNode* ms = AddFromPalette(f, "Model Selection (ML)");
  TGuiWorkflowNode* out = AddFromPalette(f, "caption expert");
  Place(f, out, 560, 60);
  Chain(f, in, ms, "alignment");
  SetOptions(f, ms, {{"Number of Threads", "1"}});
  ChooseInput(f, in, Dna30Fasta().string());
  RecordingUI().Clear();
  // These answers belong to the data file. The two for the stop are queued later, when the
  // progress window is up, so the replies stay in the order of the questions.
  QueueNucleotideAnswers(1);
  ClickTool(f, "LaunchWorkflowAction");
  TRuntimeProgressDlg* p = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        // Looks for the progress window afresh on each turn, since it appears some time after the
        // launch, when the file has been read and the analysis started.
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<TRuntimeProgressDlg*>(w); d && d->isVisible()) p = d;
        return p != nullptr;
      },
      60000))
      << ::testing::PrintToString(Texts());
  RecordingUI().QueueAnswer(mrYes);  // stop?
  RecordingUI().QueueAnswer(mrNo);   // no partial result
  QTest::mouseClick(p->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForDone(f, 120000)) << ::testing::PrintToString(Texts());
  EXPECT_FALSE(f->Workflow()->IsSuccess);
  EXPECT_TRUE(Shown("Workflow returned failure status: the model selection was stopped"))
      << ::testing::PrintToString(Texts());
  // The workflow can end before the stopped threads have freed themselves, so the test waits for
  // them before it removes the nodes and launches again.
  test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000);
  // Not refused as still running: the empty graph's own error comes.
  while (f->NodeList().Count() > 0) f->NodeList().Remove(f->NodeList().Node(0));
  RecordingUI().Clear();
  ClickTool(f, "LaunchWorkflowAction");
  EXPECT_TRUE(
      Shown("Error when generating workflow: ERROR in GenerateWorkflow: failed to find the workflow "
            "starting point"));
}

// A native file with a coding gene, run in a workflow laid out for non-coding data: every site counts,
// as the layout offers no codon positions to leave out.
TEST_F(DurIdizaDesigner, ACodingFileUnderANonCodingLayoutKeepsItsSites) {
  const fs::path kst = Dir / "coding.kst";
  // The file states its data type and marks the gene as coding from position 1, so the run needs
  // no answers and Execute is called with 0 files.
  test::WriteFileBytes(kst,
                       "#kest\n!Format DataType=Nucleotide NSeqs=4 NSites=12;\n"
                       "!Gene=g Domain=e Property=Coding CodonStart=1;\n"
                       "#a ATGAAACCCGGG\n#b ATGAAGCCCGGA\n#c ATGCAACCTGGG\n#d ATAAAACCCGTG\n");
  TWorkflowForm* f = OpenTools();
  ASSERT_TRUE(f);
  TGuiWorkflowNode* in = AddFromPalette(f, "kest alignment");
  TGuiWorkflowNode* dist = AddFromPalette(f, "Pairwise Distances");
  TGuiWorkflowNode* out = AddFromPalette(f, "distance matrix explorer");
  Chain(f, in, dist, "alignment", out, "distance matrix");
  ChooseInput(f, in, kst.string());
  Execute(f, 0);
  for (const std::string& t : Texts()) EXPECT_EQ(t.find("common sites"), std::string::npos) << t;
  std::vector<TDisplayMatrixDlg*> windows;
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return !(windows = NewWindows<TDisplayMatrixDlg>()).empty(); }, 10000));
  TD_DisplayMatrix* m = windows[0]->Matrix();
  ASSERT_TRUE(m);
  ASSERT_EQ(m->NoOfRows, 4);
  // a and b differ at 2 of 12 sites; the p-distance or any model gives more than nothing.
  bool invalid = false, se = false;
  // Sequences a and b differ at sites 6 and 12, both third codon positions. Counting the twelve
  // sites gives a p-distance of 2 / 12, about 0.17; with third positions left out the two would be
  // identical and the distance 0.
  EXPECT_GT(m->GetValue(2, 1, invalid, se), 0.1);
  EXPECT_FALSE(invalid);
}

}  // namespace
}  // namespace kest
