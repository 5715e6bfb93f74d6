// Windows as the user meets them from the main window: the Windows menu, the run mode a file on the command
// line or File > Open leaves, and a tree session reopened as it was saved.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/ui/QtTestUI.h"
#include "external/ui/DurIdizaForm.h"
#include "formats/DataFileOpening.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/CaptionFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"
#include "tumour/ui/OstrivaneMainForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace windows_and_focus_test {

namespace fs = std::filesystem;
using test::ClickThrough;
using test::RecordingUI;

// Opens windows from the main form by menu, by command line and by session file, and checks what
// the user then sees. Choose arms the answer to a file dialog before ClickThrough opens it, and
// Opened then pumps events and the recorded queued calls until a tree explorer appears that is not
// in Before. Before must therefore be taken ahead of the opening, and some tests take it again
// just before the step they check. TearDown waits for the reader threads to end before it closes
// the explorers, so that they do not carry over into the next test.
QStringList Items(QMenu* menu) {
  QStringList items;
  for (QAction* a : menu->actions()) items << a->text();
  return items;
}

// Reads the menu's actions without showing it, and matches only the start, so a caption may go on
// after the part a test names.
bool Lists(QMenu* menu, const QString& start) {
  for (const QString& item : Items(menu))
    if (item.startsWith(start)) return true;
  return false;
}

// The widgets in before are compared by address and not touched, so some may have been deleted
// since; null means no new explorer yet.
TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

