/*
 * Drives the calibration editor through real windows: simulated clicks and key presses go in, and
 * the tests check calibrations, check lists, recorded messages and chart points. The fixture opens
 * a tree file from the main window, and its helpers focus a node and reach the editor from the
 * explorer's menu or the editor's own drop-downs. Modal dialogs are handled by arming a callback
 * before the click that opens them, since that click doesn't return until the dialog is done.
 * Message boxes and prompts go to the shared recording UI, which takes queued answers and keeps a
 * log, so a test clears it just before the step it wants to judge. Two scripted windows stand in
 * for the Quarvest searches.
 */
#include "treeexplorer/ui/CalibrationDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/KestMainForm.h"
#include "core/PrivateFolder.h"
#include "core/ui/QtTestUI.h"
#include "data/TipDatesFinder.h"
#include "divtime/ui/CalibrationParamsDlg.h"
#include "divtime/ui/ParseTipDatesForm.h"
#include "divtime/ui/charts/DensityChart.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/QuarvestSearchFace.h"
#include "treeexplorer/ui/TreeViewForm.h"

// The calibration editor as a user meets it: a tree opened from the main window, the explorer's
// add-calibration command, the editor's menus, drop-downs, lists and dialogs.
namespace kest {
namespace {

namespace fs = std::filesystem;

// Replaces the field's text as a user would: select all, delete, then one key event per character.
// The field's change handlers therefore see each partial value, so typing "30" passes through "3"
// first.
void Type(QLineEdit* e, const QString& text) {
  e->setFocus();
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// Clicks the button that the toolbar shows for the action, so an action missing from the bar is a
// failure even if it could be triggered in code. ASSERT leaves this helper alone; the calling test
// runs on after a failure here.
void ClickAction(QToolBar* bar, QAction* a) {
  QWidget* b = bar->widgetForAction(a);
  ASSERT_NE(b, nullptr) << a->objectName().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// gtest builds a new fixture for each test, so each starts with its own main form and with cleared
// messages.
class CalibrationEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    std::error_code ec;
    // Settings kept by an earlier test would change how the windows start, for example the check
    // mark of the first-time-user link. The error_code overload keeps a failed removal from
    // throwing out of SetUp.
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    RegisterTreeExplorer();
    InstallDataFileOpener();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  void TearDown() override {
    // The explorers are windows of their own, so they are looked for among the top-level widgets.
    // Session test mode is on just for the close call, so it doesn't reach the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // deleteLater waits for an event loop that may not run again before the next test. Flushing
    // those deletions here lets windows that are waiting for one go before the active data and the
    // main form do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Data opened here would otherwise stay active for the tests that follow.
    ActiveData().CloseActiveData();
    Form.reset();
  }
  // File > Open on the main window with the file chosen in its dialog.
  TTreeViewForm& OpenFromMainWindow(const fs::path& file) {
    // The handler takes its own copy of the path, as it runs later, inside the dialog. The accept
    // is queued so that it is handled after this callback has returned, with the file already
    // selected.
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Form->AnalyzeBtnClick();
    Form->Action("OpenFileAction")->trigger();
    TTreeViewForm* w = nullptr;
    // The explorer may appear some time after the dialog closes, so events are processed until a
    // visible one turns up or the limit runs out. With several open, the last in the widget list
    // is taken.
    test::ProcessEventsUntil(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TTreeViewForm*>(top); t && t->isVisible()) w = t;
          return w != nullptr;
        },
        10000);
    // The function returns a reference, so without a window there is nothing to return, and
    // gtest's ASSERT can't be used in a non-void function. The last recorded message is printed
    // first because it may tell why the file didn't open.
    if (!w) {
      ADD_FAILURE() << "no tree explorer; last shown: " << test::RecordingUI().LastText();
      std::abort();
    }
    w->resize(1200, 760);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    w->TreeActionListUpdate();
    return *w;
  }
  TTreeViewForm& OpenSeeded() {
    return OpenFromMainWindow(test::DataPath("treeexplorer/calibrations/seeded.nwk"));
  }
  TTreeViewForm& OpenText(const std::string& newick) {
    const fs::path file = test::MakeTempDir("calib") / "tree.nwk";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog opens it.
    std::ofstream(file) << newick << "\n";
    return OpenFromMainWindow(file);
  }
  static TTreePictureWidget* View(TTreeViewForm& w) {
    return static_cast<TTreePictureWidget*>(w.CurrentTreeView());
  }
  // A click on node n of the shown tree.
  static void ClickNode(TTreeViewForm& w, int n) {
    TTreeBox& b = *w.CurrentTreeBox();
    QWidget* vp = View(w)->viewport();
    // Finds the node by asking the tree box about one viewport pixel after another, row by row,
    // and clicks the first that answers n. This avoids assumptions about the layout but can cost
    // width times height lookups, 600000 for a 1000 by 600 viewport. A node drawn outside the
    // viewport ends in the failure below.
    for (int y = 0; y < vp->height(); ++y)
      for (int x = 0; x < vp->width(); ++x)
        if (b.GetNodeAtPoint(x, y) == n) {
          QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(x, y));
          // A click that lands but doesn't move the focus would make later steps act on another
          // node, so the focus is checked here.
          ASSERT_TRUE(b.NodeFocused && b.FocusIndex == n) << "focus on " << n;
          return;
        }
    FAIL() << "no point on node " << n;
  }
  // Looks nodes up by taxon names, so the tests don't depend on how the tree numbers them. The
  // index comes from the original tree box while ClickNode searches the current one, so the two
  // must number nodes alike.
  static int Mrca(TTreeViewForm& w, const char* a, const char* b) {
    return w.OriTreeBox().FindMrcaOfNames(a, b);
  }
  // The explorer's Compute > Calibrate the Selected Node on node n; the parameters dialog gets act.
  static TCalibrationDlg& AddFromExplorer(TTreeViewForm& w, int n,
                                          std::function<void(TCalibrationParamsDlg*)> act) {
    // The order matters: the focus decides which node is calibrated, the update refreshes the
    // command's state for that focus, and the handler must be armed before the menu click opens
    // the dialog. The act passed in has to close the dialog, with OK or Cancel, or the menu click
    // would not return.
    ClickNode(w, n);
    w.TreeActionListUpdate();
    test::WhenModal<TCalibrationParamsDlg>(std::move(act));
    test::ClickThrough(w.menuBar(), "Compute", {"Calibrate the Selected Node"});
    return w.CalibrationDlg();
  }
  // Calibrate MRCA > type, with the two taxa and the first two density values typed in.
  static void AddMrca(TCalibrationDlg& e, const char* type, const char* a, const char* b, const char* v1,
                      const char* v2, bool ok = true, QString* label = nullptr) {
    // Captures by copy, including the label pointer, so the caller's string must outlive the call.
    // The drop-down click below opens the dialog that runs this.
    test::WhenModal<TCalibrationParamsDlg>([=](TCalibrationParamsDlg* d) {
      test::ChooseWithKeys(d->TaxonAComboBox, QString::fromLatin1(a));
      test::ChooseWithKeys(d->TaxonBComboBox, QString::fromLatin1(b));
      // The page shown depends on the type chosen in the drop-down. Normal takes both values, a
      // single-time type takes v1 and ignores v2, which is why callers pass an empty v2 for "Min
      // Time Only"; other pages keep their defaults.
      if (d->PageControl1->currentWidget() == d->NormalDistTab) {
        Type(d->NormalDistMeanEdit, QString::fromLatin1(v1));
        Type(d->NormalDistStdDevEdit, QString::fromLatin1(v2));
        // Read after both edits, so the text reflects the two typed values, and before the click
        // that closes the dialog.
        if (label) *label = d->NormalDistConstraintsLabel->text();
      } else if (d->PageControl1->currentWidget() == d->SingleTimeTab) {
        Type(d->SingleTimeEdit, QString::fromLatin1(v1));
      }
      ClickAction(d->ToolBar1, ok ? d->OkAction : d->CancelAction);
    });
    test::ClickDropDown(e.NewCalibrationFromMrcaButton, QString::fromLatin1(type));
  }
  test::TAnsweringQtUI UI;
  std::unique_ptr<TKestForm> Form;
};

