#pragma once
// A main window as the program starts, with the sequence explorer (and, when asked, the genes and domains
// dialog) registered, and File > Open driven through its dialog: the explorer tests meet the windows as a
// user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QSize>
#include <memory>
#include <string>

#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/EditorForm.h"
#include "explorers/ui/GeneDomainDlg.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest::test {

inline std::string ExplorerFixture(const char* name) {
  return DataPath(std::string("explorers/") + name).string();
}

// Questions and please-wait windows are recorded too.
class TExplorerUI : public TScriptedQtUI {
 public:
  void PleaseWaitBegin(const std::string& msg) override { RecordingUI().PleaseWaitBegin(msg); }
  void PleaseWaitEnd() override { RecordingUI().PleaseWaitEnd(); }
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
};

class ExplorerTestHost : public ::testing::Test {
 protected:
  explicit ExplorerTestHost(bool withGenesDomains = false) : FWithGenesDomains(withGenesDomains) {}
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    if (FWithGenesDomains) RegisterGeneDomainDlg();
    RegisterSeqDataExplorer();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    if (FTextEditor) UnregisterTextEditor();
    RegisterDataWindowFactory(adoSeqDataExplorer, nullptr);
    if (FWithGenesDomains) RegisterDataWindowFactory(adoGeneDomainDlg, nullptr);
    Form.reset();
  }
  // File > Open with the file chosen in the dialog; the explorer comes up active with its grid focused
  // (shortcuts reach the active window only), resized when a size is given.
  TV_SeqDataExplorer* OpenThroughMenu(const std::string& file, QSize size = {}) {
    WhenModal<QFileDialog>([file](QFileDialog* d) {
      d->selectFile(QString::fromStdString(file));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    Form->AnalyzeBtnClick();
    Form->Action("OpenFileAction")->trigger();
    ProcessEventsUntil([] { return SeqDataExplorer() != nullptr && SeqDataExplorer()->isVisible(); }, 10000);
    TV_SeqDataExplorer* e = SeqDataExplorer();
    if (e) {
      if (size.isValid()) e->resize(size);
      e->activateWindow();
      QApplication::setActiveWindow(e);
      e->Grid()->setFocus();
      QCoreApplication::processEvents();
    }
    return e;
  }
  // Two coding genes of one domain each covering all sites, kept with the standard code.
  TV_SeqDataExplorer* OpenTwoGenes(QSize size = {}) {
    RecordingUI().QueueAnswer(mrYes);
    return OpenThroughMenu(ExplorerFixture("two_genes.kst"), size);
  }

  // The same in developer mode, which the window reads when it is made; with the text editor for the
  // developer commands' lists.
  TV_SeqDataExplorer* OpenTwoGenesAsDeveloper(QSize size = {}) {
    if (!FTextEditor) RegisterTextEditor(Form.get());
    FTextEditor = true;
    const bool was = IsDeveloper();
    SetIsDeveloper(true);
    TV_SeqDataExplorer* e = OpenTwoGenes(size);
    SetIsDeveloper(was);
    return e;
  }

  TExplorerUI UI;
  std::unique_ptr<TKestForm> Form;

 private:
  bool FWithGenesDomains;
  bool FTextEditor = false;
};

}  // namespace kest::test
