#pragma once
// The gateway login asked before a server run: the user name is remembered, the password lives in memory
// for the one job and is never written anywhere.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace kest {

// The gateway's registration page (a setting).
std::string CipresRegistrationUrl();

class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginForm(QWidget* parent = nullptr);
  ~TLoginForm() override;

  std::string UserName() const;
  // The password, cleared from the edit.
  std::string TakePassword();
  void LoginExecute();
  void RegisterExecute();
  void ShowPasswordExecute();

  QLineEdit* Username() const { return FUsername; }
  QLineEdit* Password() const { return FPassword; }
  QPushButton* LoginButton() const { return FLogin; }
  QPushButton* RegisterButton() const { return FRegister; }
  QPushButton* ShowPasswordButton() const { return FShowPassword; }

 private:
  QLineEdit* FUsername = nullptr;
  QLineEdit* FPassword = nullptr;
  QPushButton* FLogin = nullptr;
  QPushButton* FRegister = nullptr;
  QPushButton* FShowPassword = nullptr;
};

}  // namespace kest
