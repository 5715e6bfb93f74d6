// The codon-selection upload and the gateway job driven from the main window against loopback stand-ins:
// what the services receive, what the program opens and keeps, and that no secret is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "analysis/AnalysisInfo.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/GeneticCodeTables.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/EditorForm.h"
#include "external/CodonSelectionJob.h"
#include "external/IQTreeLink.h"
#include "external/ui/AnalysisWizardForm.h"
#include "external/ui/CipresJobInfo.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "external/ui/LoginDlg.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "support/HttpsStandIn.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/ui/TreePictureFiles.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using namespace kest::test;

// Holds an environment variable for one scope. The destructor removes the variable rather than
// putting an earlier value back, so a value set outside the program is gone once such an object
// has ended.
class TEnvSetting {
 public:
  TEnvSetting(const char* name, const std::string& value) : FName(name) { setenv(name, value.c_str(), 1); }
  ~TEnvSetting() { unsetenv(FName); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* FName;
};

// Browser windows as plain windows; every request is kept.
class TBrowserRecorder {
 public:
  // The swap happens while FPrevious is initialised, because SetBrowserWindowOpener hands back the
  // opener it replaces. FPrevious is declared last, so Urls and Windows already exist when the new
  // opener can first be called. The lambda holds this, which is why the destructor has to
  // reinstall the old opener before the object goes.
  TBrowserRecorder()
      : FPrevious(SetBrowserWindowOpener([this](const TBrowserWindowRequest& r) -> QWidget* {
          Urls.push_back(r.Url);
          // The recorder owns the window and hands out a bare pointer, so the pointer is good only
          // while the recorder lives. In the tests it is a local and ends before TearDown destroys
          // the main form.
          Windows.push_back(std::make_unique<QWidget>());
          return Windows.back().get();
        })) {}
  ~TBrowserRecorder() { SetBrowserWindowOpener(FPrevious); }
  std::vector<std::string> Urls;
  std::vector<std::unique_ptr<QWidget>> Windows;

