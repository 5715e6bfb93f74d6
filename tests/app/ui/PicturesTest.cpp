/*
 * Checks that the pictures built into the program exist, decode and reach the widgets that should
 * show them. The first tests work on the resource table and on the functions that turn an action's
 * name or caption into a picture name. The last one builds the real windows, walks their toolbar
 * buttons through a shared helper and compares menu icons and mouse cursors with the resources
 * pixel by pixel. Tree picture services are installed before any window is created, and the
 * heap-allocated windows are closed and deleted at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "alignment/ui/AlignEditMainForm.h"
#include "app/KestMainForm.h"
#include "core/ProgramResources.h"
#include "core/ui/ButtonPictures.h"
#include "shell/SessionTest.h"
#include "support/TestSupport.h"
#include "treebuild/ui/SpeciesMapDlg.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "tumour/ui/OstrivaneMainForm.h"

namespace kest {
namespace {

TEST(Pictures, EveryResourceTheProgramNamesIsCarriedAndEveryPictureLoads) {
  for (const TNamedResource& n : NamedProgramResources()) {
    SCOPED_TRACE(std::string(n.Name) + "." + n.Type);
    const TProgramResource* r = FindProgramResource(n.Name, n.Type);
    ASSERT_NE(r, nullptr);
    // The check works both ways: a resource listed as empty must have no bytes, and any other must
    // have some.
    EXPECT_EQ(r->Bytes.empty(), n.Empty);
    const std::string type = n.Type;
    if (type != "PNG" && type != "ICO" && type != "CUR") continue;
    const QByteArray bytes(r->Bytes.data(), static_cast<int>(r->Bytes.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    // Qt names its image formats in lower case, so "PNG" is passed as "png".
    QImageReader reader(&buffer, QByteArray(n.Type).toLower());
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    if (type != "PNG") EXPECT_EQ(image.size(), QSize(32, 32));
    // Drawn, not blank.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    // More than a twentieth of the pixels must be at least partly opaque. For a 32 x 32 picture
    // the integer division gives 51, so 52 pixels are enough.
    EXPECT_GT(inked, image.width() * image.height() / 20);
  }
}

TEST(Pictures, ButtonPictureFollowsTheWordsOfItsAction) {
  // The cases cover a name without a caption, a caption without a name, both together, and words
  // that match nothing, which fall back to btn_dot.
  struct TCase {
    const char* Name;
    const char* Caption;
    const char* Picture;
  } cases[] = {
      {"ZoomOutAction", "", "btn_zoomout"},   {"ZoomInAction", "Zoom In", "btn_zoomin"},
      {"", "&Print...", "btn_print"},         {"UpdateBtn", "Check for Updates", "btn_refresh"},
      {"RootOnBranchAction", "", "btn_root"}, {"FlipSubtreeAction", "Flip", "btn_flip"},
      {"XyzAction", "Qwv", "btn_dot"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name + std::string("/") + c.Caption);
    const QString picture = ButtonPictureFor(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption));
    EXPECT_EQ(picture.toStdString(), c.Picture);
    const QIcon icon = ResourcePicture(picture);
    ASSERT_FALSE(icon.isNull());
    // Drawn at the display's scale: a 2x request gets twice the pixels.
    const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
  }
}

TEST(Pictures, AnalysisCommandsTakeThePictureNamedAfterTheirCaption) {
  // The expected names show the rule: lower case, spaces to underscores, a slash to a hyphen, with
  // the ampersand, apostrophe and trailing dots dropped. Hyphens and parentheses stay.
  struct TCase {
    const char* Caption;
    const char* Picture;
  } cases[] = {
      {"Construct/Test &Neighbor-Joining Tree...", "construct-test_neighbor-joining_tree"},
      {"Codon-based Fisher's Exact Test of Selection", "codon-based_fishers_exact_test_of_selection"},
      {"Find Best DNA/Protein Models (ML)...", "find_best_dna-protein_models_(ml)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    const QString name = CommandPictureName(QString::fromUtf8(c.Caption));
    EXPECT_EQ(name.toStdString(), c.Picture);
    EXPECT_NE(FindProgramResource(name.toStdString(), "PNG"), nullptr);
    // The resource is stored under the bare name, while the icon lookup takes it with the "cmd_"
    // prefix.
    EXPECT_FALSE(ResourcePicture("cmd_" + name).isNull());
  }
}

// Every toolbar button of the window, the side toolbars' included, shows a picture.
void ExpectEveryButtonPictured(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QApplication::processEvents();
  int buttons = 0;
  for (QToolButton* b : window->findChildren<QToolButton*>()) {
    // Other tool buttons found inside the window are skipped and not counted.
    if (!IsToolbarButton(b)) continue;
    ++buttons;
    const QString what = window->objectName() + "/" + b->parentWidget()->objectName() + "/" +
                         (b->defaultAction() ? b->defaultAction()->objectName() : b->objectName()) + " '" +
                         b->text() + "'";
    EXPECT_FALSE(b->icon().isNull()) << what.toStdString();
  }
  // Without this a window where no toolbar button was found would pass unchecked.
  EXPECT_GT(buttons, 0) << window->objectName().toStdString();
}

TEST(Pictures, EveryToolbarAndSideToolbarButtonShowsItsPicture) {
  InstallTreePictureServices();
  TKestForm main(QStringList{"kest"});
  ExpectEveryButtonPictured(&main);
  // The menu items of the analysis commands show the command's own picture, not their group's.
  QAction* nj = main.findChild<QAction*>("ConstructNJTreeAction");
  ASSERT_NE(nj, nullptr);
  // QIcon has no equality operator, so both icons are rendered at the same size and scale and
  // their images compared.
  EXPECT_EQ(nj->icon().pixmap(QSize(16, 16), 1.0).toImage(),
            ResourcePicture("cmd_construct-test_neighbor-joining_tree").pixmap(QSize(16, 16), 1.0).toImage());

  // Allocated on the heap because closing it at the end of the test deletes it.
  auto* explorer = new TTreeViewForm(nullptr, false, true);
  const std::filesystem::path file = test::MakeTempDir("pictures") / "t.nwk";
  std::ofstream(file) << "((a:1,b:1):1,(c:1,d:1):1);\n";
  ASSERT_TRUE(explorer->ImportNewickFile(file.string(), false));
  ExpectEveryButtonPictured(explorer);
  // The armed mouse tools show the program's cursor pictures.
  const struct {
    const char* Action;
    const char* Cursor;
  } tools[] = {{"ActionCompress", "compress"},
               {"ActionSwap", "flip"},
               {"ActionFlip", "flipall"},
               {"ActionRootOnBranch", "root"}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.Action);
    explorer->Action(t.Action)->trigger();
    const TProgramResource* r = FindProgramResource(t.Cursor, "CUR");
    ASSERT_NE(r, nullptr);
    // Image equality in Qt also depends on the pixel format, so this picture and the cursor's are
    // both converted to ARGB32 first.
    const QImage want =
        QImage::fromData(QByteArray(r->Bytes.data(), static_cast<int>(r->Bytes.size())), "CUR")
            .convertToFormat(QImage::Format_ARGB32);
    // One matching viewport is enough. Only bitmap cursors are looked at, since the standard
    // shapes carry no pixmap.
    bool shown = false;
    for (QAbstractScrollArea* area : explorer->findChildren<QAbstractScrollArea*>())
      if (area->viewport()->cursor().shape() == Qt::BitmapCursor)
        shown |= area->viewport()->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == want;
    EXPECT_TRUE(shown);
    explorer->Action(t.Action)->trigger();
  }

  auto* editor = new TAlignEditMainForm;
  ExpectEveryButtonPictured(editor);

  TSpeciesMapDlg map;
  ExpectEveryButtonPictured(&map);
  // This dialog lives on the stack, so it is only hidden and must stay out of the list of windows
  // that delete themselves on closing.
  map.hide();

  auto* module = new TOstrivaneMainForm;
  ExpectEveryButtonPictured(module);

  // Test mode is on only while the windows close and is switched off again so that it does not
  // carry over into later tests.
  SetSessionTestMode(true);
  for (QWidget* w : std::initializer_list<QWidget*>{explorer, editor, module}) {
    // Must be set before close(), which then schedules the deletion. The posted events sent below
    // carry it out before the test returns.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->close();
  }
  SetSessionTestMode(false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kest
