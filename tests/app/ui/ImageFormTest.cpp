/*
 * Checks which shared image lists a screen scale selects, how those images are put on a window's
 * toolbars, and which file a help address leads to. The image tests compare addresses of lists
 * inside the one shared form, so they prove which list was picked and not just that the pictures
 * look alike. The help test builds a small folder of its own and needs nothing from the other two.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <filesystem>

#include "app/HelpBrowserForm.h"
#include "app/ImageForm.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(ImageForm, ListsByScreenScale) {
  const TImageForm& f = ImageForm();
  // The switch to the large lists tolerates rounding: 1.25 - 1e-13 already counts as 1.25, while
  // 1.25 - 1e-9 still gets the small list.
  const double below = 1.25 - 1e-9, within = 1.25 - 1e-13, above = 1.25 + 1e-9;
  EXPECT_EQ(&f.GetDlgButtons(1.0), &f.DlgButtons);
  EXPECT_EQ(&f.GetDlgButtons(below), &f.DlgButtons);
  EXPECT_EQ(&f.GetDlgButtons(within), &f.DlgButtons2);
  EXPECT_EQ(&f.GetDlgButtons(1.25), &f.DlgButtons2);
  EXPECT_EQ(&f.GetDlgButtonsHover(1.25), &f.DlgButtonsHover2);
  EXPECT_EQ(&f.GetButtons(1.25), &f.Buttons_180x60);
  EXPECT_EQ(&f.GetButtonsHover(1.0), &f.Buttons_90x30_hover);
  EXPECT_EQ(&f.GetLogoImages(1.25), &f.Logo_160);
  EXPECT_EQ(&f.GetHelpIcons(1.0), &f.HelpIconsSmall);
  // The arrows switch only above 1.25.
  EXPECT_EQ(&f.GetSmallArrowIcons(1.25), &f.SmallArrowIcons);
  EXPECT_EQ(&f.GetSmallArrowIcons(above), &f.SmallArrowIcons2);
  // The lists hold drawn pictures of their sizes.
  EXPECT_EQ(f.DlgButtons2.Size(), QSize(180, 60));
  EXPECT_EQ(f.DefaultIcons.Count(), static_cast<int>(diDefaultIconCount));
  const QImage logo = f.Logo_80.Image(0).toImage();
  EXPECT_EQ(logo.size(), QSize(80, 80));
  // An opaque or partly opaque middle pixel shows that the logo was really drawn, since a blank
  // pixmap could have the right size too.
  EXPECT_GT(qAlpha(logo.pixel(40, 40)), 0);
}

TEST(ImageForm, ToolbarsTakeTheSharedImagesUnlessTheyKeepTheirOwn) {
  QMainWindow window;
  window.setObjectName("TKestForm");
  auto* empty = window.addToolBar("empty");
  // A toolbar without actions keeps its 50 x 50 size, while the one with an indexed action is set
  // to 18 x 18.
  empty->setIconSize(QSize(50, 50));
  auto* used = window.addToolBar("used");
  QAction* a = used->addAction("open");
  a->setProperty("imageIndex", static_cast<int>(diOpen));
  auto* tray = window.addToolBar("tray");
  // This bar holds the same kind of indexed action as the one before, yet must keep 47 x 47. Its
  // object name marks it.
  tray->setObjectName("TrayToolbar2");
  tray->setIconSize(QSize(47, 47));
  QAction* t = tray->addAction("window");
  t->setProperty("imageIndex", static_cast<int>(diOpen));
  ImageForm().ApplyImagesToForm(&window);
  EXPECT_EQ(empty->iconSize(), QSize(50, 50));
  EXPECT_EQ(used->iconSize(), QSize(18, 18));
  EXPECT_FALSE(a->icon().isNull());
  EXPECT_EQ(tray->iconSize(), QSize(47, 47));
  EXPECT_EQ(ImageForm().ScaleToForm(18), qRound(18 * ImageForm().PixelsPerInch() / 96));
}

TEST(HelpBrowser, TopicsStayInsideTheHelpFolder) {
  const auto dir = test::MakeTempDir("help");
  std::filesystem::create_directories(dir / "Sub");
  test::WriteFileBytes(dir / "index.htm", "<html>index</html>");
  test::WriteFileBytes(dir / "Sub" / "Page.htm", "<html>page</html>");
  const std::string index = (dir / "index.htm").string();
  // The topic after #t= is percent-decoded and taken relative to the index file's folder, so
  // Sub%2FPage.htm becomes Sub/Page.htm. A topic that climbs out of the folder, one that does not
  // exist and an address without a topic all give the index.
  EXPECT_EQ(HelpFileOfAddress(index + "#t=Sub%2FPage.htm"), (dir / "Sub" / "Page.htm").string());
  EXPECT_EQ(HelpFileOfAddress(index + "#t=..%2F..%2Fetc%2Fpasswd"), index);
  EXPECT_EQ(HelpFileOfAddress(index + "#t=Missing.htm"), index);
  EXPECT_EQ(HelpFileOfAddress(index), index);
  THelpBrowserForm browser;
  browser.OpenHelpFile(index + "#t=Sub%2FPage.htm");
  EXPECT_EQ(browser.ShownFile().toStdString(), (dir / "Sub" / "Page.htm").string());
}

}  // namespace
}  // namespace kest
