#include "core/ui/UIServicesQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "core/AppFlags.h"
#include "core/RuntimeProgress.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/PleaseWaitDlg.h"
#include "core/ui/QtText.h"
#include "core/ui/RuntimeProgressDlg.h"

namespace kest {

namespace {

QMessageBox::StandardButton ToQt(TMsgDlgBtn b) {
  switch (b) {
    case mbYes:
      return QMessageBox::Yes;
    case mbNo:
      return QMessageBox::No;
    case mbOK:
      return QMessageBox::Ok;
    case mbCancel:
      return QMessageBox::Cancel;
    case mbAbort:
      return QMessageBox::Abort;
    case mbRetry:
      return QMessageBox::Retry;
    case mbIgnore:
      return QMessageBox::Ignore;
    case mbAll:
      return QMessageBox::YesToAll;
    case mbNoToAll:
      return QMessageBox::NoToAll;
    case mbYesToAll:
      return QMessageBox::YesToAll;
    case mbHelp:
      return QMessageBox::Help;
    case mbClose:
      return QMessageBox::Close;
  }
  return QMessageBox::NoButton;
}

// The windows that were active, latest last.
class TActiveWindows : public QObject {
 public:
  TActiveWindows() { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType())
      Note(static_cast<QWidget*>(watched)->window());
    return false;
  }
  void Note(QWidget* w) {
    FWindows.removeAll(w);
    FWindows.removeAll(nullptr);
    FWindows.append(w);
  }
  QWidget* LatestShown() const {
    for (auto it = FWindows.crbegin(); it != FWindows.crend(); ++it)
      if (*it && (*it)->isVisible()) return *it;
    return nullptr;
  }

 private:
  QList<QPointer<QWidget>> FWindows;
};

QWidget* ActiveParent() {
  static TActiveWindows* windows = qApp ? new TActiveWindows() : nullptr;
  if (!windows) return QApplication::activeWindow();
  if (QWidget* w = QApplication::activeWindow()) {
    windows->Note(w);
    return w;
  }
  // Just after a box closes the window system has not yet made its asker active again.
  return windows->LatestShown();
}

// The buttons' captions, each with a letter that Alt chooses: Cancel takes its C first, the others the
// first free letter that starts a word, else any free letter. A caption with a marked letter keeps it.
std::vector<QString> WithMnemonics(const std::vector<TQuestionButton>& buttons) {
  std::vector<QString> captions;
  QString used;
  for (const auto& b : buttons) {
    captions.push_back(Q(b.Caption));
    const int marked = captions.back().indexOf('&');
    if (marked >= 0 && marked + 1 < captions.back().size()) used += captions.back()[marked + 1].toLower();
  }
  auto mark = [&](QString& caption) {
    if (caption.contains('&')) return;
    for (const bool wordStart : {true, false})
      for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
        if (wordStart && i > 0 && caption[i - 1].isLetterOrNumber()) continue;
        used += c.toLower();
        caption.insert(i, '&');
        return;
      }
  };
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].ModalResult == mrCancel) mark(captions[i]);
  for (QString& caption : captions) mark(caption);
  return captions;
}
}  // namespace

TQtUIServices::TQtUIServices() = default;
TQtUIServices::~TQtUIServices() = default;

void TQtUIServices::ShowMessage(const std::string& msg) {
  QMessageBox::information(ActiveParent(), QApplication::applicationDisplayName(), Q(msg));
}
void TQtUIServices::ShowErrorMessage(const std::string& msg) {
  QMessageBox::critical(ActiveParent(), QStringLiteral("Error"), Q(msg));
}
void TQtUIServices::ShowWarning(const std::string& msg) {
  QMessageBox::warning(ActiveParent(), QStringLiteral("Warning"), Q(msg));
}

int TQtUIServices::MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                              const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int) {
  QMessageBox box(ActiveParent());
  box.setWindowTitle(Q(caption));
  box.setText(Q(msg));
  switch (type) {
    case mtWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case mtError:
      box.setIcon(QMessageBox::Critical);
      break;
    case mtInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case mtConfirmation:
      box.setIcon(QMessageBox::Question);
      break;
    case mtCustom:
      break;
  }
  QMessageBox::StandardButtons set;
  for (TMsgDlgBtn b : buttons) set |= ToQt(b);
  box.setStandardButtons(set);
  box.setDefaultButton(ToQt(defaultButton));
  const int clicked = box.exec();
  for (TMsgDlgBtn b : buttons)
    if (clicked == ToQt(b)) return ModalResultOfButton(b);
  return mrCancel;
}

int TQtUIServices::QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                               const std::vector<TQuestionButton>& buttons, int defaultResult, int) {
  QMessageBox box(ActiveParent());
  box.setWindowTitle(Q(caption));
  box.setText(Q(msg));
  box.setIcon(type == mtWarning        ? QMessageBox::Warning
              : type == mtError        ? QMessageBox::Critical
              : type == mtInformation  ? QMessageBox::Information
              : type == mtConfirmation ? QMessageBox::Question
                                       : QMessageBox::NoIcon);
  std::vector<std::pair<QAbstractButton*, int>> made;
  const std::vector<QString> captions = WithMnemonics(buttons);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const TQuestionButton& b = buttons[i];
    const auto role = b.ModalResult == mrCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* button = box.addButton(captions[i], role);
    if (b.ModalResult == defaultResult) box.setDefaultButton(button);
    made.emplace_back(button, b.ModalResult);
  }
  box.exec();
  for (const auto& [button, result] : made)
    if (box.clickedButton() == button) return result;
  return mrCancel;
}