 private:
  TBrowserWindowOpener FPrevious;
};

class WebJobs : public ::testing::Test {
 protected:
  // The switches, hosts and services go in before the form is built, and the editor and options
  // dialog are registered with the finished form. A failed ASSERT here makes GoogleTest skip the
  // test body but still run TearDown.
  void SetUp() override {
    RecordingUI().Clear();
    TDeveloperSwitches on;
    on.IQTreeEnabled = true;
    SetDeveloperSwitches(on);
    SetIsPrototyperMode(false);
    InstallIQTreeResultsHost();
    InstallDataFileOpener();
    InstallAnalysisInfoParts();
    InstallTreePictureServices();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    RegisterTextEditor(Form.get());
    RegisterAnalysisPrefDlg(Form.get());
    CreateSharedWindows();
    RegisterAnalysisWizard();
    // The window starts in prototype mode; the runs need the analyze mode.
    if (IsPrototyperMode()) Form->AnalyzeBtnClick();
    Form->UpdateIQTreeButton(true);
    Form->resize(1100, 650);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  // Undoes SetUp with the form last among its users: the editor is closed and unregistered and the
  // data closed while the form still exists, then the form goes, and only then the IQ-TREE host
  // and the switches.
  void TearDown() override {
    if (TEditorForm* e = EditorForm()) e->close();
    UnregisterTextEditor();
    ActiveData().CloseActiveData();
    Form.reset();
    SetIQTreeResultsHost(nullptr);
    SetDeveloperSwitches(TDeveloperSwitches{});
    RecordingUI().Clear();
  }
  // Answers are queued in the order the questions come, three for coding data and two otherwise.
  // The ASSERT leaves only this helper, not the calling test, so a test that depends on the data
  // should check them itself.
  void OpenData(const std::string& fixture, bool coding) {
    RecordingUI().QueueAnswer(mrYes);                  // nucleotide
    RecordingUI().QueueAnswer(coding ? mrYes : mrNo);  // coding
    if (coding) RecordingUI().QueueAnswer(mrOk);       // the standard code
    ASSERT_TRUE(DoOpenDataFile(DataPath(fixture).string(), false));
    // The opening's questions are not the runs' messages.
    RecordingUI().Clear();
  }
  // The side button clicked, then its menu's item, as a user does (the window made active first, as it is
  // under a user's pointer).
  void ClickMenuItem(QToolButton* button, const QString& caption) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    // A button without a menu of its own is taken to use the form's popup named DatamonkeyPopup.
    // The same difference decides below whether the item is triggered directly or really clicked.
    QMenu* menu =
        button->menu() ? button->menu() : Form->findChild<QMenu*>(QStringLiteral("DatamonkeyPopup"));
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == caption) item = a;
    ASSERT_NE(item, nullptr) << caption.toStdString();
    ASSERT_TRUE(item->isEnabled());
    // The IQ-TREE button's own drop-down is clicked through by the wizard's window tests; here its item runs.
    if (button->menu()) {
      item->trigger();
      return;
    }
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::mouseClick(button, Qt::LeftButton);
    // The menu pops up on the release; offscreen it would close at the next turn of events.
    ASSERT_TRUE(menu->isVisible()) << "the menu did not show";
    // The geometry of an action is in the menu's own coordinates, so the click goes to the menu
    // widget and the centre of the rectangle hits the item.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }
  // What the runs told the user (the questions on the way in left out).
  std::vector<std::string> Shown() const {
    // Questions are logged with the kind "dialog" and so fall outside this filter. An empty result
    // therefore means that no message, warning or error was shown since the last Clear.
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == "message" || s.Kind == "error" || s.Kind == "warning") out.push_back(s.Text);
    return out;
  }
  // Reads the ids from the captions of the job results menu, so it sees the jobs as the user
  // would, including ones kept from earlier runs.
  QStringList JobIds() const {
    QStringList ids;
    for (QAction* a : Form->JobResultsMenu()->actions()) ids << a->text();
    return ids;
  }
  // Datamonkey side button > SLAC > Set Options (options, when given, sets them) > OK > Execute.
  void RunSlacFromTheSideButton(const std::function<void(TAnalysisPrefDlg*)>& options = nullptr) {
    // Handlers are set up from the outside in, each before the click that opens its window, since
    // a modal window holds up the code that opened it. The wizard's handler thus has to be in
    // place before ClickMenuItem at the end, and the options dialog's before the click on the
    // options button.
    WhenModal<TAnalysisWizardForm>([&](TAnalysisWizardForm* w) {
      EXPECT_EQ(w->HeaderLabel()->text(), QStringLiteral("Codon-by-Codon Selection (Datamonkey)"));
      EXPECT_EQ(w->StatusBar1()->currentMessage(), QStringLiteral("Ready to select analysis settings"));
      WhenModal<TAnalysisPrefDlg>([&](TAnalysisPrefDlg* dlg) {
        if (options) options(dlg);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
      });
      QTest::mouseClick(w->AnalysisOptionsBtn(), Qt::LeftButton);
      // Without an enabled launch button the run cannot go on. Rejecting the wizard closes it, so
      // the test ends with a recorded failure and the messages so far instead of waiting in the
      // modal window.
      if (!w->LaunchBtn()->isEnabled()) {
        ADD_FAILURE() << ::testing::PrintToString(Shown());
        return w->reject();
      }
      QTest::mouseClick(w->LaunchBtn(), Qt::LeftButton);
    });
    RecordingUI().QueueAnswer(mrYes);  // reuse the active data
    auto* side = Form->findChild<QToolButton*>(QStringLiteral("DatamonkeyBtn"));
    ASSERT_NE(side, nullptr);
    ClickMenuItem(side, QStringLiteral("Codon by Codon Selection (SLAC)"));
  }

