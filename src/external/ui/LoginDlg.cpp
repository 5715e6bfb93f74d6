/*
 * Collects a user name and password in a dialog and lets the caller fetch them afterwards. The
 * constructor prefills the name from the stored settings, LoginExecute refuses missing input and
 * stores the name again before accepting, and TakePassword hands the password over once.
 * Registration only opens a web page and leaves the dialog open.
 */
#include "external/ui/LoginDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/IniPropStorage.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "external/WizardHost.h"

namespace kest {

std::string CipresRegistrationUrl() {
  return SettingOr("KEST_CIPRES_REGISTER_URL", "https://www.phylo.org/restusers/register.action");
}

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Login"));
  setWindowTitle(QStringLiteral("Login"));
  auto* grid = new QGridLayout(this);
  auto* user = new QLabel(QStringLiteral("USERNAME"), this);
  auto* pass = new QLabel(QStringLiteral("PASSWORD"), this);
  FUsername = new QLineEdit(this);
  FUsername->setObjectName(QStringLiteral("Username"));
  FPassword = new QLineEdit(this);
  FPassword->setObjectName(QStringLiteral("Password"));
  FPassword->setEchoMode(QLineEdit::Password);
  FShowPassword = new QPushButton(QStringLiteral("SHOW PASSWORD"), this);
  FShowPassword->setObjectName(QStringLiteral("ShowPassword"));
  FShowPassword->setFlat(true);
  FLogin = new QPushButton(QStringLiteral("LOGIN"), this);
  FLogin->setObjectName(QStringLiteral("LoginBtn"));
  FLogin->setDefault(true);
  FRegister = new QPushButton(QStringLiteral("REGISTER"), this);
  FRegister->setObjectName(QStringLiteral("RegisterBtn"));
  grid->addWidget(user, 0, 0);
  grid->addWidget(FUsername, 1, 0, 1, 2);
  grid->addWidget(pass, 2, 0);
  grid->addWidget(FPassword, 3, 0, 1, 2);
  grid->addWidget(FShowPassword, 4, 1, Qt::AlignRight);
  grid->addWidget(FLogin, 5, 0);
  grid->addWidget(FRegister, 5, 1);
  FUsername->setText(
      QString::fromStdString(TIniPropStorage("TLoginForm").ReadString("Username.Text", std::string())));
  connect(FLogin, &QPushButton::clicked, this, &TLoginForm::LoginExecute);
  connect(FRegister, &QPushButton::clicked, this, &TLoginForm::RegisterExecute);
  connect(FShowPassword, &QPushButton::clicked, this, &TLoginForm::ShowPasswordExecute);
  resize(320, 220);
}

// Empties the password edit while it still exists; the child widgets are deleted later, by the
// base class destructor.
TLoginForm::~TLoginForm() {
  FPassword->clear();
}

std::string TLoginForm::UserName() const {
  return FUsername->text().trimmed().toStdString();
}

// Copies the text before clearing the edit, so a second call returns an empty string.
std::string TLoginForm::TakePassword() {
  std::string password = FPassword->text().toStdString();
  FPassword->clear();
  return password;
}

void TLoginForm::LoginExecute() {
  // UserName is trimmed, so a name of blanks counts as missing, while a password of blanks passes
  // because its text is tested as typed.
  if (UserName().empty() || FPassword->text().isEmpty()) {
    UI().ShowMessage("Please enter the user name and the password of your CIPRES account.");
    return;
  }
  // Only the name is kept between runs.
  TIniPropStorage("TLoginForm").WriteString("Username.Text", UserName());
  accept();
}

void TLoginForm::RegisterExecute() {
  // OpenWebPage may be unset, and the button then does nothing.
  if (WizardHost().OpenWebPage) WizardHost().OpenWebPage(CipresRegistrationUrl(), "CIPRES Registration");
}

void TLoginForm::ShowPasswordExecute() {
  FPassword->setEchoMode(QLineEdit::Normal);
}

}  // namespace kest