void Choose(const fs::path& file) {
  test::WhenModal<QFileDialog>([file](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    // Queued, so the dialog accepts from its event loop after this callback has returned; called
    // by name because QFileDialog keeps accept protected.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

// A session of a tree with support values shown.
fs::path WriteSupportSession(const fs::path& dir) {
  const fs::path file = dir / "support.ktsx";
  TTreeViewForm source(nullptr, false, true);
  auto trees = std::make_unique<TTreeList>();
  EXPECT_TRUE(trees->ImportFromNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk"), nullptr));
  // Checked before the move below empties trees: without support values the session would prove
  // nothing about their display.
  EXPECT_TRUE(trees->GetIsStats());
  EXPECT_TRUE(source.ShowTreeList(std::move(trees), false, "t.nwk"));
  // As a bootstrap analysis shows them: as ranges, which the file does not keep.
  source.OriTreeBox().SetShowStatsRange(true);
  std::string error;
  EXPECT_TRUE(source.SaveSession(file.string(), error)) << error;
  return file;
}

void CloseExplorers() {
  SetSessionTestMode(true);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
  SetSessionTestMode(false);
  // Windows that delete themselves on closing only post that deletion, and ordinary event
  // processing may leave it waiting; forcing it here keeps closed explorers out of
  // topLevelWidgets.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowsAndFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    Dir = test::MakeTempDir("windows_focus");
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // A file's reader ends through the recording services' queue: its run is let go before the next test,
    // which would otherwise wait for it for ever.
    test::ProcessEventsUntil([] {
      RecordingUI().ProcessQueuedCalls();
      return TKESTThread::FreeOnTerminateCount() == 0;
    });
    // After the wait, so an explorer that a late queued call opened is closed too.
    CloseExplorers();
    fs::current_path(Cwd);
  }
  TTreeViewForm* Opened() {
    TTreeViewForm* w = nullptr;
    // On a timeout this records a failure and w stays null, so callers assert on it before use.
    EXPECT_TRUE(test::ProcessEventsUntil([&] {
      RecordingUI().ProcessQueuedCalls();
      return (w = NewExplorer(Before)) != nullptr;
    }));
    return w;
  }
  fs::path Dir;
  QList<QWidget*> Before;
  const fs::path Cwd = fs::current_path();
};

TEST_F(WindowsAndFocus, ATreeExplorerOpenedFromAFileJoinsTheWindowsMenu) {
  TKestForm form{QStringList{"kest"}};
  form.show();
  // The form starts in Prototype mode, where opening files is refused, so the mode is switched
  // first.
  form.AnalyzeBtnClick();
  Choose(test::DataPath("tree/corpus/iqtree_ufboot.nwk"));
  ClickThrough(form.menuBar(), "Analysis", {"User Tree", "Display Newick Trees"});
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  form.WindowsMenu()->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.WindowsMenu()));
  EXPECT_TRUE(Lists(form.WindowsMenu(), "Tree Explorer (12 taxa)"))
      << Items(form.WindowsMenu()).join(" | ").toStdString();
  form.WindowsMenu()->close();
  EXPECT_NE(form.FindTrayButton(w), nullptr);
}

TEST_F(WindowsAndFocus, ModuleWindowsJoinAndLeaveTheWindowsMenu) {
  TKestForm form{QStringList{"kest"}};
  form.show();
  form.AnalyzeBtnClick();
  const struct {
    const char* Name;
    // A maker, not a window, so each module is built only in its own turn, after the main form.
    std::function<QWidget*()> Make;
  } cases[] = {{"Ostrivane", [] { return static_cast<QWidget*>(new TOstrivaneMainForm()); }},
               {"Kest DurIdiza", [] { return static_cast<QWidget*>(new TWorkflowForm()); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QWidget> window(c.Make());
    window->show();
    EXPECT_TRUE(Lists(form.WindowsMenu(), c.Name)) << Items(form.WindowsMenu()).join(" | ").toStdString();
    window->close();
    // The unique_ptr still holds the window here: closing alone has to take it off the menu.
    EXPECT_FALSE(Lists(form.WindowsMenu(), c.Name)) << "a closed window leaves the menu";
  }
}

TEST_F(WindowsAndFocus, AFileOnTheCommandLineIsOpenedInAnalyzeMode) {
  // A Newick file opens its window without opening data: it comes to the front all the same.
  const fs::path newick = Dir / "start.nwk";
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // form reads it.
  std::ofstream(newick) << "((a:1,b:1):1,(c:1,d:1):1);\n";
  for (const fs::path& file : {newick, WriteSupportSession(Dir)}) {
    SCOPED_TRACE(file.string());
    Before = QApplication::topLevelWidgets();
    TKestForm form{QStringList{"kest", QString::fromStdString(file.string())}};
    form.show();
    TTreeViewForm* w = Opened();
    ASSERT_NE(w, nullptr);
    // In front of the main window, ready for the keyboard.
    EXPECT_TRUE(test::ProcessEventsUntil([w] { return QApplication::activeWindow() == w; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : "none");
    // The checks below are for a reopened session; the Newick explorer is closed here so the next
    // round starts without it.
    if (file == newick) {
      CloseExplorers();
      continue;
    }
    EXPECT_FALSE(IsPrototyperMode()) << "the main window behind the reopened session";
    EXPECT_TRUE(form.Action("CloseDataAction")->isEnabled());
    // Nor does it still say it runs in Prototype mode.
    QWidget* notice = form.findChild<QWidget*>(QStringLiteral("PrototypeNotice"));
    ASSERT_NE(notice, nullptr) << "the notice a start in Prototype mode shows";
    EXPECT_FALSE(notice->isVisible());
  }
}

// A file on the command line asks its question while the window first shows: the bottom panel is laid
// out for the window's size by then (its pictures lay over the toolbar's buttons).
TEST_F(WindowsAndFocus, TheBottomPanelIsLaidOutUnderAQuestionAskedAsTheWindowShows) {
  test::TScriptedQtUI ui;
  const fs::path fasta = Dir / "start.fas";
  std::ofstream(fasta) << ">a\nMKVLAT\n>b\nMKVLST\n";
  TKestForm form{QStringList{"kest", QString::fromStdString(fasta.string())}};
  form.resize(1280, 800);
  // The question takes the activation, as it does under a window manager.
  struct TNoActivation : QObject {
    // Returning true stops the event here, so the form itself does not learn that it was
    // activated.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
  } noActivation;
  form.installEventFilter(&noActivation);
  bool asked = false;
  test::WhenModal<QDialog>([&](QDialog* question) {
    asked = true;
    QWidget* panel = form.BottomToolbar()->parentWidget();
    const auto* logo = panel->findChild<QLabel*>("KestLogoImg");
    ASSERT_NE(logo, nullptr);
    // QRect::right() is x + width - 1: in a panel 1280 wide, a logo that ends 8 pixels short of
    // the edge has its right at 1271.
    EXPECT_EQ(logo->geometry().right(), panel->width() - 1 - 8);
    int left = form.BottomToolbar()->geometry().right();
    for (const char* name : {"PrototypeBtn", "AnalyzeBtn", "ProtoHelpImage"}) {
      const QWidget* w = panel->findChild<QWidget*>(name);
      ASSERT_NE(w, nullptr) << name;
      // left carries the right edge of the control before: if that is 500, this one must start at
      // 501 or later.
      EXPECT_GT(w->x(), left) << name;
      left = w->geometry().right();
    }
    EXPECT_LT(left, logo->x());
    // The mnemonic mark is dropped first, so "&Cancel" matches; a question without such a button
    // is rejected instead.
    for (QAbstractButton* b : question->findChildren<QAbstractButton*>())
      if (b->text().remove('&') == QLatin1String("Cancel")) return b->click();
    question->reject();
  });
  form.show();
  // asked is set as the question opens, so the wait also runs until no modal dialog is left; the
  // callback refers to locals of this test.
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return asked && !QApplication::activeModalWidget(); }));
}

TEST_F(WindowsAndFocus, ThePrototypeNoticeCoversNoButtonAndAsksInPlainWords) {
  for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    TKestForm form{QStringList{"kest"}};
    form.resize(size);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    QWidget* notice = form.findChild<QWidget*>(QStringLiteral("PrototypeNotice"));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    // Both rectangles are put in the form's coordinates, since the notice and the buttons may sit
    // in different parents.
    const QRect area(notice->mapTo(&form, QPoint(0, 0)), notice->size());
    EXPECT_TRUE(form.rect().contains(area));
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
      if (!b->isVisibleTo(&form) || notice->isAncestorOf(b)) continue;
      const QRect r(b->mapTo(&form, QPoint(0, 0)), b->size());
      EXPECT_FALSE(area.intersects(r)) << b->objectName().toStdString() << " " << b->text().toStdString();
    }
    // Queued ahead because the question comes during the click. Yes keeps the notice on for the
    // next round, whose new form must show it again.
    RecordingUI().QueueAnswer(mrYes);
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("PrototypeNoticeClose")),
                      Qt::LeftButton);
    EXPECT_EQ(RecordingUI().LastText(), "Would you like to see the Prototyper mode notification again?");
  }
}

