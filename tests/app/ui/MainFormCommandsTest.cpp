// The main window's commands as a user meets them: which are enabled for each kind of data and run mode,
// the run-mode switches with their data-type prompt, and F1 on the menu items.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/QtTestUI.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "shell/ActiveData.h"
#include "shell/ActiveDataShell.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// Stand-in data of a kind, as an opened file leaves them.
void ActivateData(TSnTokenCode kind) {
  ActiveData().CloseActiveData();
  ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<int>(1)));
  ActiveData().SetActiveDataInfo("data.kst", "title", "", kind);
}

// The enabling rules as a user would read them off the menus, by data kind k, run mode and coding flag.
struct TRule {
  std::vector<const char*> Actions;
  std::function<bool(int k, bool proto, bool coding)> Enabled;
};

bool NotIn(int k, std::initializer_list<int> kinds) {
  for (int x : kinds)
    if (k == x) return false;
  return true;
}

const std::vector<TRule>& Rules() {
  static const std::vector<TRule> rules = {
      {{"CloseDataAction", "AminoAcidCompAction", "NucleotideCompAction", "CodonUsageAction",
        "OpenTreeSessionAction", "EditTreeAction", "DisplayNewickTreeAction", "GeneDupsAction",
        "DiagnoseMutationAction"},
       [](int, bool proto, bool) { return !proto; }},
      {{"DataOpenAFileAction"}, [](int, bool, bool) { return true; }},
      {{"AlignDnaMuscleAction", "AlignDnaClustalAction"}, [](int k, bool, bool) { return k == 2; }},
      {{"AlignProteinMuscleAction", "AlignProteinClustalAction"}, [](int k, bool, bool) { return k == 3; }},
      {{"AlignCodonsMuscleAction", "AlignCodonsClustalAction"},
       [](int k, bool, bool coding) {
         return coding && NotIn(k, {3, 4, 12});
       }},
      {{"FindBestDNAAction",
        "SubstitutionMatrixAction",
        "DisparityIndexAction",
        "CompositionDistanceAction",
        "PatternDisparityAction",
        "TajimaRateTestAction",
        "DeduRodaMLAction",
        "MolecularClockTestAction",
        "RizivozMlMenuItem",
        "RidtMlMenu2",
        "PairwiseDistanceAction",
        "MeanDiversityWithinAction",
        "MeanDiversityEntireAction",
        "MeanDiversityInterPopAction",
        "CoefficientOfDifferentiationAction",
        "ConstructMLTreeAction",
        "ConstructMPTreeAction",
        "AnalyzeTreeMLAction",
        "AnalyzeTreeMPAction",
        "AncestralSeqsMLAction",
        "AncestralSeqsMPAction",
        "GammaParameterMLAction",
        "PositionByPositionRatesMLAction"},
       [](int k, bool, bool) {
         return NotIn(k, {4, 12});
       }},
      {{"TransitionBiasAction", "MCLMatrixAction", "MCLBiasAction"},
       [](int k, bool, bool) {
         return NotIn(k, {3, 4, 12});
       }},
      // The group means work on a distance matrix as well.
      {{"OverallMeanDistanceAction", "WithinMeanDistanceAction", "BetweenMeanAction", "NetMeanAction",
        "ConstructNJTreeAction", "ConstructMETreeAction", "ConstructUPGMATreeAction", "AnalyzeTreeLSAction",
        "RizivozOLSMenu2", "RidtLsMenuItem"},
       [](int k, bool, bool) { return k != 12; }},
      {{"CodonZTestAction", "CodonFisherTestAction"},
       [](int k, bool proto, bool coding) {
         return (!proto || coding) && NotIn(k, {3, 4, 12});
       }},
      {{"TajimaNeutralityTestAction"}, [](int k, bool proto, bool) { return k != 12 && !(proto && k == 4); }},
      {{"DeduRodaBlensAction"}, [](int k, bool, bool) { return k == 12; }},
      {{"RizivozBLensMenu2", "RidtBlensMenuItem"}, [](int k, bool proto, bool) { return k == 12 || !proto; }},
      // Developer and IQ-TREE switches are off here.
      {{"PredictLivingSequenceAction", "ThirdPartyToolsAction", "IQTREETreeInfAction",
        "IQTREEModelSelAction"},
       [](int, bool, bool) { return false; }},
  };
  return rules;
}

class MainFormCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeveloperSwitches(TDeveloperSwitches{});
    RecordingUI().Clear();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  test::TScriptedQtUI UI;
  TKestForm Form{QStringList{"kest"}};
};

TEST_F(MainFormCommands, EnablingFollowsDataKindRunModeAndCodingFlag) {
  for (bool proto : {true, false}) {
    for (bool coding : {false, true}) {
      for (int k : {0, 2, 3, 4, 12}) {
        SCOPED_TRACE(::testing::Message()
                     << "prototyper " << proto << ", coding " << coding << ", kind " << k);
        // The coding flag is the prototyper's choice of coding or non-coding nucleotides.
        if (!IsPrototyperMode()) Form.ShowPrototypeNotice();
        Form.ApplyPrototyperDataType(coding ? 1 : 0);
        if (!proto) Form.AnalyzeBtnClick();
        ASSERT_EQ(IsPrototyperMode(), proto);
        ASSERT_EQ(Form.PrototyperCodingData(), coding);
        ActiveData().SetDataType(static_cast<TSnTokenCode>(k));
        for (const TRule& rule : Rules()) {
          for (const char* name : rule.Actions) {
            QAction* a = Form.Action(name);
            ASSERT_NE(a, nullptr) << name;
            // A command whose run is not in this build stays greyed.
            const bool expected = rule.Enabled(k, proto, coding) && !a->property("notBuilt").toBool();
            EXPECT_EQ(a->isEnabled(), expected) << name;
          }
        }
        EXPECT_FALSE(Form.Action("PredictLivingSequenceAction")->isVisible());
        // The data, examples and diagnose buttons go with the run mode.
        for (const char* button : {"DataBtn", "ExamplesBtn", "DiagnoseBtn"})
          EXPECT_EQ(Form.findChild<QToolButton*>(button)->isEnabled(), !proto) << button;
      }
    }
  }
  // In developer mode the living-sequence command shows, for sequence data only.
  SetDeveloperSwitches(TDeveloperSwitches{.Developer = true});
  ActiveData().SetDataType(snProtein);
  Form.UpdateActionsForDataKind();
  EXPECT_TRUE(Form.Action("PredictLivingSequenceAction")->isVisible());
  EXPECT_EQ(Form.Action("PredictLivingSequenceAction")->isEnabled(),
            !Form.Action("PredictLivingSequenceAction")->property("notBuilt").toBool());
  ActiveData().SetDataType(snDistance);
  EXPECT_FALSE(Form.Action("PredictLivingSequenceAction")->isEnabled());
  SetDeveloperSwitches(TDeveloperSwitches{});
}

TEST_F(MainFormCommands, TooLargeDataTurnOffTheStatistics) {
  Form.AnalyzeBtnClick();
  ActivateData(snNucleotide);
  const char* statistics[] = {"NucleotideCompAction", "AminoAcidCompAction", "CodonUsageAction"};
  Form.SetDataTooLargeToDisplay(true);
  for (const char* name : statistics) EXPECT_FALSE(Form.Action(name)->isEnabled()) << name;
  // The data kind's rules keep them off too while the flag is set.
  ActiveData().SetDataType(snProtein);
  for (const char* name : statistics) EXPECT_FALSE(Form.Action(name)->isEnabled()) << name;
  Form.SetDataTooLargeToDisplay(false);
  for (const char* name : statistics) EXPECT_TRUE(Form.Action(name)->isEnabled()) << name;
}

// The data sets tell the shell when the active data are too large; the main window takes its flag from it.
TEST_F(MainFormCommands, TheDataSetsTooLargeNoticeReachesTheStatistics) {
  Form.AnalyzeBtnClick();
  ActivateData(snNucleotide);
  const char* statistics[] = {"NucleotideCompAction", "AminoAcidCompAction", "CodonUsageAction"};
  for (const char* name : statistics) ASSERT_TRUE(Form.Action(name)->isEnabled()) << name;
  ActiveDataShell().SetCompositionStatsRunning(true);
  EXPECT_TRUE(ActiveDataShell().CompositionStatsRunning());
  for (const char* name : statistics) EXPECT_FALSE(Form.Action(name)->isEnabled()) << name;
  // From a worker thread the notice reaches the window on its own thread.
  std::thread([] { ActiveDataShell().SetCompositionStatsRunning(false); }).join();
  EXPECT_FALSE(ActiveDataShell().CompositionStatsRunning());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return Form.Action("CodonUsageAction")->isEnabled(); }));
  for (const char* name : statistics) EXPECT_TRUE(Form.Action(name)->isEnabled()) << name;
}