  // Declared before Form, so it is built first and destroyed after it.
  TAnsweringQtUI UI_;
  std::unique_ptr<TKestForm> Form;
};

TEST_F(WebJobs, SlacUploadsTheNexusOpensTheResultsAndKeepsTheJob) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  // The served path and the address in KEST_DATAMONKEY_URL must share the prefix "dm". The program
  // adds "/slac" for the upload, then the job name from the reply, which gives dm/slac/job_77 as
  // the page to open.
  server.Serve("dm/slac", R"({"upload_redirect_path":"job_77"})");
  TEnvSetting dm("KEST_DATAMONKEY_URL", server.Url + "dm");
  TBrowserRecorder browser;
  OpenData("external/wizard_codons.fas", true);
  ASSERT_TRUE(ActiveData().IsCodingNucleotideData());
  RunSlacFromTheSideButton();
  // Waits for either outcome. If the run fails, its message ends the wait at once and the next
  // check prints it, rather than the test sitting out the 20 seconds.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !browser.Urls.empty() || !Shown().empty(); }, 20000));
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  ASSERT_EQ(browser.Urls.size(), 1u);
  EXPECT_EQ(browser.Urls[0], server.Url + "dm/slac/job_77");
  EXPECT_EQ(JobIds(), QStringList{QStringLiteral("job_77")});
  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  const std::string body = THttpsStandIn::Body(log[0]);
  // In a multipart body an empty line parts a field's header from its value, hence the two line
  // ends before the 0 and one after it. Including the last one keeps an id such as 01 or 05 from
  // matching.
  EXPECT_NE(body.find("name=\"gencodeid\"\r\n\r\n0\r\n"), std::string::npos) << body.substr(0, 400);
  EXPECT_NE(body.find("name=\"files\"; filename=\"HyPhyNexus.nex\""), std::string::npos);
  EXPECT_NE(body.find("#NEXUS"), std::string::npos);
  EXPECT_NE(body.find("T00"), std::string::npos);
  // No local path travels, and the private file is gone.
  EXPECT_EQ(body.find(GetTempDirectory()), std::string::npos);
  EXPECT_EQ(body.find(getenv("HOME")), std::string::npos);
  EXPECT_FALSE(fs::exists(GetTempDirectory() + "HyPhyNexus.nex"));
  // The uploaded file, for the HyPhy check kept beside the fixtures (tests/data/external/hyphy_slac.sh).
  if (const char* keep = getenv("KEST_KEEP_SLAC_UPLOAD")) {
    // Cuts the file out of the multipart body: from its first word to the line end and two dashes
    // that begin the next boundary. That line end belongs to the boundary and not to the file, so
    // it is left out; binary mode keeps the other bytes as they were sent.
    const size_t start = body.find("#NEXUS");
    const size_t end = body.find("\r\n--", start);
    std::ofstream(keep, std::ios::binary) << body.substr(start, end - start);
  }
}

// The grid row of the options dialog that carries the caption, or -1.
int GridRowOf(TAnalysisPrefDlg* dlg, const QString& caption) {
  // Column 0 holds the captions and column 1 the values. Captions are trimmed before the
  // comparison, so padding around them does not matter, but the caption asked for must come
  // without any.
  QAbstractItemModel* m = dlg->Grid()->model();
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toString().trimmed() == caption) return r;
  return -1;
}

