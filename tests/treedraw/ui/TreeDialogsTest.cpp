// The subtree options, outgroup selection and tree information windows driven by clicks, and their
// registration as shared windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/ui/TreeDialogs.h"

namespace kest {
namespace {

using test::RecordingUI;

// Picks an item of a drop-down list as the user does, so that the choice handlers run.
void Choose(QComboBox* box, int index) {
  // The index is set before the signal goes out, so a handler that reads the box finds the new
  // choice. QComboBox emits activated for a user's pick but not for setCurrentIndex, hence the
  // explicit emit in the next statement.
  box->setCurrentIndex(index);
  emit box->activated(index);
}

TEST(SubtreeDlg, WidthAndStyleListsAndTheImage) {
  TSubtreeDlg d;
  d.show();
  EXPECT_EQ(d.PageControl->tabPosition(), QTabWidget::West);
  EXPECT_EQ(d.BranchWidthCmbBx->itemText(8), "10 pt");
  EXPECT_EQ(d.MarkerShapeCmbBx->count(), 11);
  EXPECT_EQ(d.FillStyleCmbBx->count(), 8);
  // Width and style constrain each other. Picking Dash on a wider line brings the width back to 1
  // pt, and picking 3 pt afterwards turns the style back to Solid. The later choice wins and the
  // other list gives way.
  Choose(d.BranchWidthCmbBx, 4);
  Choose(d.BranchStyleCmbBx, d.BranchStyleCmbBx->findText("Dash"));
  EXPECT_EQ(d.BranchWidthCmbBx->currentText(), "  1 pt");
  // findText matches the whole string by default, so the two leading spaces that pad one-digit
  // widths belong to the search text.
  Choose(d.BranchWidthCmbBx, d.BranchWidthCmbBx->findText("  3 pt"));
  EXPECT_EQ(d.BranchStyleCmbBx->currentText(), "Solid");
  Choose(d.BranchWidthCmbBx, 1);
  Choose(d.BranchStyleCmbBx, 2);
  EXPECT_EQ(d.BranchWidthCmbBx->currentText(), "  1 pt");
  EXPECT_EQ(d.BranchStyleCmbBx->currentText(), "Dot");

  QTemporaryDir dir;
  const QString bmp = dir.filePath("pic.bmp"), jpg = dir.filePath("copy.jpg");
  QImage sample(40, 30, QImage::Format_RGB32);
  sample.fill(Qt::red);
  ASSERT_TRUE(sample.save(bmp, "BMP"));
  EXPECT_FALSE(d.ImageExportBtn->isEnabled());
  // The two Choose functions supply the file names, so no file dialog opens. Both lambdas hold
  // references to local variables and must run while those are in scope.
  d.ChooseImageToOpen = [&] { return bmp; };
  d.ChooseImageToSave = [&] { return jpg; };
  QTest::mouseClick(d.ImageLoadBtn, Qt::LeftButton);
  EXPECT_EQ(d.Picture.size(), QSize(40, 30));
  EXPECT_TRUE(d.ImageExportBtn->isEnabled());
  EXPECT_TRUE(d.ImageClearBtn->isEnabled());
  // ReplacedWhole runs the click as its save step; the empty string is the passing result, and
  // other text would appear in the failure message.
  EXPECT_EQ(
      test::ReplacedWhole(jpg.toStdString(), [&] { QTest::mouseClick(d.ImageExportBtn, Qt::LeftButton); }),
      "");
  EXPECT_EQ(QImage(jpg, "JPG").size(), QSize(40, 30)) << "any extension but .BMP is written as JPEG";
  // A picture that cannot be written says so.
  test::RecordingUI().Clear();
  // The missing folders make the write fail. The check below compares just the start of the
  // message, because the reason after it may differ between systems.
  d.ChooseImageToSave = [&] { return dir.filePath("no/such/folder/copy.jpg"); };
  QTest::mouseClick(d.ImageExportBtn, Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().LastText().rfind("Application error when saving image: ", 0), 0u)
      << test::RecordingUI().LastText();
  QTest::mouseClick(d.ImageClearBtn, Qt::LeftButton);
  EXPECT_TRUE(d.Picture.isNull());
  EXPECT_FALSE(d.ImageExportBtn->isEnabled());
  EXPECT_FALSE(d.ImageClearBtn->isEnabled());
  EXPECT_EQ(d.ImageExportBtn->text(), "&Export");
  EXPECT_EQ(d.ImageClearBtn->text(), "&Clear");

  // Shown with a caption, Cancel has the focus; without, the first page and the name box.
  d.hide();
  // Ticking the box and turning to the third page while the window is hidden gives show()
  // something to undo; without this the next two checks would pass on a window that resets
  // nothing.
  d.DefaultCkBx->setChecked(true);
  d.PageControl->setCurrentIndex(2);
  d.show();
  EXPECT_FALSE(d.DefaultCkBx->isChecked());
  EXPECT_EQ(d.PageControl->currentIndex(), 0);
  Choose(d.MarkerShapeCmbBx, 6);
  test::SaveScreenshot(&d, "subtree_dlg");
  d.PageControl->setCurrentIndex(1);
  test::SaveScreenshot(&d, "subtree_dlg_display");
}

TEST(SubtreeDlg, HelpOpensTheSubtreeDrawingOptionsTopic) {
  std::vector<std::string> opened;
  // The opener that was installed comes back as the return value and has to be put back, since the
  // lambda refers to the local vector.
  THelpBrowserOpener old = SetHelpBrowserOpener([&](const std::string& path) { opened.push_back(path); });
  TSubtreeDlg d;
  d.show();
  QTest::mouseClick(d.HelpBtn, Qt::LeftButton);
  // Restored before the first ASSERT: a failing ASSERT leaves the test at once, and the installed
  // opener would then refer to a vector that no longer exists.
  SetHelpBrowserOpener(old);
  ASSERT_EQ(opened.size(), 1u);
  // The address is checked twice, once through the context number and once by the page's literal
  // file name, so a wrong entry in the lookup itself also shows.
  EXPECT_EQ(opened[0], HelpPageAddress(HelpTopicForContext(5513)));
  EXPECT_NE(opened[0].find("Subtree_Drawing_Options.htm"), std::string::npos) << opened[0];
}

TEST(SelectOutgroupTaxaDlg, MovingAndImportingNames) {
  TSelectOutgroupTaxaDlg d;
  const std::vector<std::string> in{"a", "b", "c", "d", "e"}, out{"x", "y"};
  d.SetTaxa(&in, &out);
  d.show();
  // Rows 0, 2 and 4 are a, c and e. They are appended behind x and y in list order, and the names
  // left behind keep their order too.
  for (int row : {0, 2, 4}) d.IngroupListBox->item(row)->setSelected(true);
  d.MoveLeftAction->trigger();
  EXPECT_EQ(d.OutgroupTaxa, (std::vector<std::string>{"x", "y", "a", "c", "e"}));
  EXPECT_EQ(d.IngroupTaxa, (std::vector<std::string>{"b", "d"}));
  // A double click moves the current name back.
  QListWidgetItem* x = d.OutgroupListBox->item(0);
  // Just x is to move, so whatever is still selected in the list is dropped first.
  d.OutgroupListBox->clearSelection();
  x->setSelected(true);
  emit d.OutgroupListBox->itemDoubleClicked(x);
  EXPECT_EQ(d.IngroupTaxa, (std::vector<std::string>{"b", "d", "x"}));
  test::SaveScreenshot(&d, "outgroup_dlg");

  QTemporaryDir dir;
  struct TCase {
    const char* what;
    // Written byte for byte in binary mode, so the \r\n of the first case reaches the importer as
    // it stands.
    std::string file;
    // The outgroup expected after the import. Names moved before a bad line stay moved and the
    // rest is not read: with a, zz, c the import stops at zz, leaving a in the outgroup and c out
    // of it. An empty group, as in "c=", counts as outgroup.
    std::vector<std::string> out;
    const char* message;
  } const cases[] = {
      {"outgroup in any case", "a=OUTGROUP\nb=ingroup\nc=\r\n", {"a", "c"}, ""},
      {"unknown name",
       "a=outgroup\nzz=Outgroup\nc=outgroup\n",
       {"a"},
       "Oh no! An error has occurred: Unknown taxon name found: zz"},
      {"blank line", "a=outgroup\n\n", {"a"}, "Oh no! An error has occurred: Unknown taxon name found: "},
      {"already in the outgroup",
       "a=outgroup\na=outgroup\n",
       {"a"},
       "Oh no! An error has occurred: Unknown taxon name found: a"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<std::string> four{"a", "b", "c", "d"};
    // Passing null for the outgroup starts the case with an empty outgroup list, so names imported
    // by the previous case do not carry over.
    d.SetTaxa(&four, nullptr);
    const QString file = dir.filePath("groups.txt");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the import action reads it.
    std::ofstream(file.toStdString(), std::ios::binary) << k.file;
    d.ChooseGroupsFile = [&] { return file; };
    RecordingUI().Clear();
    d.ImportGroupsAction->trigger();
    EXPECT_EQ(RecordingUI().LastText(), k.message);
    std::vector<std::string> shown;
    for (int i = 0; i < d.OutgroupListBox->count(); ++i)
      shown.push_back(d.OutgroupListBox->item(i)->text().toStdString());
    EXPECT_EQ(shown, k.out);
  }
  d.ChooseGroupsFile = [] { return QString(); };
  d.ImportGroupsAction->trigger();  // cancelled: nothing
  d.SaveAction->trigger();
  // 1 is the value of QDialog::Accepted.
  EXPECT_EQ(d.result(), 1);
}

// An information frame whose answers the test controls: it hands out the text put into selected
// and counts the layout calls, which lets the form be checked without real grids.
class TInfoFrame : public ITreeInfoFrame {
 public:
  QWidget* Widget() override { return &label; }
  std::string SelectedText() const override { return selected; }
  void LayoutGrids() override { ++layouts; }
  QLabel label{"frame"};
  std::string selected;
  int layouts = 0;
};

TEST(TreeInfoForm, FrameCopyAndViewer) {
  TTreeInfoForm f;
  EXPECT_TRUE(f.windowTitle().endsWith(": Information"));
  EXPECT_TRUE(f.StayOnTopChkBx->isChecked());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  f.StayOnTopChkBx->click();
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  // PreparePopup sets the state of the menu items from the frame's selection. With no frame, or
  // with a frame whose selection is empty, Copy stays disabled.
  f.PreparePopup();
  EXPECT_FALSE(f.CopyItem->isEnabled());
  RecordingUI().Clear();
  QTest::mouseClick(f.TreeViewerBtn, Qt::LeftButton);
  EXPECT_EQ(RecordingUI().LastText(), "Tree Viewer for this information box not found");

  TInfoFrame frame;
  f.SetInfoFrame(&frame);
  f.show();
  EXPECT_FALSE(frame.Paused);
  // The new size reaches the frame through a resize event, so events are processed before the
  // count is read. The test asks for at least one layout, not an exact number.
  f.resize(f.width() + 40, f.height() + 10);
  QCoreApplication::processEvents();
  EXPECT_GT(frame.layouts, 0);
  f.PreparePopup();
  EXPECT_FALSE(f.CopyItem->isEnabled());
  frame.selected = "SBL\t0.25";
  f.PreparePopup();
  // An ASSERT, because triggering a disabled action does nothing and the clipboard check after it
  // would then fail for a misleading reason.
  ASSERT_TRUE(f.CopyItem->isEnabled());
  f.CopyItem->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "SBL\t0.25");
  bool closed = false;
  f.OnClosed = [&] { closed = true; };
  f.close();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(frame.Paused);
  EXPECT_FALSE(f.isVisible());
  // The form is closed by now, but its button still brings up the viewer, which has not been shown
  // before.
  QWidget viewer;
  f.TreeViewer = &viewer;
  QTest::mouseClick(f.TreeViewerBtn, Qt::LeftButton);
  EXPECT_TRUE(viewer.isVisible());
}

TEST(TreeDialogs, CreatedWithTheSharedWindows) {
  RegisterTreeDialogs();
  const std::vector<std::string> made = CreateSharedWindows();
  for (const char* name : {"TSubtreeDlg", "TSelectOutgroupTaxaDlg"})
    EXPECT_NE(std::find(made.begin(), made.end(), name), made.end()) << name;
  // Both pointers are asserted before use, since the title check below dereferences one of them.
  // After the release the accessor returns null again.
  ASSERT_NE(SubtreeDlg(), nullptr);
  ASSERT_NE(SelectOutgroupTaxaDlg(), nullptr);
  EXPECT_EQ(SelectOutgroupTaxaDlg()->windowTitle(), "Select Outgroup Taxa");
  ReleaseTreeDialogs();
  EXPECT_EQ(SubtreeDlg(), nullptr);
}

}  // namespace
}  // namespace kest
