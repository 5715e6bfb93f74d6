// The caption of a result window and the commands of its Caption menu, the status line and the window-list
// entry, on results of the landed engines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

#include "core/PrivateFolder.h"
#include "external/IQTreeLink.h"
#include "results/LegendGenerator.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/SessionTest.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeCaptionRules.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Opens result windows on small analyses through the program's display functions, drives the
// caption by the windows' named actions, and compares its text, windows, saved file and printout
// with the results. The fixture writes the caption templates before a test shows its result, since
// the expected texts are filled from them. A test then fetches its window with Newest(), which
// tells new windows from a list of those already seen. TRecordingLink takes the place of an
// IQ-TREE run, so menu clicks and report lines need no run.
class CaptionPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    test::RecordingUI().Clear();
    // A tree template of this test's own, so that the caption reads the window's and the analysis's
    // properties (the program's tree templates come with the caption resources).
    for (const char* name : {"Default_tree.htm", "ML_tree.htm"}) {
      // The paths are kept so that TearDown can remove exactly the files written here.
      Templates.push_back(GetPrivateFilePath(std::string("Private/Templates/") + name));
      fs::create_directories(fs::path(Templates.back()).parent_path());
      // The braces name the properties to be filled in, and the plain words between them are what
      // the tests search for: with 12 sequences, the first part becomes "Neighbor Joining tree of
      // 12 sequences". The stream is a temporary, so the file is closed and complete at the end of
      // this statement.
      std::ofstream(Templates.back()) << "<html><body><p>{TTreeViewForm.AnalysisType} tree of "
                                         "{TAnalysisInfo.NoOfSeqs} sequences; supports "
                                         "{TTreeViewForm.StatPosCaption}; ML: {TTreeViewForm.IsMLStr}; "
                                         "{TTreeViewForm.QuarvestTypeStr}.</p></body></html>";
    }
  }
  // The windows are closed in session test mode, which is switched off again so that the next test
  // starts without it. No event loop runs between tests, so deletions still pending have to be
  // sent by hand.
  void TearDown() override {
    for (const auto& t : Templates) fs::remove(t);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Returns an explorer that is not yet in Seen, or null if none was opened, then takes every
  // present window into Seen. A second call without a new window therefore gives null, so a test
  // keeps the pointer. If several are new, the last in Qt's list is returned.
  TTreeViewForm* Newest() {
    TTreeViewForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Seen.contains(w)) found = t;
    Seen = QApplication::topLevelWidgets();
    return found;
  }
  std::vector<std::string> Templates;
  // Filled when the fixture is constructed, before SetUp and the test body, so windows left open
  // from elsewhere do not count as new.
  QList<QWidget*> Seen = QApplication::topLevelWidgets();
};

TEST_F(CaptionPanelTest, ABootstrapResultShowsItsCaptionAndEachBoxGetsItsOwnWindow) {
  ShowDistBootstrapTree(test::DistTreeInfo(false, 100));
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->CaptionDock()->isVisible());
  const std::string text = w->CaptionPanel()->PlainText();
  EXPECT_NE(text.find("Neighbor Joining tree of 12 sequences"), std::string::npos) << text;
  EXPECT_NE(text.find("ML: false; tttNone."), std::string::npos) << text;
  EXPECT_EQ(w->GetTrayCaption(), "Tree Explorer (12 taxa) - NJ Tree");
  test::SaveScreenshot(w, "nj_bootstrap_caption");

  // The command acts on the current tab's tree box. On the first tab that is the original tree,
  // and the dock hides as the caption moves to its own window.
  w->Action("CaptionShowInNewWindowAction")->trigger();
  QWidget* ori = w->CaptionWindowOf(&w->OriTreeBox());
  ASSERT_NE(ori, nullptr);
  EXPECT_TRUE(ori->isVisible());
  EXPECT_FALSE(w->CaptionDock()->isVisible());
  // With the bootstrap tab in front, the same command must make a second window instead of reusing
  // the first, which is why the two pointers are compared below.
  w->TreeTabControl()->setCurrentIndex(1);
  w->Action("CaptionShowInNewWindowAction")->trigger();
  QWidget* boot = w->CaptionWindowOf(&w->BootTreeBox());
  ASSERT_NE(boot, nullptr);
  EXPECT_NE(boot, ori);
  EXPECT_FALSE(boot->findChild<QTextBrowser*>()->openLinks()) << "captions follow no links";
  w->Action("CaptionDockInTEAction")->trigger();
  EXPECT_TRUE(w->CaptionDock()->isVisible());
  EXPECT_FALSE(boot->isVisible());
  w->Action("CaptionHideAction")->trigger();
  EXPECT_FALSE(w->CaptionDock()->isVisible());
  EXPECT_TRUE(w->StatusText().isEmpty()) << "the bootstrap tab's status line is empty";
}