// A click on the row's value, then the item taken from the opened list with the keys, as a user does.
void ChooseInGrid(TAnalysisPrefDlg* dlg, const QString& caption, const QString& item) {
  const int row = GridRowOf(dlg, caption);
  ASSERT_GE(row, 0) << caption.toStdString();
  const QModelIndex index = dlg->Grid()->model()->index(row, 1);
  // The row must be scrolled into view first, because visualRect gives a usable place only for a
  // visible cell. The rectangle is in viewport coordinates, so the click goes to the viewport and
  // not to the grid.
  dlg->Grid()->scrollTo(index);
  QTest::mouseClick(dlg->Grid()->viewport(), Qt::LeftButton, {}, dlg->Grid()->visualRect(index).center());
  QApplication::processEvents();
  // The list box is looked up after the click and a turn of events, as the click on the value is
  // what brings up the row's editor.
  auto* combo = dlg->Grid()->findChild<QComboBox*>("FPickListComboBx");
  ASSERT_NE(combo, nullptr);
  const int target = combo->findText(item);
  ASSERT_GE(target, 0) << item.toStdString();
  QTest::mouseClick(combo, Qt::LeftButton);
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  // One key press per step between the current entry and the target. From entry 1 to entry 3 this
  // loop presses Down twice and the next does nothing; from 3 to 1 this one does nothing and the
  // next presses Up twice. Return then takes the highlighted entry.
  for (int i = combo->currentIndex(); i < target; ++i) QTest::keyClick(list, Qt::Key_Down);
  for (int i = combo->currentIndex(); i > target; --i) QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
}

// The service numbers its genetic codes its own way: the mitochondrial example goes under its vertebrate
// mitochondrial code, which the options show; another code chosen there goes instead and becomes the data's.
TEST_F(WebJobs, SlacSendsTheCodeTheOptionsShowAndApply) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  TEnvSetting dm("KEST_DATAMONKEY_URL", server.Url + "dmcode");
  TBrowserRecorder browser;
  ASSERT_TRUE(DoOpenDataFile(GetPrivateFile("Private/Examples/mtCDNA.kst", true), false));
  ASSERT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
  // The order of the rows matters. A choice becomes the code of the data, so each later row
  // expects the dialog to open with the code the row before it chose: the third shows yeast
  // because the second applied it.
  const struct {
    const char* Choice;  // none: the dialog's own
    const char* Shown;
    const char* Id;
    const char* CodeAfter;
  } cases[] = {
      {nullptr, "Vertebrate mitochondrial DNA code", "1", "Vertebrate Mitochondrial"},
      {"Yeast mitochondrial DNA code", "Vertebrate mitochondrial DNA code", "3", "Yeast Mitochondrial"},
      {"Echinoderm mitochondrial DNA code", "Yeast mitochondrial DNA code", "6", "Echinoderm Mitochondrial"},
  };
  // The recorder is shared by all passes and its list only grows, so a new window is recognised by
  // the count rising above the one noted after the previous pass.
  size_t opened = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    RecordingUI().Clear();
    // The reply is served anew after each reset, and the request log is then expected to hold this
    // pass's upload alone, which the size check below relies on.
    server.Reset();
    server.Serve("dmcode/slac", R"({"upload_redirect_path":"job_code"})");
    QString shown;
    RunSlacFromTheSideButton([&](TAnalysisPrefDlg* dlg) {
      const int row = GridRowOf(dlg, QStringLiteral("Genetic Code Table"));
      ASSERT_GE(row, 0);
      // Read before any choice is made, so it is the code the dialog offered by itself.
      shown = dlg->Grid()->model()->index(row, 1).data().toString();
      if (!c.Choice) SaveScreenshot(dlg, "slac_options_data_code");
      if (c.Choice) ChooseInGrid(dlg, QStringLiteral("Genetic Code Table"), QString::fromUtf8(c.Choice));
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return browser.Urls.size() > opened || !Shown().empty(); }, 20000));
    opened = browser.Urls.size();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(shown.toStdString(), c.Shown);
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    const std::string body = THttpsStandIn::Body(log[0]);
    EXPECT_NE(body.find(std::string("name=\"gencodeid\"\r\n\r\n") + c.Id + "\r\n"), std::string::npos)
        << body.substr(0, 400);
    EXPECT_EQ(ActiveData().CodeTableName(), c.CodeAfter);
  }
}

