// The sparse-learning run as a user drives it: the explorer's right-click hands a clade to the options
// window, Launch runs the scripted Tobrel stand-in (tests/data/velmora/tobrel_standin.py; Tobrel itself is in
// no Debian package), and the run comes back as a results set on the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "WebTestSupport.h"
#include "app/KestMainForm.h"
#include "app/VelmoraResults.h"
#include "app/browser/KestBrowserForm.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "core/ui/UIServicesQt.h"
#include "explorers/ui/EditorForm.h"
#include "external/TobrelLinker.h"
#include "external/ui/VelmoraOptionsDlg.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/VelmoraLaunch.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// A 20-taxon tree drawn with a fixed seed, its root a trifurcation (so the explorer asks about the
// rooting); t1..t5 form a clade.
std::string SeededTree() {
  // rest holds the 15 names outside the clade, t6 to t20, shuffled so that their order in the tree
  // is not the order of their numbers.
  std::mt19937_64 rng(99);
  std::vector<std::string> rest;
  for (int i = 6; i <= 20; ++i) rest.push_back("t" + std::to_string(i));
  std::shuffle(rest.begin(), rest.end(), rng);
  // rng() % 100 is 0 to 99, so a branch length runs from 0.010 to 0.109, and no branch is zero.
  // The checks use names and clade size, not the lengths.
  const auto len = [&] { return Format(":%.3f", 0.01 + (rng() % 100) / 1000.0); };
  // The shape is ((t1,t2),(t3,(t4,t5))). t1 and t5 sit on opposite sides of its first split, so
  // their most recent common ancestor is the whole clade and not a part of it.
  std::string clade = "((t1" + len() + ",t2" + len() + ")" + len() + ",(t3" + len() + ",(t4" + len() + ",t5" +
                      len() + ")" + len() + ")" + len() + ")";
  std::string other = rest[0] + len();
  // Builds a ladder by wrapping what there is so far with one more name. i runs from 1 to 13, so
  // the ladder ends with 14 names and the last of the 15 is left for the root.
  for (size_t i = 1; i + 1 < rest.size(); ++i) other = "(" + other + "," + rest[i] + len() + ")" + len();
  // Three branches meet at the root: the clade with 5 tips, the ladder with 14 and the single last
  // name, 20 in all.
  return "(" + clade + len() + "," + other + "," + rest.back() + len() + ");";
}

// Clicks the button that the toolbar made for the action instead of triggering the action, so a
// disabled or missing button shows up as it would for a user. The ASSERT ends only this helper;
// the calling test goes on.
void ClickAction(QToolBar* bar, QAction* a) {
  QWidget* button = bar->widgetForAction(a);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

// Selecting all and pressing Backspace empties the field first, so the text replaces what was
// there, even when the text is empty.
void TypeInto(QLineEdit* e, const std::string& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, QString::fromStdString(text));
}

// The typed digits replace the selected number. Tab then takes the focus away, which makes the
// spin box finish the edit and settle on a value within its range.
void TypeInto(QSpinBox* s, const QString& text) {
  s->setFocus();
  s->selectAll();
  QTest::keyClicks(s, text);
  QTest::keyClick(s, Qt::Key_Tab);
}

// Clicks a menu item of a pinned results button on its place in the open menu.
void ClickMenuItem(QToolButton* button, const QString& caption) {
  // popup() returns at once, where exec() would block until the menu closes. The wait for exposure
  // makes sure the menu is laid out before an item's rectangle is asked for.
  QMenu* menu = button->menu();
  ASSERT_NE(menu, nullptr);
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* item = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == caption) item = a;
  ASSERT_NE(item, nullptr) << caption.toStdString();
  // The click goes to the centre of the item's rectangle in the menu's own coordinates, so it
  // takes the same way through the menu as a user's click.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

class VelmoraWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    InstallTreePictureServices();
    InstallVelmora(Form);
    RegisterTextEditor(&Form);
    // The real browser window shows the grid; what it was given is kept for the checks.
    InstallBrowserWindows();
    InstallVelmoraGridWindow();
    // Setting nullptr hands back the factory that the line above installed, so the install must
    // come first. The wrapper below calls that one for the real window.
    TVelmoraGridWindowFactory real = SetVelmoraGridWindowFactory(nullptr);
    SetVelmoraGridWindowFactory([this, real](const std::string& html, const std::string& image,
                                             const std::string& title, const std::string& documentTitle) {
      Grids.push_back({html, image, documentTitle});
      QWidget* w = real(html, image, title, documentTitle);
      // The name lets a test find the grid window among the application's top-level widgets later.
      if (w) w->setObjectName(QStringLiteral("VelmoraGridWindow"));
      return w;
    });
  }
  void TearDown() override {
    // Browser windows go before the browser runtime does, at the program's end.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TKestBrowserFrm*>(w)) delete w;
    // The wrapper holds this fixture's address, so it has to be taken out before the fixture is
    // destroyed.
    SetVelmoraGridWindowFactory(nullptr);
    // A chooser set by one test would otherwise answer with that test's folder in the next.
    SetVelmoraFolderChooser(nullptr);
    ReleaseVelmora();
    // Some tests end with the options window still open. It is shared by all tests of the program,
    // so it is closed here.
    if (TEslOptionsDlg* d = EslOptionsDlg()) d->close();
  }
  // Returns the texts of messages and errors in the order they were shown. Questions to the user
  // are logged under another kind and are left out, so a test can compare the whole list exactly.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& s : test::RecordingUI().Log())
      if (s.Kind == "message" || s.Kind == "error") out.push_back(s.Text);
    return out;
  }
  // A request without sequence data. TargetLabel must be the label that the Newick string carries
  // on the clade, and the same name comes back in the button's text, the window title and the
  // names of saved files.
  TVelmoraRequest Request() const {
    TVelmoraRequest r;
    r.CladeTips = 5;
    r.TreeTaxa = 20;
    r.Newick = "((t1,t2,t3,t4,t5)CladeX,t6);";
    r.TargetLabel = "CladeX";
    return r;
  }
  // Looks the buttons up afresh on each call. A button waiting for its deferred deletion is still
  // a child of the toolbar and would still be counted, so tests deliver the pending deletions
  // before they count after a clear.
  QList<QToolButton*> ResultButtons() {
    return Form.PinupsToolbar()->findChildren<QToolButton*>(QStringLiteral("VelmoraResultButton"));
  }
  // Writes gene01.fas to gene12.fas with six sequences each. The names shift by one per file and
  // wrap after t9: gene01 has t1 to t6, gene08 has t8, t9 and t1 to t4. Six is less than nine, so
  // no name occurs twice in a file, and the files differ in which taxa they lack.
  fs::path Genes() {
    const fs::path dir = test::MakeTempDir("genes");
    for (int g = 0; g < 12; ++g) {
      std::string text;
      for (int t = 0; t < 6; ++t) text += ">t" + IntToStr(1 + (g + t) % 9) + "\nACGTACGTAC\n";
      test::WriteFileBytes(dir / Format("gene%.2d.fas", g + 1), text);
    }
    return dir;
  }
  // Fills the window for a FASTA folder and launches; waits for the run's results set.
  void LaunchOnFolder(TEslOptionsDlg* d, const fs::path& folder, int results) {
    TypeInto(d->VelmoraFastaDirectoryEdit, folder.string());
    // This number comes back as the second value of --m_grid in the program's arguments.
    TypeInto(d->VelmoraNumGroupsSpinEdit, QStringLiteral("10"));
    // A click toggles the box, so a box that is already checked must be left alone.
    if (!d->VelmoraDnaCheckBox->isChecked()) test::ClickMark(d->VelmoraDnaCheckBox);
    ClickAction(d->ToolBar, d->LaunchAction);
    // results is the total number of sets on the form, not the number of new ones: a second run
    // beside a kept first one has to wait for 2.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Form.VelmoraResultCount() == results; }, 15000))
        << testing::PrintToString(Messages());
  }

  // The stand-in's environment is set before the form starts its background threads and left alone while
  // they may run: changing the environment while another thread reads it (the help check's archive reader
  // asks for TZ) crashes. A run's mode goes through a file instead.
  struct TStandIn {
    // The members are initialised in this order, and the two paths below are derived from Argv, so
    // Argv has to stay first.
    fs::path Argv = test::MakeTempDir("argv") / "argv.json";
    fs::path ModeFile = Argv.parent_path() / "mode";
    // The setting names a link to the stand-in, so that a test can take the program away.
    fs::path Program = Argv.parent_path() / "Tobrel";
    TStandIn() {
      // The target is made absolute because a relative one would be looked up from the link's own
      // folder, not from the working directory.
      fs::create_symlink(fs::absolute(test::DataPath("velmora/tobrel_standin.py")), Program);
      setenv("KEST_TOBREL_PATH", Program.c_str(), 1);
      setenv("TOBREL_STANDIN_ARGV", Argv.c_str(), 1);
      setenv("TOBREL_STANDIN_MODE_FILE", ModeFile.c_str(), 1);
      unsetenv("TOBREL_STANDIN_MODE");
    }
    ~TStandIn() {
      unsetenv("KEST_TOBREL_PATH");
      unsetenv("TOBREL_STANDIN_ARGV");
      unsetenv("TOBREL_STANDIN_MODE_FILE");
    }
    // The mode stays in force until it is written again. Each test has its own folder, so it does
    // not carry over to the next test.
    void SetMode(const char* mode) const { test::WriteFileBytes(ModeFile, mode); }
  };

  // The order of these members matters. They are built from top to bottom, so the environment is
  // set by StandIn before Form exists, and destroyed from bottom to top, so Form is gone before
  // the variables are unset.
  test::TAnsweringQtUI Ui;
  TStandIn StandIn;
  TKestForm Form{QStringList{"kest"}};
  const fs::path Argv = StandIn.Argv;
  struct TGrid {
    std::string Html, Image, DocumentTitle;
  };
  // One entry for each call of the grid window factory, in the order of the runs. A window that is
  // only brought forward again adds none.
  std::vector<TGrid> Grids;
};

