// The analysis options dialog and the options grid driven with clicks and keys.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <cstdlib>

#include "../LayoutTestSupport.h"
#include "analysis/TreeType.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "core/AppFlags.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;
using test::TLayoutMachine;

// Saves a picture of the widget when KEST_SCREENSHOT_DIR names a folder.
void Screenshot(QWidget& w, const char* name) {
  // When the variable is not set nothing is drawn or saved, so the tests need no folder for
  // pictures.
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"))
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name) + ".png");
}

// Runs what the clicks and keys posted (editors opening and closing, layouts) until nothing is left.
void Settle() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
  // processEvents leaves out objects waiting for deleteLater, so those events are sent here by
  // hand. Otherwise a closed editor could live on as a child of the grid, and the next findChild
  // by name might return it instead of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Drives one dialog over data, running analyses and a settings file that belong to the test alone.
// A test calls Open first, then clicks or types through the helpers, and reads the outcome from
// the cells or from Dlg.Source(). Rows are looked up by name each time, because a choice can make
// rows come and go.
struct TDialogFixture {
  TDialogFixture() {
    // The recorder is shared with the other tests, so messages left by an earlier one are dropped
    // here.
    RecordingUI().Clear();
    Dlg.Core().SetSettingsFilePath(SettingsFile.string());
    Dlg.Core().Layout().SetRunningAnalyses(&Running);
  }
  void Open(TDistTreeDlgOption op, int sites = 1234) {
    // The layout is prepared for the operation before Activate uses it. The window must then
    // really be on screen, since the clicks below depend on the positions of its cells. Open may
    // be called again on the same dialog.
    Machine.Prepare(Dlg.Core().Layout(), op, sites);
    Dlg.Activate();
    Dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
  }
  int RowOf(const std::string& name) const {
    // Only the rows on show are searched, so a setting that is hidden at the moment gives -1. The
    // position in this list is also the row in the grid's model. The cast is there to reach Core()
    // from a const method, and the rows are only read.
    const auto& rows = const_cast<TAnalysisPrefDlg&>(Dlg).Core().Layout().FShownSettings;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->Name() == name) return static_cast<int>(i);
    return -1;
  }
  QString CellText(const std::string& name, int column = 1) const {
    const int row = RowOf(name);
    // A row that is not shown gives an empty text, so a comparison fails with a readable message
    // instead of asking the model for row -1.
    return row < 0 ? QString() : Dlg.Grid()->model()->index(row, column).data().toString();
  }
  // A real click on the value cell of the row.
  void ClickValue(const std::string& name) {
    const int row = RowOf(name);
    // A failed ASSERT leaves only this helper and the caller goes on. That is why the callers that
    // need an editor check for it themselves after the click.
    ASSERT_GE(row, 0) << name;
    const QModelIndex index = Dlg.Grid()->model()->index(row, 1);
    // Scrolling comes first: the rectangle of a row out of view lies outside the viewport, and the
    // click would miss it.
    Dlg.Grid()->scrollTo(index);
    QTest::mouseClick(Dlg.Grid()->viewport(), Qt::LeftButton, {}, Dlg.Grid()->visualRect(index).center());
    Settle();
  }
  void ChooseInCombo(const std::string& name, const QString& item) {
    ClickValue(name);
    auto* combo = Dlg.Grid()->findChild<QComboBox*>("FPickListComboBx");
    ASSERT_NE(combo, nullptr) << name;
    const int target = combo->findText(item);
    ASSERT_GE(target, 0) << item.toStdString();
    // Open the list with a click, walk to the item and take it, as a user does with the keys.
    QTest::mouseClick(combo, Qt::LeftButton);
    // The opened list is a window of its own and takes the keys only once it is on screen.
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // At most one of the two loops runs, as the target lies either below or above the current
    // item. From item 0 to item 2, for example, it takes two presses of Down; if the item is
    // already the current one, only Return is sent.
    for (int i = combo->currentIndex(); i < target; ++i) QTest::keyClick(list, Qt::Key_Down);
    for (int i = combo->currentIndex(); i > target; --i) QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    Settle();
  }
  void TypeInteger(const std::string& name, const QString& digits) {
    ClickValue(name);
    auto* spin = Dlg.Grid()->findChild<QSpinBox*>("seIntegerSpinEdit");
    ASSERT_NE(spin, nullptr) << name;
    // Selecting all first makes the digits replace the old number. Without it, 1000 typed into a
    // box that holds 500 would be mixed with the old digits. Return then ends the editing.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, digits);
    QTest::keyClick(spin, Qt::Key_Return);
    Settle();
  }

  std::filesystem::path SettingsFile = test::MakeTempDir("dlg") / "AnalysisSettings.json";
  TLayoutMachine Machine;
  test::TFakeRunningAnalyses Running;
  // Declared last and so destroyed first, while Running, whose address its layout was given, still
  // exists.
  TAnalysisPrefDlg Dlg;
};