TEST_F(MainFormCommands, ToolbarMenuShowsButtonsAndTheUpdateCommandEnablesThemByTheirItems) {
  Form.show();
  QMenu* menu = Form.ToolbarPopupMenu();
  QAction* models = nullptr;
  QAction* data = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->text() == "Models") models = a;
    if (a->text() == "Data") data = a;
  }
  ASSERT_NE(models, nullptr);
  ASSERT_NE(data, nullptr);
  // A click on the item hides its button, a second shows it again.
  test::ClickDropDown(Form.findChild<QToolButton*>("ToolbarBtn"), "Models");
  EXPECT_FALSE(Form.findChild<QToolButton*>("ModelsBtn")->isVisible());
  test::ClickDropDown(Form.findChild<QToolButton*>("ToolbarBtn"), "Models");
  EXPECT_TRUE(Form.findChild<QToolButton*>("ModelsBtn")->isVisible());
  // In prototyper mode the update command changes nothing; in analyze mode it flips and enables.
  Form.UpdateToolBarActionExecute(models);
  EXPECT_TRUE(models->isChecked());
  Form.AnalyzeBtnClick();
  Form.UpdateToolBarActionExecute(models);
  EXPECT_FALSE(models->isChecked());
  EXPECT_FALSE(Form.findChild<QToolButton*>("ModelsBtn")->isEnabled());
  EXPECT_TRUE(Form.findChild<QToolButton*>("DistanceBtn")->isEnabled());
  Form.UpdateToolBarActionExecute(data);
  EXPECT_FALSE(data->isChecked());
  EXPECT_TRUE(Form.findChild<QToolButton*>("DataBtn")->isEnabled());
}

// Answers the data-type prompt with a choice by keys and a click on OK, or closes it with Esc.
void AnswerPrompt(int choice) {
  test::WhenModal<TProtoDataTypeDlg>([choice](TProtoDataTypeDlg* dlg) {
    if (choice < 0) {
      QTest::keyClick(dlg, Qt::Key_Escape);
      return;
    }
    test::ChooseWithKeys(dlg->DataTypeComboBox, choice);
    QTest::mouseClick(dlg->OkBtn, Qt::LeftButton);
  });
}

