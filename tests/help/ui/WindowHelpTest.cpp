// F1 and the Help commands of the windows that the window audit does not reach from the main window's menus:
// each opens its window's page, and the page is one the help archive holds. The text editor's menus give
// each highlighted item its own page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "alignment/clustalw/ClustalW.h"
#include "alignment/ui/ClustalOptionForm.h"
#include "analysis/CommandWindows.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/ZipArchive.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SynMemo.h"
#include "data/ui/DefineNewGeneticCodeDlg.h"
#include "divtime/ui/CalibrationParamsDlg.h"
#include "explorers/ui/EditorForm.h"
#include "external/ui/AppLinkerOptions.h"
#include "external/ui/AppOptionsDlg.h"
#include "formats/ui/GenesDomainsPropertiesEditor.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "seqdata/SeqDataBuilder.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treebuild/ui/SpeciesMapDlg.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/VaduzazeWizardForm.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace window_help_test {

// Installs the picture services during static initialisation, before any test runs; the comma
// expression only gives the constant its value.
const bool kPictureServices = (InstallTreePictureServices(), true);

// Puts a recorder in place of the help browser. F1 or a Help command ends in the opener, which
// adds the topic to Topics; a test takes the topics with Opened and compares them with the page it
// expects.
class WindowHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    // Keeps what follows "#t=", so an address ending in "#t=Mutation_Explorer.htm" is recorded as
    // "Mutation_Explorer.htm". An address without the marker is kept whole behind "(no topic)", so
    // the comparison fails and its message shows what was opened.
    FOpener = SetHelpBrowserOpener([this](const std::string& page) {
      const std::size_t at = page.find("#t=");
      Topics.push_back(at == std::string::npos ? "(no topic) " + page : page.substr(at + 3));
    });
  }
  void TearDown() override {
    // The recorder captures this fixture, so it must be gone before the fixture is destroyed.
    SetHelpBrowserOpener(FOpener);
    // A window that deletes itself on closing only posts a DeferredDelete event. Sending it here
    // destroys the window now, so it does not linger among the top-level widgets of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // F1 on the window's focused control (or on the window), after the window became the active one.
  void PressF1(QWidget* window) {
    // Window shortcuts need an active window, hence the wait. A failed ASSERT leaves only this
    // function; the caller goes on, and its own check of Opened then fails as well.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
  }
  // The topics asked for since the last call.
  std::vector<std::string> Opened() { return std::exchange(Topics, {}); }

  test::TAnsweringQtUI UI;
  std::vector<std::string> Topics;

 private:
  THelpBrowserOpener FOpener;
};

// A window as the program shows it, with the way its Help button or command is used.
struct TOpened {
  // Turns null when the window is destroyed, so the loop over the cases can ask whether it is
  // still there.
  QPointer<QWidget> Window;
  // Holds a plain pointer to the window, so it may be called only while the window lives.
  std::function<void()> Help;
};

// Clicks the button itself instead of triggering the action, so a missing button is noticed. A
// null bar is accepted because ToolbarOf returns one when no toolbar holds the action; both cases
// end in the same failure.
void ClickToolbarAction(QToolBar* bar, QAction* action) {
  QWidget* button = bar ? bar->widgetForAction(action) : nullptr;
  if (button)
    QTest::mouseClick(button, Qt::LeftButton);
  else
    ADD_FAILURE() << "no button for " << action->objectName().toStdString();
}

// Searches toolbars at any depth below the window and takes the first that holds the action.
QToolBar* ToolbarOf(QWidget* window, QAction* action) {
  for (QToolBar* bar : window->findChildren<QToolBar*>())
    if (bar->actions().contains(action)) return bar;
  return nullptr;
}