TEST_F(VelmoraWindows, TheExplorersRightClickHandsTheCladeToTheWindow) {
  const fs::path file = test::MakeTempDir("tree") / "seeded.nwk";
  test::WriteFileBytes(file, SeededTree());
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  ASSERT_TRUE(w->ImportNewickFile(file.string(), false));
  TTreeBox& b = *w->CurrentTreeBox();
  const int clade = b.FindMrcaOfNames("t1", "t5");
  ASSERT_EQ(b.Node(clade)->size, 5);
  // The picture scrolls inside its viewport, which is the widget that receives the mouse, so both
  // the search and the click use the viewport's coordinates.
  auto* view = static_cast<TTreePictureWidget*>(w->CurrentTreeView());
  QWidget* vp = view->viewport();
  QPoint at;
  // Scans row by row for the first pixel that the tree box assigns to the clade's node, so the
  // test depends on no fixed layout. A null point means "not found yet", and therefore a hit at
  // exactly (0, 0) would not count.
  for (int y = 0; y < vp->height() && at.isNull(); ++y)
    for (int x = 0; x < vp->width() && at.isNull(); ++x)
      if (b.GetNodeAtPoint(x, y) == clade) at = QPoint(x, y);
  ASSERT_FALSE(at.isNull());
  auto* popup = w->findChild<QMenu*>(QStringLiteral("TreePopupMenu"));
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(vp, Qt::RightButton, {}, at);
  ASSERT_TRUE(popup->isVisible());
  QAction* launch = w->Action("VelmoraAction");
  ASSERT_NE(launch, nullptr);
  // The answer has to be queued before the click, because the question comes up while the launch
  // is being handled.
  test::RecordingUI().QueueAnswer(mrYes);  // keep the rooting as it is
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(launch).center());
  ASSERT_TRUE(test::ProcessEventsUntil([] { return EslOptionsDlg() != nullptr; }))
      << testing::PrintToString(Messages()) << " popup visible " << popup->isVisible();
  TEslOptionsDlg* d = EslOptionsDlg();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  EXPECT_EQ(test::RecordingUI().Log()[0].Caption, "Verify Tree Rooting");
  // The clade's five tips are both the starting value and the upper limit.
  EXPECT_EQ(d->VelmoraNumTaxaSpinEdit->value(), 5);
  EXPECT_EQ(d->VelmoraNumTaxaSpinEdit->maximum(), 5);
  EXPECT_EQ(d->TreeInfoLabel->text(), QStringLiteral("Using a phylogeny with 20 taxa"));
  EXPECT_TRUE(d->TreeInfoLabel->isVisible());
  EXPECT_EQ(d->CladeSize, 5);
  EXPECT_NE(d->NewickString.find("'" + d->TargetNodeName + "':"), std::string::npos) << d->NewickString;
  // The seeded tree has no label on this clade, so the expected name is formed from its tips t1
  // and t5.
  EXPECT_EQ(d->TargetNodeName, "t1-t5");
  EXPECT_FALSE(d->VelmoraDnaCheckBox->isChecked());
  EXPECT_FALSE(d->PartitionActiveDataBtn->isEnabled()) << "no active data";
  test::SaveScreenshot(d, "velmora_options");

  // Drops the rooting question and whatever else was logged, so that the list below holds only
  // what the two launches say.
  test::RecordingUI().Clear();
  TypeInto(d->VelmoraFastaDirectoryEdit, "/nonexistent/genes");
  // At this launch the folder is wrong and no character type is chosen, yet only the folder is
  // reported: the folder is checked first and stops the launch. The second launch has a real
  // folder and gets as far as the character type.
  ClickAction(d->ToolBar, d->LaunchAction);
  TypeInto(d->VelmoraFastaDirectoryEdit, Genes().string());
  ClickAction(d->ToolBar, d->LaunchAction);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"The specified FASTA directory was not found",
                                      "At least one character type for encoding must be selected"}));
  EXPECT_EQ(EslOptionsDlg(), d) << "a refused launch leaves the window open";

  delete w;
}