TEST_F(CaptionPanelTest, ZoomStopsAtSixAndSavingLeavesTheClipboardAlone) {
  ShowDistTree(test::DistTreeInfo(true));
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  // Thirty steps are more than the way down to 6 needs, so the surplus ones must have no effect.
  // The single zoom-in that follows has to give 7, which also shows that the surplus steps were
  // not stored up.
  for (int i = 0; i < 30; ++i) w->Action("CaptionZoomOutAction")->trigger();
  EXPECT_EQ(w->LegendGenerator().StyleSheet.BaseFontSize, 6);
  w->Action("CaptionZoomInAction")->trigger();
  EXPECT_EQ(w->LegendGenerator().StyleSheet.BaseFontSize, 7);

  // A marker text goes onto the clipboard before saving. Saving by way of the clipboard would
  // replace it, and the check after the file is read would fail.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  const fs::path file = test::MakeTempDir("caption") / "Caption.txt";
  w->CaptionPanel()->SaveToTextFile(file.string());
  std::ifstream in(file);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file ends in a line break that the panel's plain text does not have.
  EXPECT_EQ(saved, w->CaptionPanel()->PlainText() + "\n");
  EXPECT_NE(saved.find("UPGMA tree of 12 sequences"), std::string::npos) << saved;
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
  w->Action("CaptionCopyToClipboardAction")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), w->CaptionPanel()->PlainText());
  // The dropped ";" leaves its blank, as the status line always did.
  EXPECT_EQ(w->StatusText().toStdString(), " SBL = " + FormatTreeValue(w->OriTreeBox().GetSBL(1), 8));
}

TEST_F(CaptionPanelTest, ALikelihoodFitReportsItsLogLikelihoodAndTaxaGetTheirPictures) {
  ShowMLTree(test::MLUserTreeInfo());
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->CaptionPanel()->PlainText().find("ML: true"), std::string::npos);
  // Searching backwards from position 0 can match at the very start alone, so this is a "begins
  // with" check. The minus sign is part of it: the log likelihood must be shown as negative.
  EXPECT_EQ(w->StatusText().toStdString().rfind("LogL = -", 0), 0u) << w->StatusText().toStdString();
  EXPECT_EQ(w->StatusText().toStdString().find("SBL"), std::string::npos);

  const fs::path dir = test::MakeTempDir("taxon_pictures");
  const std::string first = w->OriTreeBox().GetOTUName(1), second = w->OriTreeBox().GetOTUName(2);
  // A picture belongs to the taxon whose name is the file's name without its extension. Taxon 1
  // gets both kinds, taxon 2 a JPEG and taxon 3 none, which covers the three outcomes checked
  // below. The contents are stubs, enough to show that a picture was attached.
  std::ofstream(dir / (first + ".bmp")) << "BM-bitmap";
  std::ofstream(dir / (first + ".jpg")) << "jpeg";
  std::ofstream(dir / (second + ".jpg")) << "jpeg";
  w->LoadTaxonImages(dir.string());
  TNodeAttrib a, b, c;
  ASSERT_TRUE(w->OriTreeBox().GetSubtreeAttrib(a, 1));
  EXPECT_TRUE(a.HasImage()) << "the bitmap wins over the JPEG";
  ASSERT_TRUE(w->OriTreeBox().GetSubtreeAttrib(b, 2));
  EXPECT_FALSE(b.JpegImage.Empty());
  EXPECT_FALSE(w->OriTreeBox().GetSubtreeAttrib(c, 3));
}

// A run's results menu: known captions go to the run, others are reported.
class TRecordingLink : public TIQTreeLink {
 public:
  // Keeps a reference to the test's list, so the list has to outlive the link. The tests declare
  // it first for that reason.
  explicit TRecordingLink(std::vector<std::string>& clicks) : FClicks(clicks) {}
  bool ProcessResultsMenuClick(const std::string& caption) override {
    // The click is recorded before the answer is given, so refused captions are in the list as
    // well.
    FClicks.push_back(caption);
    return caption != "Unknown";
  }

 private:
  std::vector<std::string>& FClicks;
};