TOpened OpenWizard(TDistTreeDlgOption op, int kind) {
  // The call that opens the wizard does not hand it back, so it is found afterwards as the
  // top-level wizard that is not in this list. The list matters for the second wizard, when the
  // first may still exist.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  TCommandWindowRequest request;
  request.Operation = op;
  request.AnalysisFamily = kind;
  OpenVaduzazeWizard(request);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* wizard = qobject_cast<TVaduzazeWizardForm*>(w); wizard && !before.contains(w))
      return {wizard, [wizard] { wizard->HelpAction->trigger(); }};
  ADD_FAILURE() << "no wizard window";
  return {};
}

TEST_F(WindowHelp, F1AndHelpOpenTheWindowsPage) {
  // Data the windows are opened on: a gene of a coding alignment, calibration taxa, a species map.
  auto genes = test::BuildSeqData({{"t1", "ATGAAACCCGGGTTT", ""}, {"t2", "ATGAAACCAGGGTTT", ""}}, true, true,
                                  {{"G1", "", 0, 14, true, 0}});
  TStringList taxa;
  for (const char* n : {"Homo", "Pan", "Gorilla"}) taxa.Add(n);
  TCalibrationTime calibration(false);
  calibration.SetCategory(ccNormalDist);
  calibration.TaxonA = "Homo";
  calibration.TaxonB = "Pan";
  TClustalW clustal;
  // Declared after the data that the windows point to, such as genes and clustal, so the windows
  // are destroyed first even when an ASSERT leaves the test early.
  std::vector<std::unique_ptr<QWidget>> kept;
  // Takes over the window and returns a plain pointer of its own type, because the cases use
  // members that a QWidget does not have.
  const auto keep = [&kept](auto window) {
    auto* raw = window.get();
    kept.push_back(std::move(window));
    return raw;
  };

  // Open is a function so that each window is created only when its turn comes and does not
  // compete with the others for activation.
  struct TCase {
    const char* Window;
    int Context;
    const char* Keyword;  // a page opened by its name
    std::function<TOpened()> Open;
  };
  const std::vector<TCase> cases = {
      {"calibration editor", 3095, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TCalibrationDlg>());
         w->show();
         return {w, [w] { ClickToolbarAction(ToolbarOf(w, w->HelpAction), w->HelpAction); }};
       }},
      {"calibration parameters", 3093, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TCalibrationParamsDlg>());
         w->SetCalibration(calibration, taxa);
         w->show();
         return {w, [w] { ClickToolbarAction(w->ToolBar1, w->HelpAction); }};
       }},
      {"rate correlation wizard", 3098, nullptr, [] { return OpenWizard(dtdoDeduRodaML, 1); }},
      {"evolutionary probabilities wizard", 3097, nullptr, [] { return OpenWizard(dtdoEpML, 2); }},
      {"mutation explorer", 3096, "Mutation_Explorer.htm",
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TMutationExplorerForm>(nullptr));
         w->show();
         return {w, [w] { w->Action("HelpAction")->trigger(); }};
       }},
      {"MUSCLE options for protein", 2029, nullptr,
       [&]() -> TOpened {
         // The manager ends with this lambda while the form lives on in kept, so the form must not
         // need it after this.
         TApplinkOptionsManager manager;
         auto* w = keep(manager.GetMuscleOptionsForm(snProtein));
         w->show();
         return {w, [w] { ClickToolbarAction(w->ToolBar(), w->HelpAction()); }};
       }},
      {"ClustalW options", 2025, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TClustalSetupDlg>());
         w->SetClustalW(&clustal);
         w->SetDataKindLayout(false);
         w->show();
         QAction* help = w->findChild<QAction*>(QStringLiteral("HelpAction"));
         return {w, [w, help] { ClickToolbarAction(ToolbarOf(w, help), help); }};
       }},
      {"genetic code editor", 3057, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TDefineNewGeneticCodeDlg>());
         w->show();
         return {w, [w] { QTest::mouseClick(w->ToolButton1, Qt::LeftButton); }};
       }},
      {"input data options", 3058, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TInputDataOptionsDlg>());
         w->show();
         return {w, [w] { QTest::mouseClick(w->HelpBtn, Qt::LeftButton); }};
       }},
      {"genes and domains properties", 3055, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TGenesDomainsPropertiesEditor>(genes.get()));
         w->LoadDomainInfo(genes->AllDomainInfo->GetItem(0));
         w->show();
         return {w, [w] { ClickToolbarAction(ToolbarOf(w, w->HelpAction), w->HelpAction); }};
       }},
      {"species map", 3094, nullptr,
       [&]() -> TOpened {
         auto* w = keep(std::make_unique<TSpeciesMapDlg>());
         w->SetTaxaNames({"HBA_human", "HBA_mouse", "HBB_human"});
         w->show();
         return {w, [w] { w->HelpContentsAction->trigger(); }};
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Window);
    // A keyword takes precedence: the mutation explorer is expected to open Mutation_Explorer.htm
    // whatever page context 3096 leads to.
    const std::string page = c.Keyword ? std::string(c.Keyword) : HelpTopicForContext(c.Context);
    // An unmapped context would give the default page, and a window falling back to that page
    // would then pass the comparisons below.
    EXPECT_NE(page, kDefaultHelpTopic) << "context " << c.Context << " has no page of its own";
    // The recorder accepts any name, so only this check shows that the page exists.
    EXPECT_TRUE(test::HelpArchiveTopics().count(page)) << page << " is no page of the help";
    TOpened opened = c.Open();
    ASSERT_TRUE(opened.Window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.Window));
    // Drops topics recorded while the window opened, so that the next check sees those of F1
    // alone.
    Opened();
    PressF1(opened.Window);
    // Comparing with a list of one also fails when a key press opens the page twice.
    EXPECT_EQ(Opened(), std::vector<std::string>{page}) << "F1";
    opened.Help();
    EXPECT_EQ(Opened(), std::vector<std::string>{page}) << "Help";
    // Hiding keeps the window from getting in the way of the next one's activation. Only windows
    // marked to delete themselves are closed as well; the pointer is tested each time because the
    // window may already be gone.
    if (opened.Window) opened.Window->hide();
    if (opened.Window && opened.Window->testAttribute(Qt::WA_DeleteOnClose)) opened.Window->close();
  }
  // The windows go before the log is read, so an error shown while they are destroyed counts too.
  kept.clear();
  for (const auto& shown : test::RecordingUI().Log()) EXPECT_NE(shown.Kind, "error") << shown.Text;
}

