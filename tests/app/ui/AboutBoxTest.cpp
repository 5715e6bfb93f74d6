// Help > About from the main window, and the developers' door behind the About window's picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "analysis/ui/DeveloperSettingsDlg.h"
#include "app/KestMainForm.h"
#include "core/CustomIniFile.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "core/ui/AboutBox.h"
#include "shell/GlobalPreferences.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// Runs the action on the modal window of the class once it opens (from inside the modal loop).
template <class W>
std::unique_ptr<QTimer> OnModal(std::function<void(W*)> action) {
  // Polls every 5 ms for a modal window of the wanted class; a modal window of another class is
  // passed over and the polling goes on. The caller must keep the returned timer until the window
  // has opened, because destroying it ends the polling.
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(5);
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, [t, action] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      // Stopped before the action runs, since the action may open a further modal loop in which
      // this timer would fire again for the same window.
      t->stop();
      action(w);
    }
  });
  timer->start();
  return timer;
}

// Types the entry into the password box, or cancels it.
std::unique_ptr<QTimer> AnswerPassword(const char* entry, std::vector<std::string>* seen = nullptr) {
  // A null entry presses Cancel, while an empty string presses OK with nothing typed, so the two
  // refusals can be tested apart. The box's title and label are added to seen, which also counts
  // how often the question came.
  return OnModal<QInputDialog>([entry, seen](QInputDialog* box) {
    if (seen) seen->push_back(box->windowTitle().toStdString() + "|" + box->labelText().toStdString());
    auto* edit = box->findChild<QLineEdit*>();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (!entry) {
      QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
      return;
    }
    QTest::keyClicks(edit, QString::fromLatin1(entry));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
}

// An empty digest removes the key, which leaves the door without any code that could open it.
void SetAccessDigest(const std::string& digest) {
  TKestIniFile ini(GetPrivateFile(kSettingsIniFile, true));
  if (digest.empty())
    ini.DeleteKey(kDeveloperSection, kAccessDigestKey);
  else
    ini.WriteString(kDeveloperSection, kAccessDigestKey, digest);
}

class AboutFromMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  // Help > About by clicks; the check runs while the About window is open and must close it.
  void OpenAbout(std::function<void(TAboutBox*)> check) {
    // Goes by real clicks through the menu bar. The last click returns once the About window has
    // closed, so the timer and the locals that its action refers to live long enough.
    QMenuBar* bar = Form->menuBar();
    auto* help = Form->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    ASSERT_TRUE(help);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(help->isVisible());
    QAction* about = Form->Action(QStringLiteral("AboutWindowAction"));
    bool ran = false;
    auto timer = OnModal<TAboutBox>([&](TAboutBox* box) {
      ran = true;
      EXPECT_EQ(box, AboutBox());
      check(box);
      // Without this click a check that leaves the window open would keep the modal loop running
      // and the test would hang.
      if (box->isVisible()) QTest::mouseClick(box->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center());
    EXPECT_TRUE(ran);
    EXPECT_EQ(AboutBox(), nullptr) << "the window is freed when it closes";
  }
  void DoubleClickPicture(TAboutBox* box) { QTest::mouseDClick(box->Image2, Qt::LeftButton); }

  std::unique_ptr<TKestForm> Form;
  // How often the developer-settings window was shown: each look hides it again.
  int DeveloperSettingsOpened() {
    // Hiding the window after counting it lets the next opening be told from the last: two
    // openings with a look after each give 1 and then 2.
    if (auto* dlg = Form->DeveloperSettingsWindow(); dlg && dlg->isVisible()) {
      dlg->hide();
      ++FOpened;
    }
    return FOpened;
  }
  int FOpened = 0;
};

TEST_F(AboutFromMainWindow, ShowsVersionAndBuildAndStaysShutWithoutADigest) {
  SetAccessDigest("");
  std::vector<std::string> asked;
  OpenAbout([&](TAboutBox* box) {
    EXPECT_EQ(box->windowTitle().toStdString(), "K12: About Kest (Build#: " + GetBuildString() + ")");
    EXPECT_EQ(box->VersionLabel->text(), QStringLiteral("Version 12.1.4"));
    EXPECT_FALSE(box->DebugLabel->isVisible());
    // Must be armed before the double-click, which doesn't return until the password box is
    // answered.
    auto answer = AnswerPassword(" x ", &asked);
    DoubleClickPicture(box);
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"Authentication Needed|Password"}));
  EXPECT_EQ(RecordingUI().LastText(), "Authentication failed");
  EXPECT_EQ(DeveloperSettingsOpened(), 0);
}

TEST_F(AboutFromMainWindow, TheRightCodeOpensTheDeveloperSettingsOnce) {
  SetAccessDigest("6722c218a6f30869ef6886dc4b050a37");  // md5sum of printf ' x '
  OpenAbout([&](TAboutBox* box) {
    {
      // Each answer lives in its own block, so its timer is gone before the next one is armed.
      auto answer = AnswerPassword("x");
      DoubleClickPicture(box);
    }
    EXPECT_EQ(RecordingUI().LastText(), "Authentication failed") << "the blanks belong to the code";
    EXPECT_EQ(DeveloperSettingsOpened(), 0);
    {
      auto answer = AnswerPassword(nullptr);
      // Clears the message of the first refusal, which would otherwise pass for that of the
      // cancelled box.
      RecordingUI().Clear();
      DoubleClickPicture(box);
    }
    EXPECT_EQ(RecordingUI().LastText(), "Authentication failed") << "a cancelled box";
    {
      auto answer = AnswerPassword(" x ");
      DoubleClickPicture(box);
    }
    EXPECT_EQ(DeveloperSettingsOpened(), 1);
    EXPECT_TRUE(box->Authorised);
    std::vector<std::string> asked;
    // Would cancel a password box and note it in asked. Since the window is already authorised,
    // the list must stay empty while the settings open for the second time.
    auto unexpected = AnswerPassword(nullptr, &asked);
    DoubleClickPicture(box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DeveloperSettingsOpened() == 2; }, 5000)) << FOpened;
    EXPECT_TRUE(asked.empty()) << "a second double-click asks nothing";
  });
  // A new window asks again.
  std::vector<std::string> asked;
  OpenAbout([&](TAboutBox* box) {
    // The authorisation belonged to the earlier window, so the box comes again. The empty entry is
    // refused and the count stays at 2.
    auto answer = AnswerPassword("", &asked);
    DoubleClickPicture(box);
  });
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(DeveloperSettingsOpened(), 2) << "an empty entry is refused";
}

}  // namespace
}  // namespace kest