TEST_F(CalibrationEditor, ANormalDensityOnTheMrcaOfTwoTaxaReachesTheExplorer) {
  TTreeViewForm& w = OpenSeeded();
  ASSERT_TRUE(w.Action("ActionAddCalibration")->isEnabled());
  // The explorer's command opens the editor on the focused node; its dialog cancelled leaves nothing.
  TCalibrationDlg& e = AddFromExplorer(w, Mrca(w, "c", "h"), [](TCalibrationParamsDlg* d) {
    EXPECT_EQ(d->TaxonAComboBox->currentText(), "c");
    EXPECT_EQ(d->TaxonBComboBox->currentText(), "h");
    ClickAction(d->ToolBar1, d->CancelAction);
  });
  ASSERT_TRUE(e.isVisible());
  EXPECT_TRUE(w.CalibrationEditorDocked());
  EXPECT_EQ(e.GetCalibrationCount(), 0) << "a cancelled parameters dialog removes the new calibration";
  EXPECT_EQ(e.CalibrationsCheckListBox->count(), 0);

  QString label;
  AddMrca(e, "Normal", "a", "b", "100", "10", true, &label);
  // The bounds are the mean plus and minus 1.96 standard deviations: 100 - 19.6 = 80.40 and 100 +
  // 19.6 = 119.60. The calibration itself shows the same range with one decimal.
  EXPECT_EQ(label, "95% CI: 80.40 - 119.60");
  ASSERT_EQ(e.GetCalibrationCount(), 1);
  const TCalibrationTime& c = *e.GetCalibrations().GetCalibration(0);
  EXPECT_EQ(c.GetTimesDisplayText(), "[80.4 - 119.6]");
  EXPECT_EQ(c.GetCalibrationName(), "a-b-split");
  EXPECT_EQ(e.CalibrationsCheckListBox->item(0)->text(), "a-b-split");
  EXPECT_EQ(c.GetDisplayNodeId(), Mrca(w, "a", "b"));
  test::SaveScreenshot(&w, "calibration_editor_one_row");

  ClickAction(e.ToolBar2, e.OkAction);
  // The recorder hasn't been cleared since SetUp, so an empty text means that no step so far has
  // raised a message.
  EXPECT_EQ(test::RecordingUI().LastText(), "") << test::RecordingUI().LastText();
  ASSERT_NE(w.Calibrations(), nullptr);
  ASSERT_EQ(w.Calibrations()->Count(), 1);
  EXPECT_TRUE(w.Calibrations()->GetCalibration(0)->IsValid);
  // Finishing hides and undocks the editor but leaves the object alive, which is why e can still
  // be read here.
  EXPECT_FALSE(e.isVisible());
  EXPECT_FALSE(w.CalibrationEditorDocked());
  EXPECT_EQ(w.OriTreeBox().CalibratedNodes, std::vector<int32_t>{Mrca(w, "a", "b")});
  // The action must be usable again after a successful finish as well as after a refusal, because
  // the same editor is reopened later.
  EXPECT_TRUE(e.OkAction->isEnabled());
}