TEST_F(VelmoraWindows, SitesPerPartitionCapTheColumns) {
  TVelmoraRequest r = Request();
  r.HasSequenceData = true;
  // 1050 is no multiple of 100, so the last partition is a short one: ten full partitions and one
  // of 50 sites make 11.
  r.Sites = 1050;
  r.DataType = "DNA";
  TEslOptionsDlg* d = ShowVelmoraOptions(r, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_TRUE(d->VelmoraDnaCheckBox->isChecked());
  EXPECT_FALSE(d->VelmoraProteinCheckBox->isChecked());
  EXPECT_FALSE(d->UseGenesDomainsBtn->isEnabled()) << "one gene only";
  // 12 is accepted while no partition size is set. Once the size is 100, there are only 11
  // partitions, and both the value and its maximum drop to 11.
  TypeInto(d->VelmoraNumGroupsSpinEdit, QStringLiteral("12"));
  EXPECT_EQ(d->VelmoraNumGroupsSpinEdit->value(), 12);
  TypeInto(d->NumSitesPerPartitionSpinEdit, QStringLiteral("100"));
  EXPECT_TRUE(d->PartitionActiveDataBtn->isChecked());
  EXPECT_EQ(d->VelmoraNumGroupsSpinEdit->value(), 11);
  EXPECT_EQ(d->VelmoraNumGroupsSpinEdit->maximum(), 11);
  // One less than the 1050 sites, so a partition can never take in the whole alignment.
  EXPECT_EQ(d->NumSitesPerPartitionSpinEdit->maximum(), 1049);
  const std::vector<std::string> settings = d->RunSettings();
  EXPECT_EQ(settings[0], "Data Segmented By=fixed size");
  EXPECT_EQ(settings[1], "No. of Sites Per Partition=100");
  // In --m_grid the 5 is the number of taxa from the request and the 11 is the capped number of
  // groups.
  EXPECT_EQ(d->BuildVelmoraArguments(),
            (std::vector<std::string>{"--Velmora= ", "--data_type=nucleotide", "--m_grid=5,11"}));
  test::ClickMark(d->VelmoraProteinCheckBox);
  EXPECT_EQ(d->BuildVelmoraArguments()[1], "--data_type=molecular");
  // The listing uses a blank in the grid lines and tabs elsewhere.
  d->IntervalSparsityParamsCheckbox->setChecked(true);
  const std::vector<std::string> common = d->BuildCommonParams();
  EXPECT_EQ(common[0], "grid_z 0.10000000,1.00000000,0.05000000");
  EXPECT_EQ(common[2], "aln_list\talignment_files.txt");
}

// The hidden page's values come back in the next window; Reset Defaults, clicked, gives the initial ones.
TEST_F(VelmoraWindows, TheHiddenPagesValuesOutliveTheWindow) {
  TEslOptionsDlg* d = ShowVelmoraOptions(Request(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  // The page is never shown, so its values are set as the window's own code sets them.
  d->IntervalSparsityParamsCheckbox->setChecked(true);
  // The values set here differ from the initial ones, for example 0.8 against 1 and 7 against 5,
  // so a window that merely started with its defaults could not pass.
  d->LambdaMaxSpinEdit->setValue(0.8);
  d->Lambda2StepSpinEdit->setValue(0.1);
  d->SmartSamplingCheckbox->setChecked(false);
  d->SmartSamplingSpinEdit->setValue(4);
  d->CrossValidationSpinEdit->setValue(7);
  d->MinCladeSizeSpinEdit->setValue(3);
  d->MaxCladeSizeSpinEdit->setValue(40);
  QTest::mouseClick(d->ToolBar->widgetForAction(d->CloseAction), Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil([] { return EslOptionsDlg() == nullptr; }, 2000));
  // The closed window may still wait for its deferred deletion. Delivering it now makes sure the
  // next window is a new object and does not find its values in the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  d = ShowVelmoraOptions(Request(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_TRUE(d->IntervalSparsityParamsCheckbox->isChecked());
  EXPECT_DOUBLE_EQ(d->LambdaMaxSpinEdit->value(), 0.8);
  EXPECT_DOUBLE_EQ(d->Lambda2StepSpinEdit->value(), 0.1);
  EXPECT_FALSE(d->SmartSamplingCheckbox->isChecked());
  EXPECT_EQ(d->SmartSamplingSpinEdit->value(), 4);
  EXPECT_EQ(d->CrossValidationSpinEdit->value(), 7);
  EXPECT_EQ(d->MinCladeSizeSpinEdit->value(), 3);
  EXPECT_EQ(d->MaxCladeSizeSpinEdit->value(), 40);
  // Only the upper bound moved, from 1 to 0.8. The step at the end is still 0.05, since
  // Lambda2StepSpinEdit, now 0.1, does not feed this line.
  EXPECT_EQ(d->BuildCommonParams()[0], "grid_z 0.10000000,0.80000000,0.05000000");

  QTest::mouseClick(d->ToolBar->widgetForAction(d->ResetDefaultsAction), Qt::LeftButton);
  EXPECT_TRUE(d->FixedSparsityParamsCheckbox->isChecked());
  EXPECT_DOUBLE_EQ(d->LambdaMaxSpinEdit->value(), 1);
  EXPECT_DOUBLE_EQ(d->Lambda2StepSpinEdit->value(), 0.05);
  EXPECT_EQ(d->CrossValidationSpinEdit->value(), 5);
  EXPECT_EQ(d->MinCladeSizeSpinEdit->value(), 1);
  EXPECT_EQ(d->MaxCladeSizeSpinEdit->value(), d->MaxCladeSizeSpinEdit->maximum());
  // What is closed now is the initial state again, for the tests that follow.
  QTest::mouseClick(d->ToolBar->widgetForAction(d->CloseAction), Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil([] { return EslOptionsDlg() == nullptr; }, 2000));
}

TEST_F(VelmoraWindows, ARunBecomesAResultsSetThatOpensSavesAndClears) {
  KEST_NEEDS_BROWSER();
  // The callback receives the finished thread, and Form.VelmoraDone turns it into a results set.
  // It refers to this fixture's form, so the run must end within the test.
  TEslOptionsDlg* d = ShowVelmoraOptions(Request(), [this](TKESTThread& t) { Form.VelmoraDone(t); });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  const fs::path genes = Genes();
  LaunchOnFolder(d, genes, 1);
  EXPECT_EQ(EslOptionsDlg(), nullptr) << "a launch closes the window";
  const std::string argv = test::ReadFileBytes(Argv);
  EXPECT_NE(argv.find("\"--Velmora\", \"--data_type\", \"nucleotide\", \"--m_grid\", \"5,10\", \"--output\", "
                      "\"esl_output\", \"--clade_list\""),
            std::string::npos)
      << argv;
  ASSERT_EQ(ResultButtons().size(), 1);
  QToolButton* button = ResultButtons()[0];
  EXPECT_EQ(button->text(), QStringLiteral("Velmora: CladeX"));
  QStringList items;
  for (QAction* a : button->menu()->actions()) items << a->text();
  EXPECT_EQ(items,
            (QStringList{"Model Grid (Gene Contribution Weights - Graphical)",
                         "Model Grid (Gene Contribution Weights - Textual)", "PSS (Position Sparsity Score)",
                         "SPS-SPP (Species Prediction Score and Probability)", "GSS (Group Sparsity Score)",
                         "Velmora Run Log", "Save Results to File System...", "Clear Results"}));
  EXPECT_EQ(button->menu()->actions().last()->toolTip(),
            QStringLiteral("Close the results display for this analysis"));

  // The model grid opened at once, under its caption.
  ASSERT_EQ(Grids.size(), 1u);
  EXPECT_NE(Grids[0].Html.find("contained 5 species, all of which are displayed in the image"),
            std::string::npos);
  EXPECT_NE(Grids[0].Html.find("Figure. The Velmora analysis of a clade with 5 taxa"), std::string::npos);
  EXPECT_EQ(Grids[0].DocumentTitle, "Velmora analysis of 12 groups");
  QWidget* grid = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == QStringLiteral("VelmoraGridWindow") && t->isVisible()) grid = t;
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->windowTitle(), QStringLiteral("Gene Contribution Weights for CladeX"));
  auto* browser = qobject_cast<TKestBrowserFrm*>(grid);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->ExportBaseName, "Velmora analysis of 12 groups");
  QWidget* panel = browser->findChild<QWidget*>(QStringLiteral("ImagePanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  // Both positions are mapped to the browser window, because y values taken from different parents
  // could not be compared.
  EXPECT_GT(panel->mapTo(browser, QPoint(0, 0)).y(),
            browser->findChild<QWidget*>(QStringLiteral("BrowserPanel1"))->mapTo(browser, QPoint(0, 0)).y())
      << "the picture lies under the caption page";
  if (std::getenv("KEST_SCREENSHOT_DIR")) QTest::qWait(3000);  // the page paints on its own time
  test::SaveScreenshot(grid, "velmora_model_grid");
  // A second click brings the same window forward.
  ClickMenuItem(button, "Model Grid (Gene Contribution Weights - Graphical)");
  // The factory was not called again, so the open window was reused.
  EXPECT_EQ(Grids.size(), 1u);

  ClickMenuItem(button, "PSS (Position Sparsity Score)");
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_GE(EditorForm()->IndexOfCaption("PSS (Position Sparsity Score)-CladeX"), 0);

  // Saving twice into one folder: the second copies are numbered.
  const fs::path saved = test::MakeTempDir("saved");
  // Stands in for the folder dialog. It keeps its own copy of the path, since it stays installed
  // until TearDown.
  SetVelmoraFolderChooser([saved](const std::string&) { return saved.string(); });
  ClickMenuItem(button, "Save Results to File System...");
  test::RecordingUI().QueueAnswer(mrNo);
  ClickMenuItem(button, "Save Results to File System...");
  EXPECT_TRUE(fs::exists(saved / "M-Grid_CladeX.png"));
  EXPECT_TRUE(fs::exists(saved / "M-Grid_CladeX-0.png"));
  EXPECT_TRUE(fs::exists(saved / "PSS_CladeX_summary-0.txt"));

  // Clearing: Cancel keeps everything, Discard removes the files, the folder and the button.
  const std::string image = Grids[0].Image;
  const fs::path output = fs::path(image).parent_path();
  // A second run, unsaved: Clear asks first.
  auto* second = ShowVelmoraOptions(Request(), [this](TKESTThread& t) { Form.VelmoraDone(t); });
  // The first set is still on the form, so this run is finished when there are two.
  LaunchOnFolder(second, genes, 2);
  ASSERT_EQ(ResultButtons().size(), 2);
  QToolButton* last = ResultButtons()[1];
  test::RecordingUI().QueueAnswer(mrCancel);
  ClickMenuItem(last, "Clear Results");
  // Without an event loop running here, deferred deletions would stay pending. Delivering them
  // shows that Cancel did not schedule the button for removal.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form.VelmoraResultCount(), 2);
  EXPECT_EQ(ResultButtons().size(), 2);
  ASSERT_EQ(Grids.size(), 2u);
  const fs::path secondOutput = fs::path(Grids[1].Image).parent_path();
  // The first run's esl_output folder still exists, so the second run's folder gets a number.
  EXPECT_EQ(secondOutput.filename(), "esl_output-0");
  EXPECT_TRUE(fs::exists(Grids[1].Image));
  // No is the answer for Discard: the set goes and its files are not saved.
  test::RecordingUI().QueueAnswer(mrNo);
  ClickMenuItem(last, "Clear Results");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form.VelmoraResultCount(), 1);
  EXPECT_FALSE(fs::exists(secondOutput));

  // The first, saved set clears without a question; its editor tab goes with it.
  test::RecordingUI().Clear();
  ClickMenuItem(button, "Clear Results");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Form.VelmoraResultCount(), 0);
  EXPECT_FALSE(fs::exists(output));
  // Closing the last tab may take the whole editor window with it, so a missing editor counts as
  // well; the null check has to come first.
  EXPECT_TRUE(EditorForm() == nullptr ||
              EditorForm()->IndexOfCaption("PSS (Position Sparsity Score)-CladeX") < 0);
  // The saved copies lie outside the run's output folder and outlive the set.
  EXPECT_TRUE(fs::exists(saved / "M-Grid_CladeX.png"));
}

