// The questions that come between a command and its result, answered by clicking the real dialog: the
// result window stays after the parsimony branch-length question, the buttons of the active-data question
// show what they do, and none of their text is cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>

#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessTreeCmds.h"
#include "results/TreeExplorerWindow.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace question_dialogs_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Scripted answers for every question but the shared custom message dialog, which is shown and clicked.
class TRealCustomDialogUI : public test::TAnsweringQtUI {
 public:
  int CustomMessageDlg(TCustomMsgRequest& request) override {
    return TQtUIServices::CustomMessageDlg(request);
  }
};

// The caption of the picture a button of the dialog shows ("" when it shows none of the dialog's own).
QString ShownCaption(TKestCustomMsgDlg& dlg, QAction* action) {
  auto* button = qobject_cast<QToolButton*>(dlg.ToolBar1()->widgetForAction(action));
  if (!button) return {};
  const QImage shown = button->icon().pixmap(dlg.ToolBar1()->iconSize()).toImage();
  for (int i = 0; i < dlg.ButtonsImageList().size(); ++i)
    if (dlg.ButtonsImageList()[i].toImage() == shown) return TKestCustomMsgDlg::PictureCaption(i);
  return {};
}

struct TShownButtons {
  QStringList Captions;  // left to right
  std::vector<QAction*> Actions;
};
TShownButtons ShownButtons(TKestCustomMsgDlg& dlg) {
  TShownButtons shown;
  for (QAction* a : dlg.ToolBar1()->actions()) {
    if (!a->isVisible()) continue;
    shown.Captions << ShownCaption(dlg, a);
    shown.Actions.push_back(a);
  }
  return shown;
}

// Every part of the question is on the dialog whole: the text has the height its lines need, and no
// button reaches past the dialog's edge.
void ExpectNothingCutOff(TKestCustomMsgDlg& dlg) {
  QLabel* label = dlg.MsgLabel();
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
  const QRect inside = dlg.rect();
  for (QAction* a : dlg.ToolBar1()->actions()) {
    QWidget* button = dlg.ToolBar1()->widgetForAction(a);
    if (!a->isVisible() || !button) continue;
    const QRect at(button->mapTo(&dlg, QPoint(0, 0)), button->size());
    EXPECT_TRUE(inside.contains(at)) << a->objectName().toStdString();
    // The panel that holds the toolbar must not clip it either.
    QWidget* panel = dlg.ToolBar1()->parentWidget();
    EXPECT_TRUE(QRect(QPoint(0, 0), panel->size())
                    .contains(QRect(button->mapTo(panel, QPoint(0, 0)), button->size())))
        << a->objectName().toStdString();
  }
  if (dlg.CheckBox1()->isVisible()) EXPECT_GE(dlg.CheckBox1()->width(), dlg.CheckBox1()->sizeHint().width());
}

// Under a real window system the picture shows the frame as well.
void SaveQuestionPicture(TKestCustomMsgDlg& dlg, const QString& name) {
  test::SaveScreenshot(&dlg, name.toLatin1().constData());
  const char* dir = std::getenv("KEST_SCREENSHOT_DIR");
  if (!dir || QGuiApplication::platformName() != "xcb") return;
  // The window manager frames the window a moment after it is mapped.
  QTest::qWaitForWindowExposed(&dlg);
  QTest::qWait(500);
  QGuiApplication::primaryScreen()->grabWindow(0).save(
      QDir(QString::fromLocal8Bit(dir)).filePath(name + "_screen.png"));
}

// Answers the shared custom questions as they come up, each by clicking the button that shows the caption
// given for its title (Escape for a title not given), after checking that nothing of it is cut off.
class TQuestionAnswerer : public QObject {
 public:
  explicit TQuestionAnswerer(std::map<QString, QString> buttons) : FButtons(std::move(buttons)) {
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    FTimer.start(5);
  }
  std::vector<QString> Asked;            // titles, in order
  std::map<QString, QStringList> Shown;  // the buttons' captions, left to right, by title
  std::function<void(TKestCustomMsgDlg&)> OnAsked;