TEST_F(CalibrationEditor, TheWindowRefusesWhatCannotBeFinished) {
  TTreeViewForm& w = OpenSeeded();
  TCalibrationDlg& e = AddFromExplorer(
      w, Mrca(w, "a", "b"), [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  // An empty list.
  test::RecordingUI().Clear();
  // The cancelled dialog left the list empty, so this is the refusal for having nothing to finish
  // with.
  ClickAction(e.ToolBar2, e.OkAction);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Please create at least one calibration constraint or close this window to abort the operation.");
  EXPECT_TRUE(e.OkAction->isEnabled());
  EXPECT_TRUE(e.isVisible());

  // A standard deviation of 0.0000005 is refused and the dialog stays.
  test::RecordingUI().Clear();
  // Set inside the dialog's handler and read after the drop-down click returns, so the handler
  // captures by reference.
  bool stayed = false;
  test::WhenModal<TCalibrationParamsDlg>([&](TCalibrationParamsDlg* d) {
    test::ChooseWithKeys(d->TaxonAComboBox, QStringLiteral("a"));
    test::ChooseWithKeys(d->TaxonBComboBox, QStringLiteral("b"));
    // Both deviations typed here are above zero, so a plain comparison with 0 would let the first
    // through. The accepted limit lies between 0.0000005 and 0.000002. The mean is left at the
    // dialog's default.
    Type(d->NormalDistStdDevEdit, QStringLiteral("0.0000005"));
    ClickAction(d->ToolBar1, d->OkAction);
    stayed = d->isVisible();
    Type(d->NormalDistStdDevEdit, QStringLiteral("0.000002"));
    ClickAction(d->ToolBar1, d->OkAction);
  });
  test::ClickDropDown(e.NewCalibrationFromMrcaButton, QStringLiteral("Normal"));
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  EXPECT_EQ(test::RecordingUI().Log().at(0).Text,
            "Please provide a valid numeric value ( > 0) for the distribution standard deviation");
  ASSERT_EQ(e.GetCalibrationCount(), 1);

  // Two selected calibrations on one node.
  AddMrca(e, "Min Time Only", "b", "a", "30", "");
  ASSERT_EQ(e.GetCalibrationCount(), 2);
  test::RecordingUI().Clear();
  ClickAction(e.ToolBar2, e.OkAction);
  EXPECT_EQ(
      test::RecordingUI().LastText(),
      "Cannot continue because duplicate calibrations are selected for one or more nodes: b-a-split\r\n");
  EXPECT_TRUE(e.OkAction->isEnabled());

  // The mended delete: "Yes" deletes the calibration on the focused node, not the selected row.
  AddMrca(e, "Min Time Only", "c", "h", "5", "");
  ASSERT_EQ(e.GetCalibrationCount(), 3);
  // Row 2 is c-h while the focus goes to the a-b node, so deleting by row and deleting by focus
  // would give different results.
  e.CalibrationsCheckListBox->setCurrentRow(2);
  ClickNode(w, Mrca(w, "a", "b"));
  test::RecordingUI().Clear();
  // Two prompts follow from one click: the delete question, answered from the queue, and then the
  // parameters dialog, closed by the armed handler. Both must be ready beforehand.
  test::RecordingUI().QueueAnswer(mrYes);
  test::WhenModal<TCalibrationParamsDlg>(
      [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  test::ClickDropDown(e.NewCalibrationFromSelectedNodeButton, QStringLiteral("Normal"));
  ASSERT_FALSE(test::RecordingUI().Log().empty());
  ASSERT_EQ(test::RecordingUI().Log().at(0).Caption, "Delete Calibration?");
  // The count runs 3, minus the deleted one, plus the new one, minus the new one again on Cancel,
  // which gives 2. The c-h calibration therefore moves from index 2 to index 1.
  ASSERT_EQ(e.GetCalibrationCount(), 2)
      << "one of the two on the focused node went, the new one was cancelled";
  EXPECT_EQ(e.GetCalibrations().GetCalibration(1)->GetCalibrationName(), "c-h-split")
      << "the selected row stays";

  // An invalid row cannot be checked.
  e.GetCalibrations().GetCalibration(1)->IsValid = false;
  e.GetCalibrations().GetCalibration(1)->IsSelected = false;
  QListWidgetItem* row = e.CalibrationsCheckListBox->item(1);
  row->setCheckState(Qt::Unchecked);
  const QRect r = e.CalibrationsCheckListBox->visualItemRect(row);
  // Six pixels in from the row's left edge falls on the check box, where a click would normally
  // toggle it; the middle of the row would hit the text instead.
  QTest::mouseMove(e.CalibrationsCheckListBox->viewport(), QPoint(r.left() + 6, r.center().y()));
  QTest::mouseClick(e.CalibrationsCheckListBox->viewport(), Qt::LeftButton, {},
                    QPoint(r.left() + 6, r.center().y()));
  EXPECT_FALSE(e.GetCalibrations().GetCalibration(1)->IsSelected);
  EXPECT_EQ(row->checkState(), Qt::Unchecked);
  test::SaveScreenshot(&w, "calibration_editor_rows");
}

TEST_F(CalibrationEditor, ImportAndExportGoThroughTheWindow) {
  TTreeViewForm& w = OpenSeeded();
  TCalibrationDlg& e = AddFromExplorer(
      w, Mrca(w, "a", "b"), [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  const fs::path dir = test::MakeTempDir("calib_io");
  const fs::path good = dir / "good.txt", twice = dir / "twice.txt", unknown = dir / "unknown.txt";
  // Each stream is a temporary that closes at its semicolon, so the files are complete before they
  // are imported. The two lines here cover a density given by mean and deviation and a plain
  // minimum time with a name of its own.
  std::ofstream(good) << "!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=normal mean=100 stddev=10;\n"
                         "!MRCA='c-h' TaxonA='c' TaxonB='h' MinTime=5 calibrationName='ch';\n";
  // Swapped taxa name the same node, so these two lines are duplicates within one file although
  // their names and times differ.
  std::ofstream(twice) << "!MRCA='d-f' TaxonA='d' TaxonB='f' MinTime=110 calibrationName='first';\n"
                          "!MRCA='f-d' TaxonA='f' TaxonB='d' MaxTime=150 calibrationName='second';\n";
  std::ofstream(unknown) << "!MRCA='a-z' TaxonA='a' TaxonB='zz' MinTime=5;\n";
  auto load = [&](const fs::path& file) {
    test::WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    test::ClickThrough(e.menuBar(), "File", {"Import Calibration Data"});
    // The accept is queued and the import may raise further dialogs, so the helper waits until no
    // modal widget is left before the test counts anything.
    test::ProcessEventsUntil([] { return QApplication::activeModalWidget() == nullptr; });
  };
  load(good);
  ASSERT_EQ(e.GetCalibrationCount(), 2);
  test::RecordingUI().Clear();
  // The queued mrNo stands for the button captioned "Ignore Duplicates". Both lines of the file
  // are already present, yet one question is logged, so the answer covers the whole file.
  test::RecordingUI().QueueAnswer(mrNo);
  load(good);
  EXPECT_EQ(e.GetCalibrationCount(), 2) << "Ignore Duplicates adds nothing";
  ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
  EXPECT_EQ(test::RecordingUI().Log()[0].ButtonCaptions.back(), "Ignore Duplicates");

  test::RecordingUI().Clear();
  load(twice);
  // Both lines of the file are added, 2 + 2 = 4. The message speaks of ignoring, but the later
  // duplicate is kept as an invalid, unchecked row at index 3.
  ASSERT_EQ(e.GetCalibrationCount(), 4);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Duplicate calibration(s) found in the input file have been ignored");
  EXPECT_FALSE(e.GetCalibrations().GetCalibration(3)->IsValid) << "the later one arrives disabled";
  EXPECT_EQ(e.CalibrationsCheckListBox->item(3)->checkState(), Qt::Unchecked);

  test::RecordingUI().Clear();
  // The tree has no taxon zz, so the import reports an error and the four existing calibrations
  // stay as they were.
  load(unknown);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "An error occurred while parsing calibration data: Unable to validate calibration. Incorrect "
            "taxon name?");
  EXPECT_EQ(e.GetCalibrationCount(), 4);

  TStringList exported;
  std::string caption;
  const auto previous =
      RegisterStringListEditorFactory([&](const TStringList& lines, const std::string& c, bool) {
        exported = lines;
        caption = c;
        return true;
      });
  ClickAction(e.ToolBar1, e.ExportCalibrationDataAction);
  RegisterStringListEditorFactory(previous);
  TStringList written;
  e.GetCalibrations().SaveToStrings(written);
  EXPECT_EQ(caption, "Calibrations Export");
  // The export must match what the list itself writes, one line per calibration, the disabled one
  // included.
  EXPECT_EQ(exported.Text(), written.Text());
  EXPECT_EQ(exported.Count(), 4);
  test::SaveScreenshot(&w, "calibration_editor_imported");
}

// A node calibrated from the tree takes the label that the shown tree gives its node, from the tree the
// box shows (the second of two here), and exports under it; an unlabelled node keeps the taxa's name.
TEST_F(CalibrationEditor, ANodeCalibratedFromTheTreeTakesTheShownTreesLabel) {
  TTreeViewForm& w =
      OpenText("((a:1,b:1)'Apes':1,(c:2,(d:1,e:1)'Mice':1):1);((a:1,b:1)'Hominids':1,(c:2,(d:1,e:1):1):1);");
  TTreeBox& box = w.OriTreeBox();
  ASSERT_EQ(box.NoOfTrees(), 2);
  // Tree indexes start at 1, so 2 is the second tree. The tree is rebuilt and the view refreshed
  // before ClickNode searches the picture.
  box.SetTreeIndex(2);
  box.BuildTree();
  View(w)->Refresh();
  {
    TNodeLabelAccessor labels;
    box.GetCurrentTreeAccessor(labels);
    ASSERT_TRUE(labels);
    std::string all;
    // Five taxa in a rooted binary tree give four internal nodes: the root, (a, b), (c, d, e) and
    // (d, e). The labels are joined so that the check doesn't depend on their order.
    for (int k = 0; k < 4; ++k) all += labels(k) + "|";
    EXPECT_NE(all.find("Hominids"), std::string::npos) << all;
    EXPECT_EQ(all.find("Apes"), std::string::npos) << all;
  }
  // Types no taxa, because a dialog opened for a focused node already has them filled in.
  auto accept = [](TCalibrationParamsDlg* d) {
    Type(d->NormalDistMeanEdit, QStringLiteral("100"));
    Type(d->NormalDistStdDevEdit, QStringLiteral("10"));
    ClickAction(d->ToolBar1, d->OkAction);
  };
  TCalibrationDlg& e = AddFromExplorer(w, Mrca(w, "a", "b"), accept);
  ASSERT_TRUE(e.HasTreeAccessor());
  ASSERT_EQ(e.GetCalibrationCount(), 1);
  // Finding Hominids rather than Apes shows that the label came from the second tree, not the
  // first one in the file.
  EXPECT_EQ(e.GetCalibrations().GetCalibration(0)->MrcaName, "Hominids");
  EXPECT_EQ(e.GetCalibrations().GetCalibration(0)->GetDisplayNodeId(), Mrca(w, "a", "b"));
  // (d, e) carries no label in the shown tree.
  ClickNode(w, Mrca(w, "d", "e"));
  w.TreeActionListUpdate();
  test::WhenModal<TCalibrationParamsDlg>(accept);
  test::ClickDropDown(e.NewCalibrationFromSelectedNodeButton, "Normal");
  ASSERT_EQ(e.GetCalibrationCount(), 2);
  EXPECT_EQ(e.GetCalibrations().GetCalibration(1)->GetMrcaName(), "d-e");
  TStringList written;
  e.GetCalibrations().SaveToStrings(written);
  ASSERT_EQ(written.Count(), 2);
  // rfind with position 0 gives 0 just when the line begins with the given text, so the rest of
  // the line, with its times, is left open here.
  EXPECT_EQ(written[0].rfind("!MRCA='Hominids' TaxonA='a' TaxonB='b'", 0), 0u) << written[0];
  EXPECT_EQ(written[1].rfind("!MRCA='d-e'", 0), 0u) << written[1];
  // The line reads back onto the same node.
  TCalibrations back;
  // The type is set before loading, and the list is a fresh one, so the names and the node below
  // come from the exported text alone.
  back.SetCalibrationType(ctDivergenceTimes);
  back.LoadFromStrings(written);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetCalibration(0)->GetMrcaName(), "Hominids");
  EXPECT_EQ(box.FindMrcaOfCalibration(*back.GetCalibration(0)), Mrca(w, "a", "b"));
}

TEST_F(CalibrationEditor, TipDatesFromNamesBecomeSampleTimeRows) {
  TParseTipDatesForm d;
  TTipDatesFinder finder;
  TStringList labels;
  labels.Add("A_2019-05-01");
  labels.Add("B_2020-12-31");
  d.SetFinder(&finder);
  d.SetLabels(&labels);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  // No parsing option has been chosen yet, so the form starts with nothing found.
  EXPECT_EQ(d.StatusText(), "Failed to find all tip dates - 0 dates out of 2 labels were found");
  // The click goes near the left edge at mid height, onto the radio button's mark, as the middle
  // of a wide button may lie beyond its clickable part.
  QTest::mouseClick(d.IsDateBtn, Qt::LeftButton, {}, QPoint(6, d.IsDateBtn->height() / 2));
  ASSERT_TRUE(d.IsDateBtn->isChecked());
  EXPECT_EQ(d.StatusText(), "Found 2 tip dates");
  // Times count back from the latest date in years, so B at the end of 2020 stands at 0.0000 and
  // A, twenty months earlier, at 1.6685.
  EXPECT_EQ(d.TipDatesDrawGrid->item(0, 2)->text().trimmed(), "1.6685");
  EXPECT_EQ(d.TipDatesDrawGrid->item(1, 2)->text().trimmed(), "0.0000");
  EXPECT_EQ(finder.TipDatesAsCalibrations().Count(), 2);
  // The format checks: a bad character and a bad year refuse to search; dd/mm/yy passes.
  for (const auto& [format, message] : std::vector<std::pair<QString, std::string>>{
           {"yyyy-mm-dx", "The specified data format will probably not work"},
           {"yyy-mm-dd", "Error with year format in date.\n"}}) {
    test::RecordingUI().Clear();
    Type(d.DateFormatEdit, format);
    // Apply stays enabled for a bad format, since the format is checked when the button is clicked
    // and not while it is typed.
    EXPECT_TRUE(d.ApplyDateBtn->isEnabled());
    QTest::mouseClick(d.ApplyDateBtn, Qt::LeftButton);
    ASSERT_EQ(test::RecordingUI().Log().size(), 1u) << format.toStdString();
    // Compares the beginning of the message, as longer advice may follow it.
    EXPECT_EQ(test::RecordingUI().LastText().rfind(message, 0), 0u) << test::RecordingUI().LastText();
    // The finder keeps its earlier format when the check refuses, so this shows that the search
    // was not started.
    EXPECT_EQ(finder.DateFormat, "yyyy-mm-dd") << "no search ran";
  }
  test::RecordingUI().Clear();
  Type(d.DateFormatEdit, QStringLiteral("dd/mm/yy"));
  QTest::mouseClick(d.ApplyDateBtn, Qt::LeftButton);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  EXPECT_EQ(finder.DateFormat, "dd/mm/yy");
  // The delimiter option waits for a delimiter; typing one enables its Apply button.
  QTest::mouseClick(d.DelimitedBtn, Qt::LeftButton, {}, QPoint(6, d.DelimitedBtn->height() / 2));
  EXPECT_FALSE(d.ApplyDelimBtn->isEnabled());
  // Choosing the option alone doesn't touch the finder, so it still works by date.
  EXPECT_FALSE(finder.UseDelimiter);
  QTest::keyClicks(d.DelimiterEdit, QStringLiteral("_"));
  EXPECT_TRUE(d.ApplyDelimBtn->isEnabled());
  d.close();

  // From the editor of a dated tree: the dialog's OK gives two sample-time rows.
  TTreeViewForm& w = OpenText("((A_2019-05-01:1,B_2020-12-31:1):1,C_x:2);");
  TCalibrationDlg& e = w.CalibrationDlg();
  // The type is set before the command runs, as it decides whether the explorer's command makes a
  // sample time for a tip or a divergence time for an inner node.
  e.SetCalibrationType(ctSampleTimes);
  // Tips are hit by their names, which the picture search does not find; the focus is set as a click sets it.
  w.OriTreeBox().FocusOnNode(1);
  w.TreeActionListUpdate();
  // No dialog handler is armed here: for a sample time the command adds the row directly.
  test::ClickThrough(w.menuBar(), "Compute", {"Calibrate the Selected Node"});
  ASSERT_TRUE(e.isVisible());
  ASSERT_EQ(e.GetCalibrationCount(), 1) << "a sample time for the focused tip";
  // C_x has no date, so 2 of 3 labels match and its row, the third, shows a red question mark.
  // Saving is still possible with some dates missing.
  test::WhenModal<TParseTipDatesForm>([](TParseTipDatesForm* p) {
    QTest::mouseClick(p->IsDateBtn, Qt::LeftButton, {}, QPoint(6, p->IsDateBtn->height() / 2));
    EXPECT_EQ(p->StatusText(), "Failed to find all tip dates - 2 dates out of 3 labels were found");
    ASSERT_EQ(p->TipDatesDrawGrid->rowCount(), 3);
    EXPECT_EQ(p->TipDatesDrawGrid->item(2, 1)->text().trimmed(), "?");
    EXPECT_EQ(p->TipDatesDrawGrid->item(2, 1)->foreground().color(), QColor(Qt::red));
    ClickAction(p->ToolBar1, p->SaveAction);
  });
  test::RecordingUI().Clear();
  // A already has a row from the explorer's command, so the import asks about it, and mrNo keeps
  // the old one. That gives 1 + 1 = 2 rows, with B at index 1.
  test::RecordingUI().QueueAnswer(mrNo);
  test::ClickThrough(e.menuBar(), "Calibration", {"Extract Sample Times From Names"});
  ASSERT_EQ(e.GetCalibrationCount(), 2) << "A's date already there is kept, B's arrives";
  EXPECT_EQ(e.SampleTimesCheckListBox->count(), 2);
  // Underscores become spaces, so B_2020-12-31 is stored as B 2020-12-31.
  EXPECT_EQ(e.GetCalibrations().GetCalibration(1)->TaxonA, "B 2020-12-31")
      << "names are cleaned as taxon names";

  // A tip-date name with a double quote is refused at Finished.
  e.SampleTimesCheckListBox->setCurrentRow(1);
  QTest::mouseClick(e.SampleTimesCheckListBox->viewport(), Qt::LeftButton, {},
                    e.SampleTimesCheckListBox->visualItemRect(e.SampleTimesCheckListBox->item(1)).center());
  Type(e.SampleTimesNameEdit, QStringLiteral("B \"late\""));
  // The bad name is in row 1, but the focus moves on to row 0 before finishing. The refusal
  // therefore shows that the check reaches rows other than the current one.
  e.SampleTimesCheckListBox->setCurrentRow(0);
  QTest::mouseClick(e.SampleTimesCheckListBox->viewport(), Qt::LeftButton, {},
                    e.SampleTimesCheckListBox->visualItemRect(e.SampleTimesCheckListBox->item(0)).center());
  Type(e.SampleTimeEdit, QStringLiteral("2019.3"));
  test::RecordingUI().Clear();
  ClickAction(e.ToolBar2, e.OkAction);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Invalid character in Calibration Name (double quotes are not supported)");
  EXPECT_TRUE(e.isVisible());
  EXPECT_TRUE(e.OkAction->isEnabled());
}

TEST_F(CalibrationEditor, TheTreeSideRefusesTheRootAndAutoFitOnRadiationAndCircleTrees) {
  TTreeViewForm& w = OpenSeeded();
  TCalibrationDlg& e = AddFromExplorer(
      w, Mrca(w, "a", "b"), [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  TTreeBox& b = w.OriTreeBox();
  b.FocusOnRoot();
  test::RecordingUI().Clear();
  // Called directly because the focus was put on the root by code and there is no click to double.
  e.TreeNodeDoubleClick();
  EXPECT_EQ(test::RecordingUI().LastText(), "Calibrations are only supported for ingroup nodes");
  ClickNode(w, Mrca(w, "a", "b"));
  e.UpdateTreePopupStates();
  EXPECT_TRUE(e.CalibrateNodePopupItem->menuAction()->isEnabled());
  // The dialog for this node was cancelled, so it has no calibration to edit and can just be given
  // one.
  EXPECT_FALSE(e.EditCalibrationPopupItem->isEnabled());
  for (const auto& [style, message] : std::vector<std::pair<TTreeStyle, std::string>>{
           {tsRadiation, "Auto fit is not available for radiation trees."},
           {tsCircle, "Auto fit is not available for circle trees."}}) {
    b.SetTreeStyle(style);
    // Read after the style change, so a difference further down could come just from the two fit
    // actions. Two log entries mean that each direction was refused separately.
    const int width = b.TreeWidth();
    test::RecordingUI().Clear();
    ClickAction(e.ToolBar3, e.ActionAutoSizeHoriz);
    ClickAction(e.ToolBar3, e.ActionAutoSizeVert);
    ASSERT_EQ(test::RecordingUI().Log().size(), 2u);
    EXPECT_EQ(test::RecordingUI().LastText(), message);
    EXPECT_EQ(b.TreeWidth(), width);
  }
  // A tip-date editor never offers to create a calibration from the tree.
  e.SetCalibrationType(ctSampleTimes);
  EXPECT_FALSE(e.CalibrateNodePopupItem->menuAction()->isVisible());
}

// The host's side: the forwarded tree commands act on the explorer, the first-time-user link floats over the
// tree and comes back, its check mark is kept in the window's settings, and the deprecated and sizing
// operations behave as their hosts expect.
TEST_F(CalibrationEditor, TheHostsOperationsAndTheWelcomeLinkSettings) {
  TTreeViewForm& w = OpenSeeded();
  TCalibrationDlg& e = AddFromExplorer(
      w, Mrca(w, "a", "b"), [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  // Forwarded commands: each click runs the explorer's own action once; the display switches toggle.
  ASSERT_TRUE(e.isVisible());
  // Pairs an editor action with the name of the explorer action it forwards to. Toggles marks the
  // display switches, whose checked state must change as well.
  const struct {
    QAction* Mine;
    const char* Theirs;
    bool Toggles;
  } forwarded[] = {{e.SwapAction, "ActionSwap", false},
                   {e.FlipAction, "ActionFlip", false},
                   {e.ResizeAction, "ActionResize", false},
                   {e.PointerAction, "ActionPoint", false},
                   {e.SearchAction, "ActionFindTaxaName", false},
                   {e.CopyToClipboardAction, "ActionCopy", false},
                   {e.ShowInfoAction, "ActionInfo", false},
                   {e.TopologyOnlyAction, "ActionTopology", true},
                   {e.NodeIdsAction, "ActionNodeIdsDisplay", true}};
  for (const auto& f : forwarded) {
    QAction* theirs = w.Action(f.Theirs);
    // A new spy per action, made before the click. A count of exactly 1 catches a button that
    // isn't connected as well as one that runs the command twice.
    const QSignalSpy runs(theirs, &QAction::triggered);
    const bool was = theirs->isChecked();
    ClickAction(e.ToolBar3, f.Mine);
    EXPECT_EQ(runs.count(), 1) << f.Theirs;
    if (!f.Toggles) continue;
    EXPECT_NE(theirs->isChecked(), was) << f.Theirs;
    // The second click puts the switch back, so later steps see the tree as it was.
    ClickAction(e.ToolBar3, f.Mine);
    EXPECT_EQ(theirs->isChecked(), was) << f.Theirs;
  }
  // The link over the tree at (10, 10) in its colour, then home again.
  QPointer<QLabel> link = e.WelcomeMsgLbl.data();
  e.AttachFirstTimeUserLink();
  ASSERT_EQ(link->parentWidget(), w.CurrentTreeView());
  EXPECT_EQ(link->pos(), QPoint(10, 10));
  EXPECT_EQ(link->font().pointSize(), 12);
  EXPECT_NE(link->text().indexOf(QStringLiteral("#c23a00")), -1) << link->text().toStdString();
  // Sent by hand, so the hover colour doesn't depend on where the real pointer is.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(link, &enter);
  EXPECT_NE(link->text().indexOf(QStringLiteral("#25828c")), -1) << link->text().toStdString();
  e.DetachFirstTimeUserLink();
  EXPECT_TRUE(e.isAncestorOf(link));
  // Unchecked from the View menu: hidden, the other mark follows, and a new window reads it back.
  test::ClickThrough(e.menuBar(), "View", {"Display First-Time User Link"});
  EXPECT_FALSE(e.DisplayWelcomeMsgItem->isChecked());
  EXPECT_FALSE(e.DisplayWelcomeMsgLblAction->isChecked());
  EXPECT_TRUE(link->isHidden());
  {
    // Built while the first editor is still open, so the setting must be written when the mark
    // changes and not when the window closes.
    TCalibrationDlg again;
    EXPECT_FALSE(again.DisplayWelcomeMsgItem->isChecked());
    EXPECT_FALSE(again.DisplayWelcomeMsgLblAction->isChecked());
    again.show();
    // The window is shown first, as a label in a hidden window would be invisible in any case.
    EXPECT_FALSE(again.WelcomeMsgLbl->isVisible());
  }
  e.DisplayWelcomeMsgLblAction->trigger();
  EXPECT_TRUE(e.DisplayWelcomeMsgItem->isChecked());
  // Asks whether the label would be visible if the editor were, so the result doesn't depend on
  // the editor's own state.
  EXPECT_TRUE(link->isVisibleTo(&e));
  // Sizing for a tree: never below 700 high on the calibrations page.
  TCalibrationDlg sized;
  // A tree 100 high gets the minimum of 700, while one 900 high gets more than 900, leaving room
  // for the controls around it.
  sized.FitToTree(400, 100);
  EXPECT_GE(sized.height(), 700);
  EXPECT_GT(sized.width(), 400);
  sized.FitToTree(400, 900);
  EXPECT_GT(sized.height(), 900);
  // The host's status bar and progress bar take the place of the window's own.
  auto* bar = new QStatusBar;
  auto* progress = new QProgressBar;
  // The main window takes over the status bar, and the progress bar becomes its child, so both are
  // freed with the window and need no delete here.
  sized.SetStatusControls(bar, progress);
  EXPECT_EQ(sized.statusBar(), bar);
  EXPECT_EQ(progress->parentWidget(), bar);
  test::RecordingUI().Clear();
  try {
    sized.UpdateForLittleBootstraps();
    // Reached just when the call returns normally, which would otherwise pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& x) {
    EXPECT_STREQ(x.what(), "Application error: call to deprecated method \"UpdateForLittleBootstraps\"");
  }
}

// Scripted stand-ins for the Quarvest windows: they keep what the editor hands them and answer as a user
// of those windows would.
class TStandInNameSearch : public IQuarvestNameSearch {
 public:
  void ResetSearch() override { ++Resets; }
  void SetTaxa(const TStringList& names, int taxon) override {
    Names = names;
    Taxon = taxon;
  }
  void SelectTaxon(int taxon) override { Taxon = taxon; }
  // Answers at once through the OnNameMapped callback, with a name made from the id: 9606 gives
  // "taxon 9606". The taxon is a zero-based index into Names, so SetTaxa must have been called
  // first.
  void SearchById(int32_t id, int taxon) override {
    TQuarvestTaxonData r;
    r.OtuIndex = taxon;
    r.OtuName = Names[taxon];
    r.NcbiId = id;
    r.ScientificName = "taxon " + std::to_string(id);
    OnNameMapped(r);
  }
  void ShowAt(int, int) override { Shown = true; }
  bool IsShown() const override { return Shown; }
  void Hide() override { Shown = false; }
  TStringList Names;
  // -1 means that no taxon has been passed on; a test sets it back to -1 to prove that a new
  // notification arrived.
  int Taxon = -1, Resets = 0;
  bool Shown = false;
};

// Plays the time search window without making a request: it counts searches, stores the maps it is
// given and lets the test choose a result through Choose.
class TStandInTimeSearch : public IQuarvestTimeSearch {
 public:
  void InitForNodes(int n) override { Nodes = n; }
  bool HasMapForNode(int n) const override { return Maps.count(n) > 0; }
  void ShowNode(int n) override { ShownNode = n; }
  void AddMap(const TQuarvestMap& map) override {
    // The map passed in belongs to the caller, so a copy is kept. A second map for the same node
    // replaces the first, and the node added becomes the shown one.
    auto copy = std::make_unique<TQuarvestMap>(map.NodeId);
    copy->Assign(map);
    ShownNode = map.NodeId;
    Maps[map.NodeId] = std::move(copy);
  }
  // 0 stands for a shown page without data, distinct from the -1 that means nothing has been
  // shown.
  void ShowNoData() override { ShownNode = 0; }
  void TimeSearchActionExecute(QObject*) override { ++Searches; }
  void ShowAt(int, int) override { Shown = true; }
  bool IsShown() const override { return Shown; }
  void Hide() override { Shown = false; }
  int Width() const override { return 300; }
  // The user picks a uniform range of the shown node's estimates.
  void Choose(double low, double high) {
    // Needs a map for the shown node; at throws if there is none. The range is written into the
    // stored map, which is then handed to the editor through the callback.
    TQuarvestMap& m = *Maps.at(ShownNode);
    m.CalibrationType = qcUniform;
    m.CiLow = low;
    m.CiHigh = high;
    OnImport(m);
  }
  std::map<int, std::unique_ptr<TQuarvestMap>> Maps;
  int Nodes = 0, ShownNode = -1, Searches = 0;
  bool Shown = false;
};

TEST_F(CalibrationEditor, QuarvestTimesBecomeCalibrationsThatKeepTheirMaps) {
  // Filled by the makers below when the editor first asks for each window. The unique_ptr returned
  // goes to the editor, so these two only observe and stay null until then.
  TStandInNameSearch* names = nullptr;
  TStandInTimeSearch* times = nullptr;
  const TQuarvestWindowsMaker previous =
      SetQuarvestWindowsMaker({[&](QWidget*) -> std::unique_ptr<IQuarvestNameSearch> {
                                 auto p = std::make_unique<TStandInNameSearch>();
                                 names = p.get();
                                 return p;
                               },
                               [&](QWidget*) -> std::unique_ptr<IQuarvestTimeSearch> {
                                 auto p = std::make_unique<TStandInTimeSearch>();
                                 times = p.get();
                                 return p;
                               }});
  TTreeViewForm& w = OpenSeeded();
  TTreeBox& b = w.OriTreeBox();
  TCalibrationDlg& e = AddFromExplorer(
      w, Mrca(w, "a", "b"), [](TCalibrationParamsDlg* d) { ClickAction(d->ToolBar1, d->CancelAction); });
  const int node = Mrca(w, "a", "b");
  const TStringList otus = b.GetOTUNames();
  // Tips are numbered from 1 in the tree and from 0 in the name list, hence the + 1 here and the -
  // 1 wherever a tip is passed as a taxon.
  const int tipA = otus.IndexOf("a") + 1, tipB = otus.IndexOf("b") + 1;
  // Runs the time search on the (a, b) node and returns the refusal, or an empty string if no
  // message came up. Clearing after the click leaves out messages from the focus change.
  auto fetch = [&] {
    ClickNode(w, node);
    test::RecordingUI().Clear();
    e.QuarvestTimeSearchItem->trigger();
    return test::RecordingUI().LastText();
  };
  // Map a tip by typing its NCBI id; the stand-in looks it up.
  auto mapTip = [&](int tip, const char* id) {
    b.FocusOnNode(tip);
    // The id is queued before the action is triggered, because the prompt asks for it during that
    // call.
    test::RecordingUI().QueueInput(id);
    e.EditNcbiIdItem->trigger();
  };
  const std::string lineages =
      "The time search requires that at least 1 taxon name from each descendant lineage has been resolved. ";
  EXPECT_EQ(fetch(), lineages + "Please use the name search tool first.");

  b.FocusOnNode(tipB);
  e.QuarvestNameSearchItem->trigger();
  ASSERT_NE(names, nullptr);
  EXPECT_TRUE(names->Shown);
  EXPECT_EQ(names->Taxon, tipB - 1);
  mapTip(tipB, "9606");
  ASSERT_NE(e.NameMapping(tipB - 1), nullptr);
  EXPECT_EQ(b.Node(tipB)->mappedName, "<taxon 9606>");
  // With b resolved the lineage of a is still missing, so the search is refused again, now with
  // advice to map the name.
  EXPECT_EQ(fetch(), lineages + "Please use the \"Map NCBI ID\" action on tip names first.");
  // Both lineages are now resolved but to the same id, so there is one distinct taxon and no pair
  // to date. Mapping a again to another id lifts this refusal.
  mapTip(tipA, "9606");
  EXPECT_EQ(fetch(),
            "The time search requires at least 2 \"distinct\" taxa. Please use the \"Map NCBI ID\" action to "
            "update "
            "the name mappings.");
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->Searches, 0) << "no search starts";
  mapTip(tipA, "10090");
  EXPECT_EQ(fetch(), "");
  EXPECT_EQ(times->Searches, 1);
  ASSERT_TRUE(times->HasMapForNode(node));
  EXPECT_EQ(times->Maps.at(node)->TaxaCount(), 2);

  // The open search follows the focus: no data below c and h, the results again without a new request.
  ClickNode(w, Mrca(w, "c", "h"));
  QCoreApplication::processEvents();
  EXPECT_EQ(times->ShownNode, 0);
  ClickNode(w, node);
  QCoreApplication::processEvents();
  // The search count stays at 1, which shows that the stored map is shown again instead of being
  // requested anew.
  EXPECT_EQ(times->ShownNode, node);
  EXPECT_EQ(times->Searches, 1);
  // Focus moved by keys is followed too: down to the tip below the node, and back up to the node.
  const TNode* child = b.Node(node)->des1->otu ? b.Node(node)->des1 : b.Node(node)->des2;
  ASSERT_TRUE(child->otu);
  QWidget* view = View(w);
  // Both are set to -1, a value the editor has no reason to send, so what is found later must come
  // from the key presses.
  names->Taxon = -1;
  times->ShownNode = -1;
  // The first key depends on which child the tip is, up for des1 and down for des2. One Right then
  // reaches the tip, and two Lefts lead back to the node.
  QTest::keyClick(view, child == b.Node(node)->des1 ? Qt::Key_Up : Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Right);
  QCoreApplication::processEvents();
  ASSERT_EQ(b.FocusIndex, child->index);
  EXPECT_EQ(names->Taxon, child->index - 1);
  QTest::keyClick(view, Qt::Key_Left);
  QTest::keyClick(view, Qt::Key_Left);
  QCoreApplication::processEvents();
  ASSERT_EQ(b.FocusIndex, node);
  EXPECT_EQ(times->ShownNode, node);
  EXPECT_EQ(times->Searches, 1);

  times->Choose(60, 90);
  ASSERT_EQ(e.GetCalibrationCount(), 1);
  const TCalibrationTime& c = *e.GetCalibrations().GetCalibration(0);
  EXPECT_EQ(c.GetTimesDisplayText(), "[60.0 - 90.0]");
  EXPECT_EQ(c.GetDisplayNodeId(), node);
  // The calibration holds its map through a base pointer, so the cast checks the concrete type.
  // The pointer is used again at the end, which needs this calibration to stay in place meanwhile.
  auto* kept = dynamic_cast<TQuarvestMap*>(c.QuarvestMap.get());
  ASSERT_NE(kept, nullptr) << "the calibration keeps its map";
  EXPECT_EQ(kept->NodeId, node);
  EXPECT_EQ(kept->TaxaCount(), 2);

  // A second time for the same node: Cancel keeps the old calibration.
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrNo);
  times->Choose(10, 20);
  ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
  EXPECT_EQ(test::RecordingUI().Log()[0].ButtonCaptions.back(), "Cancel");
  ASSERT_EQ(e.GetCalibrationCount(), 1);
  EXPECT_EQ(e.GetCalibrations().GetCalibration(0)->GetTimesDisplayText(), "[60.0 - 90.0]");

  // Clearing a mapped name takes the taxon out of the calibration's map too.
  b.FocusOnNode(tipA);
  e.QuarvestClearNameItem->trigger();
  EXPECT_EQ(e.NameMapping(tipA - 1), nullptr);
  EXPECT_EQ(kept->TaxaCount(), 1);
  EXPECT_EQ(b.Node(tipA)->mappedName, "");
  SetQuarvestWindowsMaker(previous);
}

TEST_F(CalibrationEditor, TheParametersDialogDrawsTheDensityAndItsBounds) {
  TCalibrationTime c(false);
  c.SetCategory(ccNormalDist);
  c.TaxonA = "a";
  c.TaxonB = "b";
  TStringList names;
  for (const char* n : {"a", "b", "c"}) names.Add(n);
  // Here the dialog is used on its own, without editor or tree, so the calibration and the taxon
  // names are supplied by hand.
  TCalibrationParamsDlg d;
  d.SetCalibration(c, names);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  Type(d.NormalDistMeanEdit, QStringLiteral("100"));
  Type(d.NormalDistStdDevEdit, QStringLiteral("10"));
  EXPECT_EQ(d.NormalDistConstraintsLabel->text(), "95% CI: 80.40 - 119.60");
  ASSERT_EQ(d.DistributionChart->BarSeries().size(), 2u);
  // The two bars mark the interval's bounds, so the first stands at 100 - 1.96 * 10 = 80.40.
  EXPECT_NEAR(d.DistributionChart->BarSeries()[0].X, 80.40, 0.01);
  EXPECT_FALSE(d.DistributionChart->AreaSeries().empty());
  EXPECT_FALSE(d.DistributionChart->Stepped());
  // The chart control draws the curve as given and a bar at each bound.
  QWidget* view = d.DistributionChart->ChartView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->inherits("QChartView"));
  EXPECT_TRUE(view->isVisible());
  const std::vector<TFloatPoint> drawn = DensityChartArea(view);
  // The points read back from the control are compared exactly, as it is to draw what it was given
  // without resampling.
  ASSERT_EQ(drawn.size(), d.DistributionChart->AreaSeries().size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_DOUBLE_EQ(drawn[i].X, d.DistributionChart->AreaSeries()[i].X);
    EXPECT_DOUBLE_EQ(drawn[i].Y, d.DistributionChart->AreaSeries()[i].Y);
  }
  const std::vector<TFloatPoint> bars = DensityChartBars(view);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(bars[0].X, 80.40, 0.01);
  EXPECT_NEAR(bars[1].X, 119.60, 0.01);
  EXPECT_GT(bars[0].Y, 0);
  test::SaveScreenshot(&d, "calibration_params_normal");
  // Uniform: stepped, no bars; a minimum above the maximum lifts the maximum.
  d.PageControl1->setCurrentWidget(d.UniformDistTab);
  // The maximum goes in first. Typing the minimum passes through 3, below 20, and then 30, above
  // it, and at that point the maximum is raised to 30.
  Type(d.UniformDistMaxTimeEdit, QStringLiteral("20"));
  Type(d.UniformDistMinTimeEdit, QStringLiteral("30"));
  EXPECT_EQ(d.UniformDistMaxTimeEdit->text(), "30");
  EXPECT_TRUE(d.DistributionChart->Stepped());
  EXPECT_TRUE(d.DistributionChart->BarSeries().empty());
  // A step: each new height starts straight above the last point.
  const std::vector<TFloatPoint> steps = DensityChartArea(view);
  // A step adds one point between each pair of neighbours, so n given points become 2n - 1 drawn
  // ones, for example 4 become 7.
  ASSERT_EQ(steps.size(), 2 * d.DistributionChart->AreaSeries().size() - 1);
  // Odd indexes are the added points. Given (1, 0) and (2, 5), the chart draws (1, 0), (2, 0), (2,
  // 5): the added one has the X of the point after it and the Y of the one before.
  for (size_t i = 1; i + 1 < steps.size(); i += 2) {
    EXPECT_DOUBLE_EQ(steps[i].X, steps[i + 1].X);
    EXPECT_DOUBLE_EQ(steps[i].Y, steps[i - 1].Y);
  }
  EXPECT_TRUE(DensityChartBars(view).empty());
  // A negative log-normal offset is refused, so what is saved reads back.
  d.PageControl1->setCurrentWidget(d.LogNormalDistTab);
  Type(d.LogNormalOffsetSpinEdit, QStringLiteral("-1"));
  test::RecordingUI().Clear();
  ClickAction(d.ToolBar1, d.OkAction);
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Please provide a valid numeric value for the distribution offset(time)");
  EXPECT_TRUE(d.isVisible());
  // The same taxon twice.
  test::ChooseWithKeys(d.TaxonBComboBox, QStringLiteral("a"));
  // The offset is still -1 here, yet the taxon message appears, so the taxa are checked even while
  // a value is bad. It goes to the label in the dialog.
  ClickAction(d.ToolBar1, d.OkAction);
  EXPECT_EQ(d.MrcaLabel->text(), "Taxon B cannot be the same as Taxon A");
  // The single-time page has no chart.
  d.SetCategory(ccMinTime);
  EXPECT_FALSE(d.DistributionChart->isVisible());
  EXPECT_EQ(d.SingleTimeLabel->text(), "Min Time");
}

}  // namespace
}  // namespace kest