int TQtUIServices::CustomMessageDlg(TCustomMsgRequest& r) {
  // The main window's instance; before it exists (or after), one made for this question.
  std::unique_ptr<TKestCustomMsgDlg> own;
  TKestCustomMsgDlg* dlg = KestCustomMsgDlg();
  // Asked from another window, the question is that window's: one owned by the main window would lift the
  // main window over the asker.
  QWidget* asker = ActiveParent();
  if (dlg && asker && asker != dlg && asker != dlg->parentWidget()) dlg = nullptr;
  if (!dlg) {
    own = std::make_unique<TKestCustomMsgDlg>(asker);
    dlg = own.get();
  }
  dlg->SetYesNoMode(r.OptionSwitch);
  dlg->SetCloseQuestionMode(r.CloseQuestion);
  dlg->SetWithCancel(r.OptionSwitch && r.WithCancel);
  return dlg->ShowDialog(r.Caption, r.CheckBoxCaption, r.Checked, r.HelpContext, r.Message);
}

bool TQtUIServices::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  const QString v =
      QInputDialog::getText(ActiveParent(), Q(caption), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  if (ok) value = v.toStdString();
  return ok;
}

bool TQtUIServices::AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName) {
  QFileDialog dlg(ActiveParent(), Q(question.Caption));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  // AskSaveFile asks about an existing file through these services, where tests can answer it.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const auto& [description, mask] : question.Filters) filters << Q(description + " (" + mask + ")");
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.first());
  }
  const QFileInfo proposed(Q(question.FileName));
  if (!question.FileName.empty()) {
    if (proposed.absoluteDir().exists()) dlg.setDirectory(proposed.absolutePath());
    dlg.selectFile(proposed.fileName());
  }
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  fileName = dlg.selectedFiles().first().toStdString();
  return !fileName.empty();
}

bool DesktopOpenFile(const std::string& fileName, std::string& error) {
  const QString file = Q(fileName);
  const QFileInfo info(file);
  if (!info.exists()) {
    error = fileName + " does not exist";
    return false;
  }
  // The desktop's opener starts without waiting, so a missing application would go unnoticed: ask the
  // desktop first which application it would use.
  const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (!query.isEmpty()) {
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit &&
        QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().isEmpty()) {
      error = "no application is installed that opens " + mime.toStdString() + " files";
      return false;
    }
  }
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) return true;
  error = "the desktop has no program to open " + fileName;
  return false;
}

void TQtUIServices::PleaseWaitBegin(const std::string& msg) {
  if (!IsGuiThread()) {
    RunOnGuiThread([this, msg] { PleaseWaitBegin(msg); }, false);
    return;
  }
  if (FPleaseWaitDepth++ == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FPleaseWait = std::make_unique<TPleaseWaitDlg>();
    FPleaseWait->SetCaption("Please Wait...");
    FPleaseWait->SetShowCancel(false);
    FPleaseWait->SetPosition(poMainFormCenter);
  }
  FPleaseWait->SetAction(msg);
  if (!IsPrototyperMode() && !FPleaseWait->isVisible()) FPleaseWait->Show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtUIServices::PleaseWaitEnd() {
  if (!IsGuiThread()) {
    RunOnGuiThread([this] { PleaseWaitEnd(); }, false);
    return;
  }
  if (FPleaseWaitDepth == 0 || --FPleaseWaitDepth > 0) return;
  if (FPleaseWait) FPleaseWait->Close();
  FPleaseWait.reset();
  QApplication::restoreOverrideCursor();
}

void TQtUIServices::RunOnGuiThread(std::function<void()> call, bool wait) {
  if (IsGuiThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(
      qApp,
      [counter = FCallsRun, call = std::move(call)] {
        ++*counter;
        call();
      },
      wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

int TQtUIServices::ProcessQueuedCalls() {
  if (!IsGuiThread()) return 0;
  const int before = FCallsRun->load();
  QCoreApplication::sendPostedEvents();
  // No clicks or keys meanwhile: a GUI thread waiting for a worker must not start other work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return FCallsRun->load() - before;
}

std::unique_ptr<IRuntimeProgressView> TQtUIServices::CreateRuntimeProgressView(TRuntimeProgress& owner) {
  std::unique_ptr<IRuntimeProgressView> view;
  RunOnGuiThread([&] { view = std::make_unique<TRuntimeProgressDlg>(owner); }, true);
  return view;
}

std::unique_ptr<IPleaseWaitView> TQtUIServices::CreatePleaseWaitView() {
  std::unique_ptr<IPleaseWaitView> view;
  // Without a parent: the object that asked for the window is its one owner.
  RunOnGuiThread([&] { view = std::make_unique<TPleaseWaitDlg>(); }, true);
  return view;
}

std::vector<std::string> TQtUIServices::InstalledFontFamilies() const {
  std::vector<std::string> families;
  for (const QString& f : QFontDatabase::families()) families.push_back(f.toStdString());
  return families;
}

bool TQtUIServices::IsGuiThread() const {
  return qApp && QThread::currentThread() == qApp->thread();
}

}  // namespace kest