 private:
  void Poll() {
    auto* dlg = qobject_cast<TKestCustomMsgDlg*>(QApplication::activeModalWidget());
    if (FBusy || !dlg || !dlg->isVisible()) return;
    FBusy = true;
    const QString title = dlg->windowTitle();
    Asked.push_back(title);
    if (OnAsked) OnAsked(*dlg);
    const TShownButtons shown = ShownButtons(*dlg);
    Shown[title] = shown.Captions;
    SCOPED_TRACE(title.toStdString());
    ExpectNothingCutOff(*dlg);
    SaveQuestionPicture(*dlg, "question_" + title.toLower().remove('?').replace(' ', '_'));
    const int at = FButtons.count(title) ? static_cast<int>(shown.Captions.indexOf(FButtons[title])) : -1;
    if (at >= 0)
      QTest::mouseClick(dlg->ToolBar1()->widgetForAction(shown.Actions[at]), Qt::LeftButton);
    else
      QTest::keyClick(dlg, Qt::Key_Escape);
    FBusy = false;
  }

  std::map<QString, QString> FButtons;
  QTimer FTimer;
  bool FBusy = false;  // saving a picture runs events
};

class QuestionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    Options.SetSettingsFilePath((test::MakeTempDir("questions") / "settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    FExplorerChanges = ActiveData().Hooks.ExplorerChanges;
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetGlobalPreference(kPrefRememberReuseData, false, "False");
    SetSharedAnalysisOptions(FPrevious);
    ActiveData().Hooks.ExplorerChanges = FExplorerChanges;
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  // The simulated parsimony fixture of tests/data/pars (simulate.R: 12 taxa, 400 sites) as FASTA.
  void OpenSmallDna() {
    const fs::path file = test::MakeTempDir("questions_data") / "small.fas";
    {
      std::ifstream in(test::DataPath("pars/small.phy"));
      std::ofstream out(file);
      std::string line;
      std::getline(in, line);
      for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
    }
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(file.string(), false));
    RecordingUI().Clear();
  }
  TTreeViewForm* NewExplorer() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) return t;
    return nullptr;
  }

  TRealCustomDialogUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
  std::function<TDataExplorerChanges()> FExplorerChanges;
};

// A parsimony bootstrap from the menu asks whether to compute branch lengths once its explorer is up; the
// explorer, holding the tree, stays whichever button answers.
TEST_F(QuestionDialogs, TheParsimonyExplorerStaysAfterTheBranchLengthQuestion) {
  const struct {
    const char* Button;
    bool Lengths;
  } cases[] = {{"Yes", true}, {"No", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    OpenSmallDna();
    Options.Choices = {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "3"}};
    TQuestionAnswerer answers({{"Use the active file?", "Yes"}, {"Compute branch lengths?", c.Button}});
    QPointer<TTreeViewForm> explorer;
    bool shownWhenAsked = false;
    answers.OnAsked = [&](TKestCustomMsgDlg& dlg) {
      if (dlg.windowTitle() != "Compute branch lengths?") return;
      explorer = NewExplorer();
      shownWhenAsked = explorer && explorer->isVisible();
    };
    test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Parsimony Tree(s)"});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return answers.Asked.size() == 2; }, 60000))
        << "the questions were not asked";
    EXPECT_EQ(answers.Asked, (std::vector<QString>{"Use the active file?", "Compute branch lengths?"}));
    EXPECT_EQ(answers.Shown["Compute branch lengths?"].join(",").toStdString(), "No,Yes");
    EXPECT_TRUE(shownWhenAsked);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_FALSE(explorer.isNull()) << "the explorer went with the answer";
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_EQ(explorer->OriTreeBox().NoOfOTUs(), 12);
    EXPECT_GE(explorer->OriTreeBox().NoOfTrees(), 1);
    EXPECT_EQ(explorer->OriTreeBox().ShowBLen(), c.Lengths);
    // The window closes when the user says so.
    explorer->Explorer().Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ActiveData().CloseActiveData();
  }
}