// Data under a code the service lacks run under the code the options show only once the user agrees.
TEST_F(WebJobs, SlacAsksBeforeDataGoUnderACodeTheServiceLacks) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  TEnvSetting dm("KEST_DATAMONKEY_URL", server.Url + "dmlack");
  server.Reset();
  server.Serve("dmlack/slac", R"({"upload_redirect_path":"job_lack"})");
  TBrowserRecorder browser;
  ASSERT_TRUE(DoOpenDataFile(GetPrivateFile("Private/Examples/mtCDNA.kst", true), false));
  // The code is set on the data directly and not through the dialog, so the dialog meets data
  // whose code it has no entry for.
  const int trematode = FindCodeTable("Trematode Mitochondrial");
  ASSERT_GE(trematode, 0);
  ActiveData().ChangeGeneticCode(CodeTableNameAt(trematode), CodeTableAt(trematode));
  RecordingUI().Clear();
  bool stayedOpen = false;
  RunSlacFromTheSideButton([&](TAnalysisPrefDlg* dlg) {
    ChooseInGrid(dlg, QStringLiteral("Genetic Code Table"), QStringLiteral("Universal code"));
    // The first OK meets a No and must leave the dialog open. The Yes queued at the end is for the
    // second OK, which RunSlacFromTheSideButton clicks itself once this function returns.
    RecordingUI().QueueAnswer(mrNo);
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    stayedOpen = dlg->isVisible();
    RecordingUI().QueueAnswer(mrYes);
  });
  ASSERT_TRUE(ProcessEventsUntil([&] { return !browser.Urls.empty() || !Shown().empty(); }, 20000));
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_TRUE(stayedOpen);
  // Counts the questions that name both the code of the data and the one chosen. Two are expected,
  // one for each click on OK: the refused one and the agreed one.
  int asked = 0;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "dialog" && s.Text.find("\"Trematode Mitochondrial\"") != std::string::npos &&
        s.Text.find("\"Universal code\"") != std::string::npos)
      ++asked;
  EXPECT_EQ(asked, 2);
  const auto log = server.Requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(THttpsStandIn::Body(log[0]).find("name=\"gencodeid\"\r\n\r\n0\r\n"), std::string::npos);
  // Agreeing also changes the data: the dialog's "Universal code" is the program's "Standard"
  // table.
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");
}