QPushButton* ModeButton(TKestForm& form, const char* name) {
  return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST_F(MainFormCommands, PrototypeButtonAsksTheDataTypeAndTheNewickChoiceUnlocksBranchLengthCommands) {
  Form.show();
  QTest::mouseClick(ModeButton(Form, "AnalyzeBtn"), Qt::LeftButton);
  ASSERT_FALSE(IsPrototyperMode());
  AnswerPrompt(4);
  QTest::mouseClick(ModeButton(Form, "PrototypeBtn"), Qt::LeftButton);
  EXPECT_TRUE(IsPrototyperMode());
  EXPECT_EQ(Form.RunMode(), 1);
  EXPECT_EQ(ActiveData().DataType(), snTree);
  EXPECT_EQ(Form.StatusPanelText(1), "Newick Tree (with branch lengths) specified");
  EXPECT_FALSE(Form.Action("ConstructNJTreeAction")->isEnabled());
  EXPECT_TRUE(Form.Action("DeduRodaBlensAction")->isEnabled());
  EXPECT_TRUE(Form.Action("RizivozBlensMenuItem")->isEnabled());
  EXPECT_FALSE(Form.RecentFilesMenu()->menuAction()->isVisible());
  // The align button offers the aligners' options.
  EXPECT_EQ(Form.findChild<QToolButton*>("AlignBtn")->menu()->objectName(), "AlignProtoPopupMenu");

  // A second switch starts from no tree data: protein is chosen.
  AnswerPrompt(2);
  QTest::mouseClick(ModeButton(Form, "PrototypeBtn"), Qt::LeftButton);
  EXPECT_EQ(ActiveData().DataType(), snProtein);
  EXPECT_TRUE(Form.Action("ConstructNJTreeAction")->isEnabled());

  QTest::mouseClick(ModeButton(Form, "AnalyzeBtn"), Qt::LeftButton);
  EXPECT_FALSE(IsPrototyperMode());
  EXPECT_EQ(Form.findChild<QToolButton*>("AlignBtn")->menu()->objectName(), "AlignPopupMenu");
  EXPECT_TRUE(Form.RecentFilesMenu()->menuAction()->isVisible());
}

TEST_F(MainFormCommands, CancelledPromptStaysInAnalyzeModeAndNoToClosingKeepsTheData) {
  Form.show();
  Form.AnalyzeBtnClick();
  AnswerPrompt(-1);
  QTest::mouseClick(ModeButton(Form, "PrototypeBtn"), Qt::LeftButton);
  EXPECT_FALSE(IsPrototyperMode());
  EXPECT_EQ(Form.RunMode(), 0);
  EXPECT_TRUE(Form.findChild<QToolButton*>("DataBtn")->isEnabled());
  EXPECT_TRUE(RecordingUI().Log().empty());

  // With data the switch first asks to close them; Cancel keeps data and mode, and no prompt comes.
  ActivateData(snNucleotide);
  RecordingUI().QueueAnswer(mrCancel);
  bool prompted = false;
  test::WhenModal<TProtoDataTypeDlg>(
      [&prompted](TProtoDataTypeDlg* dlg) {
        prompted = true;
        dlg->reject();
      },
      300);
  QTest::mouseClick(ModeButton(Form, "PrototypeBtn"), Qt::LeftButton);
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(
      RecordingUI().Log()[0].Text,
      "Switching to prototyper mode will require that the active data file be closed. Close the current "
      "active data file?");
  EXPECT_FALSE(prompted);
  EXPECT_TRUE(ActiveData().HasActiveData());
  EXPECT_FALSE(IsPrototyperMode());
  EXPECT_FALSE(ModeButton(Form, "PrototypeBtn")->isChecked());
  EXPECT_TRUE(ModeButton(Form, "AnalyzeBtn")->isChecked());

  // Cancelling the prompt for a workflow says why it matters.
  RecordingUI().Clear();
  ActiveData().CloseActiveData();
  AnswerPrompt(-1);
  Form.SetRunMode(2);
  EXPECT_FALSE(IsPrototyperMode());
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(
      RecordingUI().Log()[0].Text,
      "Please click the \"Prototype\" button and select an input data type to work with. Otherwise, the "
      "DurIdiza system will not work optimally");
}

// Every menu of the window that holds the action, the top-level ones first.
QMenu* MenuHolding(TKestForm& form, QAction* action) {
  for (QAction* top : form.menuBar()->actions()) {
    std::vector<QMenu*> menus{top->menu()};
    while (!menus.empty()) {
      QMenu* m = menus.back();
      menus.pop_back();
      if (!m) continue;
      if (m->actions().contains(action)) return m;
      for (QAction* a : m->actions()) menus.push_back(a->menu());
    }
  }
  for (QMenu* m : form.findChildren<QMenu*>())
    if (m->actions().contains(action)) return m;
  return nullptr;
}

TEST_F(MainFormCommands, F1OnAMenuItemOpensItsCommandsTopic) {
  const std::map<int, std::vector<const char*>> table = {
      {3003, {"ExportDataAction"}},
      {3004, {"CloseDataAction"}},
      {3006, {"ConvertToKestFormatAction"}},
      {3007, {"DataPrinterSetupAction"}},
      {3008, {"DataExitAction"}},
      {3010, {"ExploreDataAction"}},
      {3011, {"SelectTaxaGroupAction"}},
      {3013, {"SelectGeneDomainAction"}},
      {3014, {"SelectGeneticCodeAction"}},
      {3021, {"PairwiseDistanceAction"}},
      {3022, {"OverallMeanDistanceAction"}},
      {3023, {"WithinMeanDistanceAction"}},
      {3024, {"BetweenMeanAction"}},
      {3025, {"NetMeanAction"}},
      {3026,
       {"MeanDiversityWithinAction", "MeanDiversityEntireAction", "MeanDiversityInterPopAction",
        "CoefficientOfDifferentiationAction"}},
      {3027, {"PatternDisparityAction", "CompositionDistanceAction", "DisparityIndexAction"}},
      {3030, {"ConstructUPGMATreeAction"}},
      {3031, {"ConstructNJTreeAction"}},
      {3032, {"ConstructMETreeAction"}},
      {3033, {"ConstructMPTreeAction"}},
      {3034, {"OpenTreeSessionAction"}},
      {3038, {"TajimaRateTestAction"}},
      {3040, {"TajimaNeutralityTestAction"}},
      {3041, {"CodonFisherTestAction"}},
      {3042, {"CodonZTestAction"}},
      {3044, {"BuildAlignmentAction"}},
      {3045, {"OpenAlignmentAction"}},
      {3046, {"QueryDatabankAction"}},
      {3047, {"BLASTAction"}},
      {3048, {"KESTBrowserAction", "ShowWebBrowserAction"}},
      {3049, {"EditSequencerAction"}},
      {3059, {"MolecularClockTestAction"}},
      {3060, {"MCLMatrixAction"}},
      {3061, {"MCLBiasAction"}},
      {3062, {"AnalyzeTreeLSAction"}},
      {3065, {"OpenFileAction", "DataOpenAFileAction"}},
      {3066, {"SaveDataAction"}},
      {3067, {"ConstructMLTreeAction"}},
      {3068, {"AncestralSeqsMLAction"}},
      {3069, {"AncestralSeqsMPAction"}},
      {3070, {"FindBestDNAAction"}},
      {3071, {"SubstitutionMatrixAction"}},
      {3072, {"TransitionBiasAction"}},
      {3073, {"GammaParameterMLAction"}},
      {3074, {"AnalyzeTreeMLAction"}},
      {3075, {"AnalyzeTreeMPAction"}},
      {3076, {"PositionByPositionRatesMLAction"}},
      {3526, {"NucleotideCompAction"}},
      {3528, {"CodonUsageAction"}},
      {3529, {"AminoAcidCompAction"}},
      {5000, {"OpenTextEditorAction"}},
  };
  std::vector<std::string> opened;
  const THelpBrowserOpener previous =
      SetHelpBrowserOpener([&opened](const std::string& path) { opened.push_back(path); });
  Form.show();
  Form.AnalyzeBtnClick();
  ActivateData(snNucleotide);
  std::vector<std::string> withoutItem;
  for (const auto& [context, names] : table) {
    for (const char* name : names) {
      SCOPED_TRACE(name);
      QAction* action = Form.Action(name);
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(TKestForm::HelpContextOf(action), context);
      QMenu* menu = MenuHolding(Form, action);
      if (!menu) {
        withoutItem.push_back(name);
        continue;
      }
      opened.clear();
      menu->popup(QPoint(10, 10));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
      // The pointer rests on the item, then F1.
      QTest::mouseMove(menu, menu->actionGeometry(action).center());
      menu->setActiveAction(action);
      QTest::keyClick(menu, Qt::Key_F1);
      menu->hide();
      EXPECT_EQ(opened, std::vector<std::string>{HelpPageAddress(HelpTopicForContext(context))});
    }
  }
  // The browser test command has no menu item, and closing the data is the tray's button.
  EXPECT_EQ(withoutItem, (std::vector<std::string>{"CloseDataAction", "KESTBrowserAction"}));
  // A data menu item without a context of its own opens the menu's page.
  QMenu* data = Form.findChild<QMenu*>("DataPopupMenu");
  ASSERT_NE(data, nullptr);
  opened.clear();
  data->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(data));
  data->setActiveAction(Form.Action("WorkflowToolsAction"));
  QTest::keyClick(data, Qt::Key_F1);
  data->hide();
  EXPECT_EQ(opened, std::vector<std::string>{HelpPageAddress(HelpTopicForContext(3009))});
  SetHelpBrowserOpener(previous);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// Every menu of the window draws through the program's renderer: the menu bar's, the drop-downs of the
// toolbar and side buttons and the pinned result menus. Under a display, KEST_SCREENSHOT_DIR keeps a picture
// of the whole screen with a menu open on its hot item.
TEST(MainFormPicture, MenusDrawInTheProgramsColoursInAnalyzeModeWithData) {
  test::TAnsweringQtUI ui;
  InstallDataFileOpener();
  RegisterSeqDataExplorer();
  TKestForm form(QStringList{"kest"});
  form.resize(1100, 700);
  form.show();
  form.AnalyzeBtnClick();
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/biopython-sequential.kst").string(), true));
  // The explorer stands in the tray beside the close-data button; its window is out of the picture.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&form] { return SeqDataExplorer() && form.FindTrayButton(SeqDataExplorer()) != nullptr; }));
  QToolButton* explorer = form.FindTrayButton(SeqDataExplorer());
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->text(), "Sequence Data Explorer (7 sequences with " +
                                  QString::number(D_InputSeqData()->NoOfSites) + " sites)");
  SeqDataExplorer()->hide();
  QMenu pinned;
  pinned.addAction("Show Results");
  form.AddPinnedButton(&pinned, 10, "Velmora: run 1");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The main window's own menus: those of the data's windows are theirs.
  const auto ownMenu = [&form](QMenu* menu) {
    QWidget* w = menu->parentWidget();
    while (qobject_cast<QMenu*>(w)) w = w->parentWidget();
    return w == &form;
  };
  int menus = 0;
  for (QMenu* menu : form.findChildren<QMenu*>()) {
    if (!ownMenu(menu)) continue;
    ++menus;
    EXPECT_NE(dynamic_cast<TMenuRendererStyle*>(menu->style()), nullptr) << menu->objectName().toStdString();
  }
  EXPECT_GT(menus, 20);
  EXPECT_NE(dynamic_cast<TMenuRendererStyle*>(form.menuBar()->style()), nullptr);
  EXPECT_TRUE(pinned.property("kestPopupMenu").toBool());
  EXPECT_TRUE(form.findChild<QMenu*>("DataPopupMenu")->property("kestPopupMenu").toBool());
  EXPECT_FALSE(form.menuBar()->actions().at(0)->menu()->property("kestPopupMenu").toBool());

  QMenu* analysis = form.menuBar()->actions().at(1)->menu();
  const QPoint item = form.menuBar()->actionGeometry(analysis->menuAction()).center();
  QTest::mouseMove(form.menuBar(), item);
  QTest::mouseClick(form.menuBar(), Qt::LeftButton, {}, item);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(analysis));
  QAction* distance = analysis->actions().at(1);
  QTest::mouseMove(analysis, analysis->actionGeometry(distance).center());
  analysis->setActiveAction(distance);
  EXPECT_EQ(analysis->activeAction(), distance);
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"); dir && QGuiApplication::platformName() == "xcb") {
    QTest::qWait(50);  // the highlighted item paints
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                         "/main_window_menu.png");
    test::SaveScreenshot(&form, "main_window");
  }
  analysis->hide();
  ActiveData().CloseActiveData();
  RegisterDataWindowFactory(adoSeqDataExplorer, nullptr);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// The other windows' menus draw through the main window's renderer: their menu bar as the main menu, their