// Before a time tree on the active data the question offers Cancel, No and Yes, each showing its own
// picture; Cancel leaves the data alone without another question, No goes on to the data-session
// question, Yes goes on to the wizard.
TEST_F(QuestionDialogs, TheActiveDataQuestionCancelsWithoutClosingTheData) {
  int wizards = 0;
  const TCommandWindowFactory previous =
      RegisterCommandWindowFactory(cwVaduzazeWizard, [&](TCommandWindowRequest&) { ++wizards; });
  const struct {
    const char* Button;
    bool SessionQuestion;
    int Wizards;
  } cases[] = {{"Cancel", false, 0}, {"No", true, 0}, {"Yes", false, 1}};
  OpenSmallDna();
  // The explorer holds a changed subset, which closing the data would ask about.
  ActiveData().Hooks.ExplorerChanges = [] {
    TDataExplorerChanges changes;
    changes.SubsetChanged = true;
    return changes;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrCancel);  // the data-session question, when it comes
    wizards = 0;
    TQuestionAnswerer answers(std::map<QString, QString>{{"Use the active file?", c.Button}});
    test::ClickThrough(Form.menuBar(), "Analysis", {"Clocks", "Compute Vaduzaze", "RizIvoz-ML"});
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !answers.Asked.empty(); }))
        << "the question was not asked";
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.Shown["Use the active file?"].join(",").toStdString(), "Cancel,No,Yes");
    bool sessionQuestion = false;
    for (const auto& s : RecordingUI().Log()) sessionQuestion |= s.Caption == "Save Data Session?";
    EXPECT_EQ(sessionQuestion, c.SessionQuestion);
    EXPECT_EQ(wizards, c.Wizards);
    EXPECT_TRUE(ActiveData().HasActiveSequenceData());
  }
  RegisterCommandWindowFactory(cwVaduzazeWizard, previous);
}

// The data session's question comes last when quitting: its Cancel keeps the program, the data and every
// window, the sequence explorer and a results window too.
TEST_F(QuestionDialogs, CancellingTheDataSessionQuestionWhileQuittingKeepsEveryWindow) {
  RegisterSeqDataExplorer();
  OpenSmallDna();
  ActiveData().Hooks.ExplorerChanges = [] {
    TDataExplorerChanges changes;
    changes.SubsetChanged = true;
    return changes;
  };
  SetGlobalPreference(kPrefDontAskToExit, true, "True");
  Form.show();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return SeqDataExplorer() && SeqDataExplorer()->isVisible(); }));
  QPointer<QWidget> explorer = SeqDataExplorer();
  QPointer<TDisplayMatrixDlg> results = new TDisplayMatrixDlg();
  results->show();
  RecordingUI().QueueAnswer(mrCancel);
  Form.close();
  test::ProcessEventsUntil([] { return !RecordingUI().Log().empty(); }, 2000);
  test::ProcessEventsUntil([] { return false; }, 300);
  SetGlobalPreference(kPrefDontAskToExit, false, "False");
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log().front().Caption, "Save Data Session?");
  EXPECT_TRUE(Form.isVisible());
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());
  ASSERT_FALSE(explorer.isNull());
  EXPECT_TRUE(explorer->isVisible());
  ASSERT_FALSE(results.isNull());
  EXPECT_TRUE(results->isVisible());

  // Letting the session go lets everything go.
  SetGlobalPreference(kPrefDontAskToExit, true, "True");
  RecordingUI().QueueAnswer(mrNo);
  Form.close();
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !Form.isVisible(); }, 2000));
  SetGlobalPreference(kPrefDontAskToExit, false, "False");
  EXPECT_FALSE(ActiveData().HasActiveData());
  EXPECT_TRUE(results.isNull() || !results->isVisible());
  EXPECT_TRUE(explorer.isNull() || !explorer->isVisible());
}

}  // namespace question_dialogs_test
}  // namespace kest