// Docked in the tree explorer, the calibration editor keeps F1 for itself while it holds the focus, and the
// explorer's F1 still works elsewhere.
TEST_F(WindowHelp, TheDockedCalibrationEditorAndItsExplorerShareF1) {
  auto* w = new TTreeViewForm(nullptr, false, true);
  // The form has no owner here and may delete itself, so the closing step below asks this pointer
  // first.
  QPointer<TTreeViewForm> alive(w);
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((Homo:1,Pan:1):2,(Gorilla:2,Pongo:2):1);", nullptr));
  w->show();
  ASSERT_TRUE(w->ShowTreeList(std::move(list), false, "apes.nwk"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->BeginCalibration(0);
  TCalibrationDlg& editor = w->CalibrationDlg();
  ASSERT_TRUE(editor.isVisible());
  Opened();
  // PressF1 sends the key to the focused widget of the explorer window, so moving the focus is all
  // that separates this case from the next: the list in the editor leads to 3095, the tree view to
  // 5500.
  editor.findChild<QListWidget*>()->setFocus();
  PressF1(w);
  EXPECT_EQ(Opened(), std::vector<std::string>{HelpTopicForContext(3095)});
  w->CurrentTreeView()->setFocus();
  PressF1(w);
  EXPECT_EQ(Opened(), std::vector<std::string>{HelpTopicForContext(5500)});
  // The mode is a global switch, so it is on only for the close and off again for later tests.
  SetSessionTestMode(true);
  if (alive) w->close();
  SetSessionTestMode(false);
}

// The text editor: F1 on a highlighted menu item opens that item's page, items without one the window's.
TEST_F(WindowHelp, TheTextEditorsMenusOpenTheirItemsPages) {
  QMainWindow owner;
  RegisterTextEditor(&owner);
  ASSERT_TRUE(OpenFileInEditor(test::DataPath("alignment/writers/dna.fas").string()));
  TEditorForm* editor = EditorForm();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  // Keys are captions without the ampersand and the dots, as walk strips them. Several items share
  // context 5024, and an item that is not listed is expected to open the window's page, 5000.
  const std::map<QString, int> contexts = {{"New", 5001},
                                           {"Save", 5002},
                                           {"Open", 5003},
                                           {"Save As", 5004},
                                           {"Print", 5005},
                                           {"Exit Editor", 5006},
                                           {"Undo", 5007},
                                           {"Cut", 5008},
                                           {"Copy", 5009},
                                           {"Paste", 5010},
                                           {"Set Font", 5011},
                                           {"Find", 5012},
                                           {"Replace", 5014},
                                           {"Close File", 5016},
                                           {"Delete", 5017},
                                           {"Select All", 5018},
                                           {"Go to Line #", 5019},
                                           {"Show Line Numbers", 5020},
                                           {"Convert to KEST Format", 5022},
                                           {"Merge Multiple Lines", 5024},
                                           {"Remove Spaces/Digits", 5024},
                                           {"Insert Spaces Every 3", 5024},
                                           {"Insert Spaces Every 10", 5024},
                                           {"Reverse Complement", 5025}};
  PressF1(editor);
  EXPECT_EQ(Opened(), std::vector<std::string>{HelpTopicForContext(5000)}) << "the window";
  // A selection, as for the commands that work on it: a disabled item cannot be highlighted.
  editor->ActiveInnerForm()->SynMemo1->selectAll();

  std::set<QString> checked;
  // A std::function, because the lambda calls itself for submenus. A failed ASSERT inside ends
  // only the current level.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    // popup returns at once, whereas exec would wait in its own event loop until the menu closed.
    menu->popup(editor->mapToGlobal(QPoint(30, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QAction* item : menu->actions()) {
      if (item->isSeparator() || !item->isVisible()) continue;
      // "Save &As..." becomes "Save As", the form used in the table.
      const QString caption = item->text().remove('&').remove(QStringLiteral("...")).trimmed();
      SCOPED_TRACE(caption.toStdString());
      // A submenu's items are walked instead of the entry that opens it; that entry is not pressed
      // or counted as checked.
      if (item->menu()) {
        walk(item->menu());
        continue;
      }
      // The highlighted item decides the page, so it is set before F1 goes to the menu. "Save As"
      // must lead to the page of 5004.
      menu->setActiveAction(item);
      QTest::keyClick(menu, Qt::Key_F1);
      const auto it = contexts.find(caption);
      EXPECT_EQ(Opened(),
                std::vector<std::string>{HelpTopicForContext(it == contexts.end() ? 5000 : it->second)});
      checked.insert(caption);
      // F1 may close the menu, and the next item has to be highlighted in a visible one.
      if (!menu->isVisible()) menu->popup(editor->mapToGlobal(QPoint(30, 30)));
    }
    menu->close();
  };
  for (QAction* top : editor->menuBar()->actions())
    if (top->menu()) walk(top->menu());
  // Without this, a renamed or removed item would go unnoticed: the walk would expect the window's
  // page for the new caption and never look up the old entry.
  for (const auto& [caption, context] : contexts)
    EXPECT_TRUE(checked.count(caption)) << caption.toStdString();
  // The Format Selected Sequence submenu is itself a topic.
  EXPECT_EQ(editor->FormatSelectedSequenceMenu->property("helpContext").toInt(), 5024);

  // Marks each document as unmodified so that no page counts as having unsaved changes when the
  // editor is destroyed.
  for (int i = 0; i < editor->PageCount(); ++i)
    editor->InnerFormOfPage(i)->SynMemo1->document()->setModified(false);
  // The editor is deleted before its registration is withdrawn, and both come before owner leaves
  // scope.
  delete editor;
  UnregisterTextEditor();
}

}  // namespace window_help_test
}  // namespace kest