TEST_F(VelmoraWindows, FailedAndStoppedRunsSayWhy) {
  struct TCase {
    const char* Mode;
    const char* Shown;
  };
  // Two ways to fail: the program ends with an error code, or it ends without leaving results.
  // Neither may add a results set.
  for (const TCase& c :
       {TCase{"exit3", "ESL failed with error: unknown error code"},
        TCase{"noresults", "ESL failed with error: ESL has encountered a Fatal Exception."}}) {
    SCOPED_TRACE(c.Mode);
    StandIn.SetMode(c.Mode);
    test::RecordingUI().Clear();
    TEslOptionsDlg* d = ShowVelmoraOptions(Request(), [this](TKESTThread& t) { Form.VelmoraDone(t); });
    TypeInto(d->VelmoraFastaDirectoryEdit, Genes().string());
    if (!d->VelmoraDnaCheckBox->isChecked()) test::ClickMark(d->VelmoraDnaCheckBox);
    ClickAction(d->ToolBar, d->LaunchAction);
    // A failed run never raises the result count, so the wait is for its message.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Messages().empty(); }, 15000));
    EXPECT_NE(Messages()[0].find(c.Shown), std::string::npos) << Messages()[0];
    EXPECT_EQ(Form.VelmoraResultCount(), 0);
  }
  StandIn.SetMode("slow");
  fs::remove(Argv);
  test::RecordingUI().Clear();
  TEslOptionsDlg* d = ShowVelmoraOptions(Request(), [this](TKESTThread& t) { Form.VelmoraDone(t); });
  TypeInto(d->VelmoraFastaDirectoryEdit, Genes().string());
  test::ClickMark(d->VelmoraDnaCheckBox);
  ClickAction(d->ToolBar, d->LaunchAction);
  // The progress window's Stop, confirmed, once the stand-in is running (its output is on the page).
  QPointer<QAbstractButton> stop;
  const auto findStop = [&] {
    // Cleared on each call, so a button found earlier is not kept when its window has since been
    // hidden or its Stop disabled. The QPointer also turns null if the button is destroyed between
    // two calls.
    stop = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->objectName() == QStringLiteral("RuntimeProgressDlg"))
        for (QAbstractButton* b : t->findChildren<QAbstractButton*>(QStringLiteral("StopButton")))
          if (b->isEnabled()) stop = b;
    return stop && Messages().empty() && fs::exists(Argv);
  };
  ASSERT_TRUE(test::ProcessEventsUntil(findStop));
  // The windows of the failed runs above go with their threads: only this run's is left.
  ASSERT_TRUE(QTest::qWaitFor([&] { return TKESTThread::FreeOnTerminateCount() == 1 && findStop(); }, 10000))
      << TKESTThread::FreeOnTerminateCount();
  test::RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(stop.data(), Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Messages().empty(); }, 15000));
  // Exactly one message: stopping must not be reported as a failure as well.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Velmora calculation has been cancelled"});
}

