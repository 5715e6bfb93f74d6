#pragma once
// The About window: version, build and credits; a double-click on its second picture is the developers'
// door to their settings, guarded by an access code whose digest is a setting (none: the door stays shut).
#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QPushButton;

namespace kest {

// Where the digest of the access code is kept: section and key of "Private/Ini/Settings.ini".
constexpr const char* kDeveloperSection = "Developer";
constexpr const char* kAccessDigestKey = "AccessDigest";

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // openDeveloperSettings: the main window's developer-settings command.
  TAboutBox(QWidget* owner, std::function<void()> openDeveloperSettings);

  void CloseActionExecute();
  void Image2DblClick();
  bool CheckDeveloperAccess();
  bool Authorised = false;

  QLabel* Image1;
  QLabel* Image2;
  QLabel* VersionLabel;
  QLabel* CreditLabel;
  QLabel* AuthorLabel;
  QLabel* DebugLabel;
  QPushButton* Button1;
  QAction* CloseAction;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> FOpenDeveloperSettings;
};

// Shows the About window modally, owned by the owner, and frees it when it closes.
void ShowAboutBox(QWidget* owner, std::function<void()> openDeveloperSettings);
// The window while it is shown; nullptr otherwise.
TAboutBox* AboutBox();

}  // namespace kest
