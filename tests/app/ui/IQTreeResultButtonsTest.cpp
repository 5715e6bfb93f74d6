// The main window's pinned buttons of finished IQ-TREE runs, driven by clicks on the buttons and the menus
// they drop down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "app/KestMainForm.h"
#include "core/DateTime.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/EditorForm.h"
#include "external/IQTreeLink.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using namespace kest::test;
namespace fs = std::filesystem;

// A quick real run of iqtree2 on the twelve-taxon fixture, in this thread.
std::unique_ptr<TIQTreeLink> RunIqTree(const std::string& model) {
  auto link = std::make_unique<TIQTreeLink>();
  // The link already knows its own input path when it is built, so the fixture is copied there
  // before Launch. Overwriting keeps the copy from throwing when a file is already at that path.
  fs::copy_file(DataPath("external/iqtree12.nex"), link->InputAlignment,
                fs::copy_options::overwrite_existing);
  // One thread and a fixed seed keep the run repeatable.
  link->Options = {"-m=" + model, "-fast=", "-seed=1", "-nt=1"};
  link->Launch();
  return link;
}

// Presses the pinned button and, in the menu it drops down, notes the captions and clicks the one given.
QStringList ClickPinnedItem(QToolButton* button, const QString& caption, const char* shot = nullptr) {
  QStringList captions;
  bool clicked = false;
  // The timer is queued before the press because a drop-down menu can run its own event loop
  // inside the click, and code after the click would then come too late. The processEvents call
  // further down gives the timer a turn if the press returned at once, while the captured locals
  // still live.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* item = nullptr;
    for (QAction* a : menu->actions()) {
      captions << a->text();
      if (a->text() == caption) item = a;
    }
    if (shot) SaveScreenshot(menu, shot);
    // A missing caption still closes the menu, since an open popup could hold the press in its
    // loop. The flag stays false, and the check at the end then fails with the caption's name.
    if (!item) {
      menu->close();
      return;
    }
    // The click goes to the middle of the item's rectangle, which is in the menu's own
    // coordinates, so the menu's mouse handling is tested as well as the action.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    clicked = true;
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(clicked) << caption.toStdString();
  return captions;
}

class IQTreeResultButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallIQTreeResultsHost();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    RegisterTextEditor(Form.get());
    Form->resize(1100, 600);
    Form->show();
  }
  void TearDown() override {
    // EditorForm() is null when no text was opened, as after a skipped test.
    if (TEditorForm* e = EditorForm()) e->close();
    UnregisterTextEditor();
    // The runs go with the window, while their menus' host is still there.
    Form.reset();
    SetIQTreeResultsHost(nullptr);
    RecordingUI().Clear();
  }
  // Finds the buttons by object name at any depth. The test reads index 0 as the run added first,
  // so it relies on the toolbar's child order.
  QList<QToolButton*> Buttons() const {
    return Form->PinupsToolbar()->findChildren<QToolButton*>(QStringLiteral("IQTreeResultButton"));
  }

  TAnsweringQtUI UI_;
  std::unique_ptr<TKestForm> Form;
};

TEST_F(IQTreeResultButtons, EachRunHasItsMenuAndClearingOneLeavesTheOtherWorking) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  std::unique_ptr<TIQTreeLink> first = RunIqTree("JC");
  std::unique_ptr<TIQTreeLink> second = RunIqTree("K2P");
  ASSERT_EQ(first->ExitCode.load(), 0) << ::testing::PrintToString(first->Log);
  ASSERT_EQ(second->ExitCode.load(), 0) << ::testing::PrintToString(second->Log);
  // The captions print the start time, so it is overwritten with fixed values: 0, 51, 2 must read
  // as 00:51:02.
  first->StartTime = EncodeDate(2026, 12, 17) + EncodeTime(0, 51, 2, 0);
  second->StartTime = EncodeDate(2026, 12, 17) + EncodeTime(0, 52, 40, 0);
  TIQTreeLink* a = first.get();
  TIQTreeLink* b = second.get();
  // Ownership moves to the form below, so the paths are copied out first. They are checked on disk
  // before and after the run is cleared.
  const std::vector<std::string> firstFiles{a->TreeFile, a->ReportFile, a->LogFile, a->DistanceFile};
  Form->AddIqTreeResult(std::move(first));
  Form->AddIqTreeResult(std::move(second));

  ASSERT_EQ(Buttons().size(), 2);
  // A QPointer turns null when its button is deleted, which is how the test notices the removal
  // later.
  QPointer<QToolButton> firstButton = Buttons()[0];
  QPointer<QToolButton> secondButton = Buttons()[1];
  EXPECT_EQ(firstButton->text(), QStringLiteral("IQTree-2-result(Tree Search) 2026-12-17 00:51:02"));
  EXPECT_EQ(secondButton->text(), QStringLiteral("IQTree-2-result-1(Tree Search) 2026-12-17 00:52:40"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  SaveScreenshot(Form.get(), "iqtree_result_buttons");

  // Only the files the run left; -fast makes no consensus tree and no splits.
  EXPECT_EQ(ClickPinnedItem(firstButton, "IQ-TREE2 Run Log", "iqtree_result_menu"),
            (QStringList{"IQTree-2-result(Tree Search) 00:51:02", "Inferred ML Tree", "Branch Likelihoods",
                         "IQ-TREE2 Run Log", "Analysis Summary", "Save Results to File System...",
                         "Clear Results"}));
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_GE(EditorForm()->IndexOfFile(a->LogFile), 0);

  // The answer is queued before the click because the question comes up while the click is
  // handled. Cancel must leave both runs, the open log page and the files as they were.
  RecordingUI().QueueAnswer(mrCancel);
  ClickPinnedItem(firstButton, "Clear Results");
  // Carries out any deletion already posted, so a button wrongly scheduled for removal would be
  // missing from the counts below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Save IQ-TREE2 Results Files?");
  EXPECT_EQ(Form->IqTreeResultCount(), 2);
  EXPECT_EQ(Buttons().size(), 2);
  EXPECT_GE(EditorForm()->IndexOfFile(a->LogFile), 0);
  for (const std::string& f : firstFiles) EXPECT_TRUE(fs::exists(f)) << f;

  // No clears the run without saving: its button goes and its files are deleted from disk.
  RecordingUI().QueueAnswer(mrNo);
  ClickPinnedItem(firstButton, "Clear Results");
  EXPECT_TRUE(ProcessEventsUntil([&] { return firstButton.isNull(); }));
  EXPECT_EQ(Form->IqTreeResultCount(), 1);
  ASSERT_EQ(Buttons().size(), 1);
  // The same button object must survive, not one rebuilt for the remaining run.
  EXPECT_EQ(Buttons()[0], secondButton.data());
  for (const std::string& f : firstFiles) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(EditorForm() == nullptr || EditorForm()->IndexOfFile(a->LogFile) < 0);

  // The remaining run's items still reach it, not a neighbour's place.
  RecordingUI().Clear();
  ClickPinnedItem(secondButton, "Analysis Summary");
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_GE(EditorForm()->IndexOfFile(b->ReportFile), 0);
  EXPECT_TRUE(RecordingUI().Log().empty()) << RecordingUI().LastText();
  SaveScreenshot(Form.get(), "iqtree_result_buttons_after_clear");
}

}  // namespace
}  // namespace kest