TEST_F(CaptionPanelTest, TheIQTreeMenuShowsTheRunsItems) {
  TTreeViewForm w(nullptr, false, true);
  auto* menu = w.findChild<QMenu*>(QStringLiteral("IQTreeMenu"));
  EXPECT_EQ(menu, nullptr);
  std::vector<std::string> clicks;
  TRecordingLink link(clicks);
  link.CleanUpOnDestroy = false;
  // The last argument is the number of tree files. With 1, "Inferred ML Tree" is left out, so
  // three captions make two items and "Log File" comes first.
  w.BuildIQTreeResultsMenu(link, {"Inferred ML Tree", "Log File", "Unknown"}, 1);
  menu = w.findChild<QMenu*>(QStringLiteral("IQTreeMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->menuAction()->isVisible());
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Log File");
  menu->actions()[0]->trigger();
  menu->actions()[1]->trigger();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Log File", "Unknown"}));
  EXPECT_EQ(test::RecordingUI().LastText(), "Application Error: unknown IQ-TREE2 command - Unknown");
  // The menu pointer from the first build is read again, so a rebuild must refill the same menu.
  // Two captions with 2 tree files give two items, because nothing is left out this time.
  w.BuildIQTreeResultsMenu(link, {"Inferred ML Tree", "Log File"}, 2);
  EXPECT_EQ(menu->actions().size(), 2) << "both tree files: the inferred tree is offered";
}

// A tree with its IQ-TREE run: the caption names the run's kind of analysis and the tree's log likelihood
// from the run's report.
TEST_F(CaptionPanelTest, AnIQTreeRunsCaptionReadsTheRunsReport) {
  ShowMLTree(test::MLUserTreeInfo());
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  std::vector<std::string> clicks;
  TRecordingLink link(clicks);
  link.CleanUpOnDestroy = false;
  // The report has to be in place before the menu is built, since the caption is read straight
  // after that call.
  link.ReportLines = {"Type of analysis: tree reconstruction",
                      "Log-likelihood of the tree: -1234.5678 (s.e. 12.3456)"};
  w->BuildIQTreeResultsMenu(link);
  const std::string text = w->CaptionPanel()->PlainText();
  // The link is a local of this test, while the window lives on until TearDown. The window must
  // let go of it before the test ends, and does so here, ahead of the checks.
  w->ForgetIQTreeLink();
  EXPECT_NE(text.find("inferred by IQ-TREE"), std::string::npos) << text;
  EXPECT_NE(text.find("(tree reconstruction)"), std::string::npos) << text;
  EXPECT_NE(text.find("the log likelihood of the tree is -1234.5678 (s.e. 12.3456)."), std::string::npos)
      << text;
}

// Printing draws the viewer's picture (not its text) on one page.
TEST_F(CaptionPanelTest, PrintingTheCaptionPutsThePictureOfTheViewerOnOnePage) {
  ShowDistBootstrapTree(test::DistTreeInfo(false, 100));
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->CaptionPanel()->PlainText().empty());
  // The size is taken before printing, as the measure for the image found in the PDF.
  const QSize viewer = w->CaptionPanel()->Viewer()->viewport()->grab().size();
  ASSERT_GT(viewer.width(), 0);
  const fs::path pdf = test::MakeTempDir("caption_print") / "caption.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  w->CaptionPanel()->PrintTo(printer);
  QProcess p;
  // This needs the pdfimages tool on the search path. If it cannot be started, waitForFinished
  // returns false and the test stops here.
  p.start("pdfimages", {"-list", QString::fromStdString(pdf.string())});
  ASSERT_TRUE(p.waitForFinished(30000));
  // Header, rule, then one line per image: page, number, type, width, height, ...
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3) << lines.join('\n').toStdString();
  // The columns are padded with blanks, so simplified() reduces each gap to one before the split.
  // Column 0 is then the page, 3 the width and 4 the height, in the image's own pixels and not in
  // the printer's resolution.
  const QStringList image = lines[2].simplified().split(' ');
  EXPECT_EQ(image[0], "1");
  EXPECT_EQ(image[3].toInt(), viewer.width());
  EXPECT_EQ(image[4].toInt(), viewer.height());
}

// The site selectors of the ancestors panel and of the commonly-used tools: raised to n, never lowered.
TEST_F(CaptionPanelTest, SetSiteLimitMovesBothSiteSelectorsWithoutLoweringTheirMaximum) {
  ShowMLTree(test::MLUserTreeInfo());
  TTreeViewForm* w = Newest();
  ASSERT_NE(w, nullptr);
  // The two frames are used only once the toolbar is built, so it is built here if showing the
  // tree has not done it yet.
  if (!w->SideToolbar().Built()) w->SideToolbar().TreesLoaded();
  ASSERT_TRUE(w->SideToolbar().Built());
  QSpinBox* panel = w->SideToolbar().AncestorsFrame->AncSiteNumSpinEdit;
  QSpinBox* tools = w->SideToolbar().CommonlyUsedToolsFrame->AncestorsSiteSpinEdit;
  for (QSpinBox* b : {panel, tools}) b->setMaximum(50);
  struct Case {
    // The cases build on each other: 10 fits under 50, so the maximum stays; 80 raises it to 80;
    // 20 then finds the raised maximum and must leave it. The value follows n each time.
    int n, maximum;
  } cases[] = {{10, 50}, {80, 80}, {20, 80}};
  for (const Case& c : cases) {
    w->SetSiteLimit(c.n);
    for (QSpinBox* b : {panel, tools}) {
      EXPECT_EQ(b->maximum(), c.maximum) << c.n;
      EXPECT_EQ(b->value(), c.n) << c.n;
    }
  }
}

}  // namespace
}  // namespace kest
