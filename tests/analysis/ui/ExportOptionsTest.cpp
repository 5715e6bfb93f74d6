/*
 * Drives the image and Newick export dialogs through their controls and checks what they show,
 * return and tell the user. Modal runs go through one helper that queues a click before the dialog
 * blocks, while message boxes end up in a shared recording that is cleared, fed with answers and
 * read back as strings. The image form keeps its last name and format in a settings file, so its
 * fixture removes that file before each test. The Newick tests pass option sets in, read them
 * back, and finally hand them to the tree writer.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "analysis/ui/ImageExportForm.h"
#include "analysis/ui/NewickExportOptionsForm.h"
#include "core/HelpBrowser.h"
#include "core/KestErrors.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/TitleRoom.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

using test::ChooseWithKeys;
using test::ClickMark;

// Clears the field first because typed keys are inserted into whatever text is already there; the
// name then arrives key by key, as from a user.
void TypeName(TImageExportForm& form, const std::string& name) {
  form.FilenameEdit()->clear();
  QTest::keyClicks(form.FilenameEdit(), QString::fromStdString(name));
}

// Shows the form modally and clicks the button of the action once it is up; returns the modal result.
int ClickAndRun(QDialog& dlg, QToolBar* toolbar, QAction* action) {
  // The zero timer is queued before exec() blocks and fires inside its event loop. The click has
  // to end the dialog, since otherwise exec() never returns and the test hangs. Giving the dialog
  // as context drops the timer if the dialog is destroyed first.
  QTimer::singleShot(0, &dlg, [=] { QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton); });
  return dlg.exec();
}

// Flattens the recording into one string per entry, so order and content are compared together. An
// empty caption leaves nothing between colon and bar, as in "message: |text".
std::vector<std::string> Shown() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log()) out.push_back(s.Kind + ": " + s.Caption + "|" + s.Text);
  return out;
}

class ImageExportFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // The error_code overload keeps remove() from throwing, and a file that is not there is no
    // error at all. Without the removal a dialog would start from the name and format left by an
    // earlier one.
    std::error_code ec;
    fs::remove(ImageExportSettingsFile(), ec);
    RecordingUI().Clear();
  }
  fs::path FDir = test::MakeTempDir("image_export");
};

TEST_F(ImageExportFormTest, ListsTheSixFormatsAndChangesTheExtension) {
  TImageExportForm form;
  EXPECT_EQ(form.windowTitle(), "Image Export Options");
  QStringList entries;
  for (int i = 0; i < form.FormatListBox()->count(); ++i) entries << form.FormatListBox()->itemText(i);
  EXPECT_EQ(entries, (QStringList{"BMP (Windows Bitmap)", "PDF (Portable Document Format)",
                                  "PNG (Portable Network Graphic)", "SVG (Scalable Vector Graphic)",
                                  "TIFF (Tagged Image File Format)", "EMF (Enhanced Meta File)"}));
  EXPECT_EQ(form.FormatListBox()->currentIndex(), 1);
  EXPECT_THROW(ImageExportFormat(6), EKestError);
  EXPECT_THROW(ImageExportFormat(-1), EKestError);
  EXPECT_STREQ(ImageExportFormat(4).Extension, ".tif");

  form.show();
  // The toolbar shows the shared pictures: Cancel and Export.
  EXPECT_EQ(DlgImageIndex(form.CancelAction()), kDlgImageCancel);
  EXPECT_EQ(DlgImageIndex(form.SaveAction()), kDlgImageExport);
  EXPECT_FALSE(form.SaveAction()->icon().isNull());
  EXPECT_EQ(form.ToolBar1()->toolButtonStyle(), Qt::ToolButtonIconOnly);
  const std::string png = (FDir / "tree.png").string();
  // Typing tree.png and choosing entry 3 gives tree.svg: the old extension is replaced, not added
  // to. Choosing entry 5 then turns .svg into .emf.
  TypeName(form, png);
  ChooseWithKeys(form.FormatListBox(), 3);
  EXPECT_EQ(form.FileName(), (FDir / "tree.svg").string());
  ChooseWithKeys(form.FormatListBox(), 5);
  EXPECT_EQ(form.FileName(), (FDir / "tree.emf").string());
  // A blank name stays as it is.
  TypeName(form, "   ");
  ChooseWithKeys(form.FormatListBox(), 2);
  EXPECT_EQ(form.FileName(), "   ");
  TypeName(form, (FDir / "tree").string());
  ChooseWithKeys(form.FormatListBox(), 0);
  EXPECT_EQ(form.FileName(), (FDir / "tree.bmp").string());
  // No format chosen: the name stays and the failure is shown, not thrown out of the list's signal.
  RecordingUI().Clear();
  // Moving to -1 still fires the combo box's change signal, so the form's handler runs with an
  // index that has no format.
  form.FormatListBox()->setCurrentIndex(-1);
  EXPECT_EQ(form.FileName(), (FDir / "tree.bmp").string());
  EXPECT_EQ(Shown(), std::vector<std::string>{"error: |Invalid image file format"});
  form.FormatListBox()->setCurrentIndex(3);
  test::SaveScreenshot(&form, "image_export");
  form.FormatListBox()->showPopup();
  test::SaveScreenshot(form.FormatListBox()->view()->window(), "image_export_formats");
  form.FormatListBox()->hidePopup();
}

TEST_F(ImageExportFormTest, TheSaveTargetIsChecked) {
  const fs::path existing = FDir / "old.pdf";
  test::WriteFileBytes(existing, "%PDF");
  // An empty Final means the name is not compared. PDF is set for every row, so new.png comes back
  // as new.pdf without a question, while old.png turns into old.pdf, which exists, and the
  // overwrite question comes up for that corrected name. A bare file name and an empty one are
  // refused like a missing folder.
  const struct {
    std::string Name;
    int Answer;  // to the overwrite question, 0 when none is expected
    int Result;
    std::string Final;
  } cases[] = {
      {(FDir / "missing" / "tree.pdf").string(), 0, mrCancel, ""},
      {"tree.pdf", 0, mrCancel, ""},
      {"", 0, mrCancel, ""},
      {(FDir / "new.png").string(), 0, mrOk, (FDir / "new.pdf").string()},
      {(FDir / "old.png").string(), mrYes, mrOk, existing.string()},
      {existing.string(), mrNo, mrCancel, existing.string()},
      {existing.string(), mrCancel, mrCancel, existing.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    TImageExportForm form;
    // The format is set before the name, so choosing it cannot rewrite the name; the extension in
    // new.png is therefore put right by the save action itself.
    form.FormatListBox()->setCurrentIndex(1);
    form.FilenameEdit()->setText(QString::fromStdString(c.Name));
    if (c.Answer) RecordingUI().QueueAnswer(c.Answer);
    // A refused target also ends the dialog, with mrCancel, so the helper returns in every row.
    EXPECT_EQ(ClickAndRun(form, form.ToolBar1(), form.SaveAction()), c.Result);
    if (c.Answer) {
      EXPECT_EQ(Shown(), std::vector<std::string>{
                             "dialog: Overwrite File?|The specified file already exists. Overwrite it?"});
    } else if (c.Result == mrCancel) {
      EXPECT_EQ(Shown(), std::vector<std::string>{"message: |The specified save location does not exist"});
    } else {
      EXPECT_TRUE(Shown().empty());
    }
    if (!c.Final.empty()) EXPECT_EQ(form.FileName(), c.Final);
  }
  EXPECT_TRUE(fs::exists(existing));
}

// The name and format outlive a cancelled dialog. The inner block destroys the first form before
// the second is built, so the second can only take them from what was stored.
TEST_F(ImageExportFormTest, ANewDialogShowsTheLastNameAndFormat) {
  const std::string name = (FDir / "last.tif").string();
  {
    TImageExportForm form;
    form.show();
    TypeName(form, (FDir / "last.png").string());
    ChooseWithKeys(form.FormatListBox(), 4);
    ASSERT_EQ(form.FileName(), name);
    EXPECT_EQ(ClickAndRun(form, form.ToolBar1(), form.CancelAction()), mrCancel);
  }
  EXPECT_TRUE(fs::exists(ImageExportSettingsFile()));
  TImageExportForm next;
  EXPECT_EQ(next.FileName(), name);
  EXPECT_EQ(next.FormatIndex(), 4);
}

TEST(ImageExportForm, TheBrowsePictureFollowsTheMouse) {
  TImageExportForm form;
  form.show();
  EXPECT_EQ(form.BrowseImageIndex(), 0);
  // Sent events make the result independent of where the real mouse is. sendEvent() delivers at
  // once, so the picture can be checked on the next line.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(form.BrowseBtn(), &enter);
  EXPECT_EQ(form.BrowseImageIndex(), 1);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(form.BrowseBtn(), &leave);
  EXPECT_EQ(form.BrowseImageIndex(), 0);
}

// Eight bare flags are easy to swap at the call, so keep to this parameter order. Quoting is on in
// every set, which lets the tests see it survive while its box is greyed.
TNewickExportOptions Applies(bool blen, bool stats, bool stdDev, bool labels, bool dups, bool specs,
                             bool times, bool divTimes) {
  TNewickExportOptions o;
  o.WithBLen = blen;
  o.WithStats = stats;
  o.WithStdDev = stdDev;
  o.WithNodeLabels = labels;
  o.WithGeneDups = dups;
  o.WithSpeciations = specs;
  o.RelativeTimes = times;
  o.DivergenceTimes = divTimes;
  o.QuoteNodeLabels = true;
  return o;
}

TEST(NewickExportOptionsForm, WhatAppliesIsOfferedAndHeadersGreyWithout) {
  const QColor teal(0x16, 0xA2, 0xB1), silver(0xC0, 0xC0, 0xC0);
  const struct {
    const char* Name;
    TNewickExportOptions In;
    bool RelativeEnabled, AbsoluteEnabled, AbsoluteChosen;
    QColor General, Times, GeneTree;
  } cases[] = {
      {"no times", Applies(true, true, false, true, false, false, false, false), false, false, false, teal,
       silver, silver},
      {"relative times", Applies(true, false, false, false, false, false, true, false), true, false, false,
       teal, teal, silver},
      {"divergence times", Applies(true, false, false, false, false, false, true, true), true, true, true,
       teal, teal, silver},
      // The standard-deviation box alone does not keep the header coloured.
      {"gene tree", Applies(false, false, true, false, true, true, false, false), false, false, false, silver,
       silver, teal},
  };
  // One form serves all rows, so SetOptions must also undo what the row before switched on.
  TNewickExportOptionsForm form;
  EXPECT_EQ(form.windowTitle(), "Newick Export Options");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    form.SetOptions(c.In);
    EXPECT_EQ(form.BranchLengthsCheckbox()->isEnabled(), c.In.WithBLen);
    EXPECT_EQ(form.BranchLengthsCheckbox()->isChecked(), c.In.WithBLen);
    EXPECT_EQ(form.BootstrapStdDevCheckbox()->isEnabled(), c.In.WithStdDev);
    EXPECT_EQ(form.GeneDuplicationsCheckbox()->isChecked(), c.In.WithGeneDups);
    EXPECT_EQ(form.QuotedNodeLabelsCheckbox()->isEnabled(), c.In.WithNodeLabels);
    EXPECT_EQ(form.RelativeTimesBtn()->isEnabled(), c.RelativeEnabled);
    EXPECT_EQ(form.AbsoluteTimesBtn()->isEnabled(), c.AbsoluteEnabled);
    EXPECT_EQ(form.AbsoluteTimesBtn()->isChecked(), c.AbsoluteChosen);
    EXPECT_EQ(TNewickExportOptionsForm::HeaderColour(form.GeneralOptionsHeader()), c.General);
    EXPECT_EQ(TNewickExportOptionsForm::HeaderColour(form.VaduzazeOptionsHeader()), c.Times);
    EXPECT_EQ(TNewickExportOptionsForm::HeaderColour(form.GeneTreeOptionsHeader()), c.GeneTree);
    const TNewickExportOptions out = form.GetOptions();
    // The two times are radio buttons, so only one can come out. The divergence row sends both
    // flags in; absolute wins, and RelativeTimes is expected as true && !true, which is false.
    EXPECT_EQ(out.RelativeTimes, c.RelativeEnabled && !c.AbsoluteChosen);
    EXPECT_EQ(out.DivergenceTimes, c.AbsoluteChosen);
    if (std::string(c.Name) == "no times") {
      form.show();
      test::SaveScreenshot(&form, "newick_options_without_times");
      form.hide();
    }
  }
}

TEST(NewickExportOptionsForm, F1OpensThePageOfTheTreeExplorersFileMenu) {
  std::vector<std::string> opened;
  // The opener is replaced so that help pages are noted and not opened; the old one is put back
  // after the key press.
  const THelpBrowserOpener previous =
      SetHelpBrowserOpener([&](const std::string& p) { opened.push_back(p); });
  TNewickExportOptionsForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(form.NodeLabelsCheckbox(), Qt::Key_F1);
  SetHelpBrowserOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("File_Menu_in_Tree_Explorer.htm"), std::string::npos) << opened[0];
}

TEST(NewickExportOptionsForm, ChoicesComeBackAndTheButtonsEndIt) {
  TNewickExportOptionsForm form;
  form.SetOptions(Applies(true, true, true, true, false, false, true, true));
  form.show();
  ClickMark(form.NodeLabelsCheckbox());
  EXPECT_FALSE(form.NodeLabelsCheckbox()->isChecked());
  EXPECT_FALSE(form.QuotedNodeLabelsCheckbox()->isEnabled());
  ClickMark(form.RelativeTimesBtn());
  ClickMark(form.BootstrapStdDevCheckbox());
  const TNewickExportOptions out = form.GetOptions();
  EXPECT_TRUE(out.WithBLen);
  EXPECT_TRUE(out.WithStats);
  EXPECT_FALSE(out.WithStdDev);
  EXPECT_FALSE(out.WithNodeLabels);
  // The quote box is greyed but its state still goes out.
  EXPECT_TRUE(out.QuoteNodeLabels);
  EXPECT_TRUE(out.RelativeTimes);
  EXPECT_FALSE(out.DivergenceTimes);
  EXPECT_TRUE(form.LastOptions().RelativeTimes);
  form.hide();
  // Here the accepting result is mrYes, whereas the image form returns mrOk; callers have to test
  // for the right one.
  EXPECT_EQ(ClickAndRun(form, form.ToolBar1(), form.SaveAction()), mrYes);
  EXPECT_EQ(ClickAndRun(form, form.ToolBar1(), form.CancelAction()), mrCancel);
}

TEST(NewickExportOptionsForm, TheWholeTitleFits) {
  // Qt can add the application display name to window titles, so the name affects the width
  // needed. It is set before the form is built, and the inner block destroys the form before the
  // old name returns.
  const QString program = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Kest12"));
  {
    TNewickExportOptionsForm form;
    form.show();
    EXPECT_GE(form.width(), TitleRoom(&form));
  }
  QGuiApplication::setApplicationDisplayName(program);
}

// What the dialog returns is what the Newick writer is given: labels off leaves them out of the file.
TEST(NewickExportOptionsForm, TheChoiceShapesTheWrittenTree) {
  TTreeList trees;
  ASSERT_TRUE(trees.ImportFromNewick("(((a:0.1,b:0.2)'node1':0.3,c:0.4):0.2,(d:0.5,e:0.1):0.3);", nullptr));
  TNewickExportOptionsForm form;
  form.SetOptions(Applies(true, false, false, true, false, false, false, false));
  std::string withLabels, without;
  trees.OutputNewickTreeEx(0, form.GetOptions(), 0.0, withLabels);
  form.NodeLabelsCheckbox()->setChecked(false);
  form.BranchLengthsCheckbox()->setChecked(false);
  trees.OutputNewickTreeEx(0, form.GetOptions(), 0.0, without);
  EXPECT_NE(withLabels.find("node1"), std::string::npos) << withLabels;
  EXPECT_NE(withLabels.find("0.1"), std::string::npos) << withLabels;
  EXPECT_EQ(without.find("node1"), std::string::npos) << without;
  // In this tree a colon only ever introduces a length, so none at all may remain.
  EXPECT_EQ(without.find(':'), std::string::npos) << without;
}

}  // namespace
}  // namespace kest
