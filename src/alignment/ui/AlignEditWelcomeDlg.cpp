/*
 * Builds a modal choice of three radio buttons with a Cancel and an Ok action, and remembers the
 * checked one in a property store. The constructor ends by restoring the stored choice, and both
 * actions close through done(), which stores it again. The result says only how the dialog closed,
 * so a caller reads the choice from the buttons. A single instance is created by the registered
 * factory and reached through WelcomeForm().
 */
#include "alignment/ui/AlignEditWelcomeDlg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/IniPropStorage.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// RestoreChoice and SaveChoice share these keys; changing one makes the earlier stored value
// unread, so its default applies.
const char kNewKey[] = "NewAlignmentBtn.Checked";
const char kSessionKey[] = "OpenSessionBtn.Checked";
const char kFileKey[] = "OpenFileBtn.Checked";

// Not destroyed with the program's statics: a widget must go before the application object, so it goes
// when the application quits (a run without an event loop leaves it to the process's end).
QPointer<TWelcomeForm>& SharedForm() {
  // QPointer turns null by itself when the form is deleted, so later calls see null and not a
  // dangling pointer.
  static QPointer<TWelcomeForm> form;
  return form;
}

}  // namespace

TWelcomeForm::TWelcomeForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("WelcomeForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Alignment Editor"));
  auto* layout = new QVBoxLayout(this);
  FLabel1 = new QLabel(QStringLiteral("Select an Option"), this);
  FLabel1->setObjectName(QStringLiteral("Label1"));
  QFont bold = FLabel1->font();
  bold.setBold(true);
  FLabel1->setFont(bold);
  layout->addWidget(FLabel1);
  // The buttons share the dialog as parent, which makes Qt treat them as one exclusive group:
  // checking one clears the others.
  auto radio = [&](const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
  };
  FNew = radio("NewAlignmentBtn", "Create a &New Alignment");
  FSession = radio("OpenSessionBtn", "Open a Saved Alignment &Session");
  FFile = radio("OpenFileBtn", "Retrieve Sequences From a &File");
  // Stays in force when RestoreChoice finds all three stored values false and checks nothing.
  FNew->setChecked(true);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  FToolBar = new QToolBar(panel);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FCancel = FToolBar->addAction(QStringLiteral("&Cancel"));
  FCancel->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(FCancel, kDlgImageCancel);
  FOk = FToolBar->addAction(QStringLiteral("&Ok"));
  FOk->setObjectName(QStringLiteral("OkAction"));
  SetDlgImageIndex(FOk, kDlgImageOk);
  KeepToolbarCentred(FToolBar, 10);
  layout->addWidget(panel);
  connect(FCancel, &QAction::triggered, this, &TWelcomeForm::CancelBtnImgClick);
  connect(FOk, &QAction::triggered, this, &TWelcomeForm::OkBtnImgClick);
  RestoreChoice();
}

TWelcomeForm::~TWelcomeForm() = default;

void TWelcomeForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Pictures come first because they change the size hint that the width and centring below depend
  // on.
  ApplyDlgButtonPictures(FToolBar);
  FToolBar->adjustSize();
  setMinimumWidth(FToolBar->sizeHint().width() + 20);
  CentreToolbar(FToolBar);
}

void TWelcomeForm::CancelBtnImgClick() {
  done(2);
}

void TWelcomeForm::OkBtnImgClick() {
  done(1);
}

void TWelcomeForm::done(int result) {
  // Runs on cancelling too, so a choice changed before Escape (result 0, passed on as 2) is still
  // kept.
  SaveChoice();
  // The form's results are the modal results: OK 1, Cancel 2 (Escape and the title bar's close too).
  QDialog::done(result == 1 ? 1 : 2);
}

void TWelcomeForm::RestoreChoice() {
  const TIniPropStorage store("TWelcomeForm");
  // The first true value wins, in the order session, file, new; with nothing stored the defaults
  // select a new alignment.
  if (store.ReadBool(kSessionKey, false))
    FSession->setChecked(true);
  else if (store.ReadBool(kFileKey, false))
    FFile->setChecked(true);
  else if (store.ReadBool(kNewKey, true))
    FNew->setChecked(true);
}

void TWelcomeForm::SaveChoice() {
  TIniPropStorage store("TWelcomeForm");
  store.BeginUpdate();
  store.WriteBool(kNewKey, FNew->isChecked());
  store.WriteBool(kSessionKey, FSession->isChecked());
  store.WriteBool(kFileKey, FFile->isChecked());
  store.EndUpdate();
}

TWelcomeForm* WelcomeForm() {
  return SharedForm().data();
}

void RegisterWelcomeForm() {
  RegisterSharedWindowFactory("TWelcomeForm", [] {
    // A repeated call keeps the existing form and adds no second quit handler.
    if (SharedForm()) return;
    SharedForm() = new TWelcomeForm();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete SharedForm().data(); });
  });
}

}  // namespace kest