TEST_F(WebJobs, SlacFailuresShowTheirMessageAndOpenNothing) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  // Each failure has a path prefix of its own, so all three replies can be set up once and a case
  // picks its reply through the base address: an error status, JSON that breaks off, and a full
  // address where a job name belongs.
  server.Serve("dm500/slac", "oops");
  server.Status("dm500/slac", 500);
  server.Serve("dmbad/slac", "{\"upload_redirect_path\": ");
  server.Serve("dmabs/slac", R"({"upload_redirect_path":"https://elsewhere.example/steal"})");
  TBrowserRecorder browser;
  OpenData("external/wizard_codons.fas", true);
  // The kept jobs of the program (an earlier run's stay): none is added.
  const QStringList jobsBefore = JobIds();
  const struct {
    const char* Base;
    const char* Message;
  } cases[] = {
      {"dm500", "Oh no! An error has occurred: HTTP status 500"},
      {"dmbad", "Oh no! An error has occurred: the Datamonkey service did not name a job in its reply"},
      {"dmabs",
       "Oh no! An error has occurred: the Datamonkey service named a job address that is not accepted: "
       "https://elsewhere.example/steal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    RecordingUI().Clear();
    TEnvSetting dm("KEST_DATAMONKEY_URL", server.Url + c.Base);
    RunSlacFromTheSideButton();
    // Only a message ends this wait. A window opened by mistake is caught after the loop, where
    // the recorder must still be empty for all three cases.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Shown().empty(); }, 20000));
    EXPECT_EQ(Shown(), std::vector<std::string>{c.Message});
  }
  EXPECT_TRUE(browser.Urls.empty());
  EXPECT_EQ(JobIds(), jobsBefore);
  EXPECT_FALSE(fs::exists(GetTempDirectory() + "HyPhyNexus.nex"));
}

TEST_F(WebJobs, SlacRefusesTooFewSequencesAndDataWithoutSites) {
  // Nothing is expected to answer at this address. Both refusals must come from checks made before
  // any connection, or the message would be a different one.
  TEnvSetting dm("KEST_DATAMONKEY_URL", "https://127.0.0.1:1");
  const struct {
    const char* Fixture;
    TDataSubsetOptions Options;
    const char* Message;
  } cases[] = {
      {"external/wizard_codons2.fas", 0,
       "At least three sequences are needed for calculating codon-by-codon selection."},
      {"external/wizard_gappy.fas", dsoCompleteDeletion,
       "All Sites were removed, try partial deletion rather than complete."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    RecordingUI().Clear();
    ActiveData().CloseActiveData();
    OpenData(c.Fixture, true);
    auto info = std::make_unique<TAnalysisInfo>();
    info->MySubsetOpt = c.Options;
    // The job takes over the info object. The message is checked right after the call, with no
    // turn of events between, so the refusal has to happen inside the call itself.
    SubmitCodonSelectionJob(std::move(info));
    EXPECT_EQ(Shown(), std::vector<std::string>{c.Message});
    EXPECT_FALSE(fs::exists(GetTempDirectory() + "HyPhyNexus.nex"));
  }
}

// Every file under the folder that holds the text.
std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& e :
       fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
    if (e.is_regular_file() && ReadFileBytes(e.path()).find(text) != std::string::npos)
      found.push_back(e.path().string());
  return found;
}

// Sends this process's standard error (and that of the children it starts meanwhile) to a file.
class TStderrToFile {
 public:
  // Flushes first, so text already buffered still goes to the old target. Descriptor 2 itself is
  // replaced, not just the C++ stream, which is why output from started children lands in the file
  // too. The extra descriptor can be closed, as 2 now refers to the same open file.
  explicit TStderrToFile(const fs::path& file) : FFile(file) {
    std::fflush(stderr);
    FSaved = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~TStderrToFile() { Restore(); }
  // May be called more than once: FSaved set to -1 marks the redirection as undone, so the
  // destructor's later call only reads the file again. The flushes come before the switch back, so
  // that pending text still reaches the file.
  std::string Restore() {
    if (FSaved >= 0) {
      std::cerr.flush();
      std::fflush(stderr);
      dup2(FSaved, 2);
      close(FSaved);
      FSaved = -1;
    }
    std::ifstream in(FFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  fs::path FFile;
  int FSaved = -1;
};

TEST_F(WebJobs, GatewayJobLogsInPollsAndDownloadsItsFilesWithoutKeepingSecrets) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  TStderrToFile errors(MakeTempDir("stderr") / "stderr.txt");
  THttpsStandIn& server = THttpsStandIn::Shared();
  const std::string password = "pw-Secret-9!";
  const std::string key = "testapp00042-0123456789ABCDEF0123456789ABCDEF";
  server.Serve(".auth", "ann:" + password + "\n" + key);
  const std::string base = server.Url + "cipresrest/v1";
  const std::string job = base + "/job/ann/NGBW-JOB-1";
  const std::string status =
      "<jobstatus>\n  <jobHandle>NGBW-JOB-1</jobHandle>\n  <terminalStage>%s</terminalStage>\n"
      "  <resultsUri>\n    <url>" +
      job + "/output</url>\n  </resultsUri>\n</jobstatus>\n";
  auto stage = [&](const char* s) {
    // Works on a copy, so the template keeps its placeholder for the next call.
    std::string t = status;
    t.replace(t.find("%s"), 2, s);
    return t;
  };
  // The first reply answers the submission, the numbered ones the successive status requests for
  // the job. Two say the job is still running and the third that it is finished, so the results
  // may be fetched only after the third.
  server.Serve("cipresrest/v1/job/ann/index", stage("false"));
  server.Serve("cipresrest/v1/job/ann/NGBW-JOB-1/index.1", stage("false"));
  server.Serve("cipresrest/v1/job/ann/NGBW-JOB-1/index.2", stage("false"));
  server.Serve("cipresrest/v1/job/ann/NGBW-JOB-1/index.3", stage("true"));
  server.Serve("cipresrest/v1/job/ann/NGBW-JOB-1/output/index",
               "<results><jobfiles>"
               "<jobfile><downloadUri><url>" +
                   job +
                   "/output/1</url></downloadUri><filename>output.iqtree</filename></jobfile>"
                   "<jobfile><downloadUri><url>" +
                   job +
                   "/output/2</url></downloadUri><filename>output.treefile</filename></jobfile>"
                   "<jobfile><downloadUri><url>" +
                   job +
                   "/output/3</url></downloadUri><filename>../x</filename></jobfile>"
                   "</jobfiles></results>");
  for (int i = 1; i <= 3; ++i)
    server.Serve("cipresrest/v1/job/ann/NGBW-JOB-1/output/" + std::to_string(i),
                 "file " + std::to_string(i) + "\nIQ-TREE report line\n");
  TEnvSetting url("KEST_CIPRES_URL", base);
  // With 200 ms between polls the two waits take about 0.4 seconds, well inside the 20 seconds
  // allowed below.
  TEnvSetting poll("KEST_CIPRES_POLL_MS", "200");
  TEnvSetting appkey("KEST_CIPRES_APPKEY", key);
  OpenData("external/wizard12.fas", false);

  auto runOnServer = [&](const std::string& pass, const char* shot) {
    // The password and the screenshot name are copied into the handlers, which run later from
    // inside the modal windows; the rest is captured by reference and outlives the run.
    WhenModal<TAnalysisWizardForm>([&, pass, shot](TAnalysisWizardForm* w) {
      QTest::mouseClick(w->SkipTreeBtn(), Qt::LeftButton);
      WhenModal<TAnalysisPrefDlg>(
          [](TAnalysisPrefDlg* dlg) { QTest::mouseClick(dlg->OkButton(), Qt::LeftButton); });
      QTest::mouseClick(w->AnalysisOptionsBtn(), Qt::LeftButton);
      if (!w->ServerBtn()->isEnabled()) {
        ADD_FAILURE() << ::testing::PrintToString(Shown());
        return w->reject();
      }
      QTest::mouseClick(w->ServerBtn(), Qt::LeftButton);
      EXPECT_EQ(w->StatusBar1()->currentMessage(), QStringLiteral("Ready to launch on the CIPRES server"));
      // Set up before the launch click, because that click is what brings up the login window.
      WhenModal<TLoginForm>([pass, shot](TLoginForm* login) {
        // The form offers the name of the last login, an earlier run's included.
        login->Username()->clear();
        QTest::keyClicks(login->Username(), QStringLiteral("ann"));
        QTest::keyClicks(login->Password(), QString::fromStdString(pass));
        EXPECT_EQ(login->Password()->echoMode(), QLineEdit::Password);
        if (shot) SaveScreenshot(login, shot);
        QTest::mouseClick(login->LoginButton(), Qt::LeftButton);
      });
      QTest::mouseClick(w->LaunchBtn(), Qt::LeftButton);
    });
    RecordingUI().QueueAnswer(mrYes);
    auto* side = Form->IQTreeBtn();
    ClickMenuItem(side, QStringLiteral("Tree Inference"));
  };

  // Downloads never overwrite: an earlier run's files would push these to other names.
  const fs::path out = fs::path(GetDocumentsFolder()) / "CIPRES_output";
  fs::remove_all(out);
  runOnServer(password, "cipres_login");
  // Waits for the report to open in the editor, the last step of a good run. A message does not
  // end this wait, so a failed run uses up the 20 seconds and then prints what was shown.
  ASSERT_TRUE(ProcessEventsUntil([&] { return EditorForm() && EditorForm()->PageCount() > 0; }, 20000))
      << ::testing::PrintToString(Shown());
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(out / "output.iqtree"));
  EXPECT_TRUE(fs::exists(out / "output.treefile"));
  // The third result is named "../x" by the service. Only its last part may be used, so the file
  // has to lie in the output folder and not one level above it.
  EXPECT_TRUE(fs::exists(out / "x"));
  EXPECT_FALSE(fs::exists(out.parent_path() / "x"));
  EXPECT_GE(EditorForm()->IndexOfFile((out / "output.iqtree").string()), 0);
  const auto log = server.Requests();
  int polls = 0;
  for (const auto& r : log) {
    // Covers the submission, the polls and the downloads alike, as each request has to carry the
    // login and the key itself. The log is taken before the refused login below, which would fail
    // this check.
    EXPECT_TRUE(r["auth_ok"].get<bool>()) << r["path"];
    EXPECT_TRUE(r["key_ok"].get<bool>()) << r["path"];
    if (r["path"] == "/cipresrest/v1/job/ann/NGBW-JOB-1") ++polls;
  }
  EXPECT_EQ(polls, 3);  // the check after submitting and two polls
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0]["method"], "POST");
  const std::string body = THttpsStandIn::Body(log[0]);
  EXPECT_NE(body.find("name=\"tool\"\r\n\r\nIQTREE_XSEDE"), std::string::npos);
  EXPECT_NE(body.find("name=\"vparam.specify_runtype_\"\r\n\r\n1"), std::string::npos);
  EXPECT_NE(body.find("name=\"input.infile_\""), std::string::npos);
  EXPECT_NE(body.find("#NEXUS"), std::string::npos);

  // A refused login shows the client's text; afterwards no secret is in any file under HOME.
  RecordingUI().Clear();
  // The same data and key with another password, so the password alone causes the 401.
  runOnServer("wrong", nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !Shown().empty(); }, 20000));
  EXPECT_EQ(Shown(), std::vector<std::string>{"Oh no! An error has occurred: HTTP status 401"});
  // Writes that the failure queued (settings, freed windows) happen before the files are read.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The start's own unpacking writes under HOME too (through files it renames): it ends first.
  Form->WaitForBackgroundChecks();
  EXPECT_EQ(FilesHolding(getenv("HOME"), password), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(getenv("HOME"), key), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(GetTempDirectory(), password), std::vector<std::string>{});
  // Ends the redirection before the text is read, so the file is complete, and the failures of the
  // checks below appear on the real standard error.
  const std::string said = errors.Restore();
  EXPECT_EQ(said.find(password), std::string::npos) << "standard error";
  EXPECT_EQ(said.find(key), std::string::npos) << "standard error";
}

TEST_F(WebJobs, GatewayRefusesToStartWithoutAnApplicationKey) {
  // Only the address is set. The test counts on KEST_CIPRES_APPKEY being absent, which holds after
  // the gateway test because TEnvSetting removes the variable at its end.
  TEnvSetting url("KEST_CIPRES_URL", "https://127.0.0.1:1/cipresrest/v1");
  TCipresJobInfo job;
  job.UserName = "ann";
  const fs::path data = MakeTempDir("cipres") / "in.nex";
  WriteFileBytes(data, "#NEXUS\n");
  try {
    job.SubmitJob(data.string());
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("No CIPRES application key is set"), std::string::npos);
  }
  // A result needs both an address and a file name. The second address here has no name after it,
  // so one entry comes out of two addresses.
  EXPECT_EQ(CipresResultFiles("<r><url>a</url><filename>f</filename><url>b</url></r>").size(), 1u);
  // A tag that is not found gives an empty string and no exception, even when the text is no XML
  // at all.
  EXPECT_EQ(CipresXmlValue("not xml", "jobHandle"), "");
}

}  // namespace
}  // namespace kest