TEST(AnalysisPrefDlg, BootstrapChosenByClicksIsKeptAndCancelForgets) {
  TDialogFixture f;
  // The tester watches the model during all the clicks below and stops the run at the first signal
  // or index that breaks the rules for Qt models, such as rows changed without notice.
  QAbstractItemModelTester tester(f.Dlg.Grid()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  f.Open(dtdoNJTree);
  EXPECT_EQ(f.CellText("Test of Phylogeny"), "None");
  f.ChooseInCombo("Test of Phylogeny", "Bootstrap method");
  // The row for the replicates has to appear through the choice just made, with 500 as its
  // starting value.
  EXPECT_EQ(f.CellText("Bootstrap Replicates"), "500");
  f.TypeInteger("Bootstrap Replicates", "1000");
  EXPECT_EQ(f.CellText("Bootstrap Replicates"), "1000");
  Screenshot(f.Dlg, "nj_bootstrap");
  QTest::mouseClick(f.Dlg.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(f.Dlg.isVisible());
  EXPECT_EQ(f.Dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(f.Dlg.Source().TreePack().DoesContain(ttBootstrap));
  EXPECT_EQ(f.Dlg.Source().TreePack().BootReps, 1000);
  ASSERT_TRUE(std::filesystem::exists(f.SettingsFile));

  // The same dialog is opened again and must still know the 1000 that OK accepted. The 2000 typed
  // next is shown in the cell but then cancelled.
  f.Open(dtdoNJTree);
  EXPECT_EQ(f.CellText("Bootstrap Replicates"), "1000");
  f.TypeInteger("Bootstrap Replicates", "2000");
  EXPECT_EQ(f.CellText("Bootstrap Replicates"), "2000");
  QTest::mouseClick(f.Dlg.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(f.Dlg.result(), QDialog::Rejected);

  // A dialog of a new run reads the same file.
  TAnalysisPrefDlg next;
  // This dialog is made without the fixture, so it is given the file by hand, before FormCreate.
  // It finds 1000, which shows both that OK wrote the value and that Cancel did not write 2000. It
  // is not shown, so the value is read from Source() instead of a cell.
  next.Core().SetSettingsFilePath(f.SettingsFile.string());
  next.Core().FormCreate();
  f.Machine.Prepare(next.Core().Layout(), dtdoNJTree);
  next.Activate();
  EXPECT_EQ(next.Source().GetRowText("Bootstrap Replicates"), "1000");
}

TEST(AnalysisPrefDlg, OkRefusesATreeFromNoFile) {
  TDialogFixture f;
  f.Open(dtdoOLSComputeUserTreeBLens);
  EXPECT_EQ(f.CellText("Tree to Use"), "Use tree from file");
  // With no file named, OK must leave the dialog open and say what is needed, so that the user can
  // go on in the same window.
  QTest::mouseClick(f.Dlg.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(f.Dlg.isVisible());
  EXPECT_EQ(RecordingUI().LastText(), "You must specify a tree file in order to continue.");

  const std::filesystem::path tree = test::MakeTempDir("tree") / "user.nwk";
  test::WriteFileBytes(tree, "((a,b),(c,(d,e)));\n");
  f.ClickValue("User Tree File");
  auto* edit = f.Dlg.Grid()->findChild<QLineEdit*>("TreeFileNameEdit");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, QString::fromStdString(tree.string()));
  QTest::keyClick(edit, Qt::Key_Return);
  Settle();
  // The cell shows the file name alone, while the pack below gets the full path.
  EXPECT_EQ(f.CellText("User Tree File"), "user.nwk");
  QTest::mouseClick(f.Dlg.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(f.Dlg.isVisible());
  EXPECT_EQ(f.Dlg.Source().TreePack().TreeFile, tree.string());
}

TEST(AnalysisPrefDlg, LastCodonPositionStaysChecked) {
  TDialogFixture f;
  // The kind of data is chosen before Open, because the layout is prepared from it there.
  f.Machine.SetData(test::ldCoding);
  f.Open(dtdoNJTree);
  QWidget* panel = f.Dlg.RowPanel(rpCodonPositions);
  ASSERT_NE(panel, nullptr);
  for (const char* name : {"Pos1ChkBx", "Pos2ChkBx", "Pos3ChkBx"}) {
    auto* box = panel->findChild<QCheckBox*>(name);
    ASSERT_NE(box, nullptr) << name;
    // Each box starts checked, so one click unchecks it. Three may go this way, as the noncoding
    // box is still checked.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked()) << name;
  }
  // Emptied so that the message checked below can only come from the click on the last box.
  RecordingUI().Clear();
  auto* last = panel->findChild<QCheckBox*>("NoncodingChkBx");
  QTest::mouseClick(last, Qt::LeftButton);
  // The click would leave no position selected, so the box is checked again and the user is told.
  // The stored value 8 is that of the noncoding box alone.
  EXPECT_TRUE(last->isChecked());
  EXPECT_EQ(RecordingUI().LastText(), "Please select at least one type of position.");
  EXPECT_EQ(f.Dlg.Source().GetCodonPositions(), 8);
}

TEST(AnalysisPrefDlg, SubsamplingPanelsSitOverTheirRows) {
  // Switched on before the dialog is made and off again at the end, since the switch is shared
  // with the tests that follow.
  SetIsSubsamplingEnabled(true);
  TDialogFixture f;
  f.Open(dtdoMLTree, 10000);
  f.ChooseInCombo("Test of Phylogeny", "Little Bootstraps (fast)");
  for (TRowPanelKind kind : {rpNumSamples, rpNumReplicates, rpPercentSites}) {
    QWidget* panel = f.Dlg.RowPanel(kind);
    ASSERT_NE(panel, nullptr) << kind;
    EXPECT_TRUE(panel->isVisible());
  }
  auto* combo = f.Dlg.RowPanel(rpNumSamples)->findChild<QComboBox*>("NumSamplesCBox");
  ASSERT_NE(combo, nullptr);
  // One step down in the closed box is a choice, and it must reach Source() at once, without OK.
  QTest::keyClick(combo, Qt::Key_Down);
  Settle();
  EXPECT_EQ(f.Dlg.Source().NumSamplesChoice(), "User-defined");
  Screenshot(f.Dlg, "ml_subsampling");
  SetIsSubsamplingEnabled(false);
}

// Here rows are counted in the frame's table, where the header is not a row: the first setting is
// row 0, while in TOptionsGridModel it is row 1. Column 0 holds the name, 1 the check and 2 the
// value.
TEST(OptionsGridFrame, ChecksAdvancedRowsAndEditors) {
  TOptionsGridFrame frame;
  QAbstractItemModelTester tester(frame.Grid()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  frame.resize(640, 480);
  frame.LoadSettingsFromJsonFile(test::DataPath("analysis/options_grid/settings.json").string(),
                                 snNucleotide);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QTableView* grid = frame.Grid();
  auto rowOf = [&](const QString& name) {
    // The name is trimmed so that blanks used to indent a setting do not matter.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString().trimmed() == name) return r;
    return -1;
  };
  auto click = [&](int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    Settle();
  };
  EXPECT_EQ(grid->model()->index(rowOf("Prefix"), 2).data().toString().size(), 40);
  EXPECT_EQ(rowOf("Perturbation Strength"), -1) << "advanced rows start hidden";

  const int partition = rowOf("Partition File");
  // The same click on the value is made twice, before and after the box is checked. Only the check
  // in between may make the editor appear.
  click(partition, 2);
  EXPECT_EQ(grid->findChild<QLineEdit*>("FileNameEdit"), nullptr) << "unchecked: no editor";
  click(partition, 1);
  EXPECT_TRUE(frame.Model().FindSetting("Partition File")->FIsChecked);
  click(partition, 2);
  EXPECT_NE(grid->findChild<QLineEdit*>("FileNameEdit"), nullptr);

  // The last row is the switch for the advanced settings. It is found by its position because it
  // is no setting that could be looked up by name.
  click(grid->model()->rowCount() - 1, 1);
  EXPECT_TRUE(frame.Model().ShowAdvanced());
  EXPECT_GE(rowOf("Perturbation Strength"), 0);
  Screenshot(frame, "options_grid_advanced");
}

TEST(OptionsGridFrame, EmptySettingsShowTheHeaderOnly) {
  const std::filesystem::path file = test::MakeTempDir("grid") / "none.json";
  test::WriteFileBytes(file, "{\"Count\": 0}");
  TOptionsGridFrame frame;
  frame.LoadSettingsFromJsonFile(file.string(), snProtein);
  // The model behind the frame counts one row for such a file, its header. The table shows that
  // row as column titles instead and so has 0 rows.
  EXPECT_EQ(frame.Grid()->model()->rowCount(), 0);
  EXPECT_EQ(frame.Grid()->model()->headerData(0, Qt::Horizontal).toString(), "Option");
  EXPECT_EQ(frame.Grid()->model()->headerData(2, Qt::Horizontal).toString(), "Setting");
}

// The main window keeps one dialog while the user switches between analysing and prototyping: the data
// settings page belongs to prototyping only, in whichever mode the dialog was made.
TEST(AnalysisPrefDlg, DataSettingsPageFollowsTheModeOfEachShowing) {
  // The dialog is made in one mode and then shown in both, so the page cannot be settled once when
  // the dialog is made. The three showings cover both changes, from hidden to shown and back,
  // whichever mode came first.
  for (const bool madeInPrototyping : {true, false}) {
    SCOPED_TRACE(madeInPrototyping);
    SetIsPrototyperMode(madeInPrototyping);
    TDialogFixture f;
    // The page is looked for by its title. A page that is absent and one that is there but hidden
    // both count as not shown.
    const auto pageShown = [&] {
      for (int i = 0; i < f.Dlg.Pages()->count(); ++i)
        if (f.Dlg.Pages()->tabText(i) == "Gaps/Identical/Missing Data Treatment")
          return f.Dlg.Pages()->isTabVisible(i);
      return false;
    };
    for (const bool prototyping : {false, true, false}) {
      // The mode is set before Open, since the page is brought into line with it when the dialog
      // is activated and shown. Hiding the dialog afterwards makes the next round a new showing.
      SetIsPrototyperMode(prototyping);
      f.Open(dtdoNJTree);
      EXPECT_EQ(pageShown(), prototyping);
      f.Dlg.hide();
    }
  }
  SetIsPrototyperMode(false);
}

TEST(AnalysisPrefDlg, HostsAnApplicationOptionsFrame) {
  TDialogFixture f;
  f.Open(dtdoMLTree);
  // The frame is handed to the dialog and not deleted by the test. The pointer is last used before
  // HideAppOptions.
  auto* frame = new TOptionsGridFrame;
  frame->LoadSettingsFromJsonFile(test::DataPath("analysis/options_grid/settings.json").string(),
                                  snNucleotide);
  // While this callback answers false, OK must stop: the dialog stays open and the callback's
  // message goes to the user.
  frame->Model().OnValidate = [](const TStringList&, std::string& message) {
    message = "tool says no";
    return false;
  };
  f.Dlg.ShowAppOptions(frame, QStringLiteral("IQ-TREE"));
  EXPECT_EQ(f.Dlg.Pages()->tabText(f.Dlg.Pages()->currentIndex()), "IQ-TREE");
  QTest::mouseClick(f.Dlg.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(f.Dlg.isVisible());
  EXPECT_EQ(RecordingUI().LastText(), "tool says no");
  // With the callback removed there is nothing left to object, and the same click on OK now closes
  // the dialog.
  frame->Model().OnValidate = nullptr;
  QTest::mouseClick(f.Dlg.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(f.Dlg.isVisible());
  f.Dlg.HideAppOptions();
  // Once the hosted frame is hidden, the dialog's own summary page is again the first one.
  EXPECT_EQ(f.Dlg.Pages()->tabText(0), "Options Summary");
}

}  // namespace
}  // namespace kest