// Without the program the run ends with a message that names it and its setting, shown by the real
// message box with the run's progress window gone (nothing left counting, nothing kept above the message).
TEST_F(VelmoraWindows, WithoutTobrelTheMessageSaysSoOverNoProgressWindow) {
  // Removes only the link; the script it points to stays for the other tests.
  fs::remove(StandIn.Program);
  TQtUIServices real;
  // The real services live on this test's stack, so the scripted ones are kept here to be put back
  // before the test returns.
  IUIServices* scripted = SetUIServices(&real);
  struct {
    bool Seen = false;
    std::string Text;
    int ProgressShown = 0, Counting = 0, OnTop = 0;
  } at;
  // Has to be set up before the launch, because the message box runs its own event loop and the
  // windows can only be counted while it is open.
  test::WhenModal<QMessageBox>(
      [&](QMessageBox* box) {
        at.Seen = true;
        at.Text = box->text().toStdString();
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (w == box || !w->isVisible()) continue;
          if (w->windowFlags() & Qt::WindowStaysOnTopHint) ++at.OnTop;
          if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w)) {
            ++at.ProgressShown;
            if (p->RuntimeTimer()->isActive()) ++at.Counting;
          }
        }
        test::SaveScreenshot(box, "velmora_without_tobrel");
        // Closes the box; until then the code that showed it does not go on.
        box->accept();
      },
      20000);
  TEslOptionsDlg* d = ShowVelmoraOptions(Request(), [this](TKESTThread& t) { Form.VelmoraDone(t); });
  TypeInto(d->VelmoraFastaDirectoryEdit, Genes().string());
  if (!d->VelmoraDnaCheckBox->isChecked()) test::ClickMark(d->VelmoraDnaCheckBox);
  ClickAction(d->ToolBar, d->LaunchAction);
  // Seen alone is not enough: the box must also have closed before the services are exchanged. The
  // result is kept and asserted only after the exchange, because a failed ASSERT would return with
  // the global pointer still on the local object.
  const bool ended =
      test::ProcessEventsUntil([&] { return at.Seen && !QApplication::activeModalWidget(); }, 20000);
  SetUIServices(scripted);
  ASSERT_TRUE(ended);
  EXPECT_EQ(at.Text,
            "Exception in Velmora thread done procedure: The Tobrel program was not found: the setting "
            "KEST_TOBREL_PATH names \"" +
                StandIn.Program.string() +
                "\", which is not an executable program. Set KEST_TOBREL_PATH to the path of the "
                "Tobrel program.");
  EXPECT_EQ(at.ProgressShown, 0);
  EXPECT_EQ(at.Counting, 0);
  EXPECT_EQ(at.OnTop, 0);
  EXPECT_EQ(Form.VelmoraResultCount(), 0);
}

}  // namespace
}  // namespace kest