TEST_F(WindowsAndFocus, FileOpenInPrototypeModeSaysWhatUnlocksIt) {
  TKestForm form{QStringList{"kest"}};
  form.show();
  ASSERT_TRUE(IsPrototyperMode());
  // No dialog answer is armed, as the refusal has to come in place of a file dialog.
  ClickThrough(form.menuBar(), "File", {"Open A File/Session ..."});
  QApplication::processEvents();
  EXPECT_EQ(RecordingUI().LastText(),
            "Cannot open files in PROTOTYPE mode. Click the ANALYZE button to unlock this feature");
}

TEST_F(WindowsAndFocus, AReopenedSessionShowsItsSupportValuesAndCaption) {
  const fs::path session = WriteSupportSession(Dir);
  TKestForm form{QStringList{"kest"}};
  form.show();
  form.AnalyzeBtnClick();
  Before = QApplication::topLevelWidgets();
  Choose(session);
  ClickThrough(form.menuBar(), "Analysis", {"Phylogeny", "Open Tree Session"});
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QApplication::processEvents();
  // Ranges were on at saving but are not kept, so plain values count as well.
  EXPECT_TRUE(w->OriTreeBox().ShowStats() || w->OriTreeBox().ShowStatsRange());
  EXPECT_TRUE(w->CaptionDock()->isVisible());
  // The side panel says what is shown.
  EXPECT_TRUE(w->SideToolbar().CaptionFrame->DisplayCaptionCheckBox->isChecked());
}

}  // namespace windows_and_focus_test
}  // namespace kest