// pop-up menus as pop-ups, in the renderer's light grey.
TEST(MainFormPicture, TheDataExplorersMenusDrawThroughTheMainWindowsRenderer) {
  test::TAnsweringQtUI ui;
  InstallDataFileOpener();
  RegisterSeqDataExplorer();
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/biopython-sequential.kst").string(), true));
  ASSERT_TRUE(test::ProcessEventsUntil([] { return SeqDataExplorer() && SeqDataExplorer()->isVisible(); }));
  QMainWindow* explorer = SeqDataExplorer();
  const auto* style = dynamic_cast<TMenuRendererStyle*>(explorer->menuBar()->style());
  EXPECT_NE(style, nullptr);
  QMenu* data = explorer->menuBar()->actions().at(0)->menu();
  ASSERT_NE(data, nullptr);
  const QPoint at = explorer->menuBar()->actionGeometry(data->menuAction()).center();
  data->popup(explorer->menuBar()->mapToGlobal(at));
  ASSERT_TRUE(test::ProcessEventsUntil([data] { return data->isVisible(); }));
  EXPECT_EQ(data->style(), style);
  EXPECT_FALSE(data->property("kestPopupMenu").toBool());
  // An item away from the pointer: its ground right of the caption.
  QAction* item = nullptr;
  for (QAction* a : data->actions())
    if (a->isVisible() && !a->isSeparator() && a != data->activeAction()) item = a;
  ASSERT_NE(item, nullptr);
  const QRect rect = data->actionGeometry(item);
  const QImage picture = data->grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(rect.right() - 3, rect.center().y())), QColor(0xF0, 0xF0, 0xF0))
      << item->text().toStdString();
  data->hide();
  int popups = 0;
  for (QMenu* popup : explorer->findChildren<QMenu*>())
    if (popup->property("kestPopupMenu").toBool()) {
      ++popups;
      EXPECT_EQ(popup->style(), style);
    }
  EXPECT_GT(popups, 0) << "the group and names-column pop-ups";
  ActiveData().CloseActiveData();
  RegisterDataWindowFactory(adoSeqDataExplorer, nullptr);
}

}  // namespace
}  // namespace kest
