#pragma once
// The one shared window that shows an HTML options page: the caller's statements set the page's controls,
// OK asks the page whether its form is valid and then for its values, which go back to the caller by index.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/web/KestRenderProcess.h"

class QAction;
class QStatusBar;
class QToolBar;
class QWebEngineView;
class QWidget;

namespace kest {

class TPleaseWaitDlg;
class TLocalOnlyPage;

class THtmlOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  using TOptionsCallback =
      std::function<void(QWebEngineView* browser, const TProcessMessage& message, bool& handled)>;
  using TNotifyCallback = std::function<void(QObject* sender)>;

  explicit THtmlOptionsDialog(QWidget* parent = nullptr);
  // Deletes the page copies.
  ~THtmlOptionsDialog() override;

  // Shows the window and loads a copy of the page (relative to the private folder) with the script in place
  // of its placeholder line. Raises EKestError when the page is missing; other failures are shown.
  void LoadHtmlPage(const std::string& pagePath, const std::string& script, const std::string& caption,
                    int clientWidth, int clientHeight, int helpContext);
  void AddOptionsHandlers(TNotifyCallback onCancel, TNotifyCallback onOptions);
  void ClearHandlers();
  void DeleteTempFiles();
  void CenterToolbar();
  void ShowBrowserMessage(const std::string& text);
  void HandleValidationReply(const TProcessMessage& message);

  void HelpButtonImgClick();
  void OkButtonImgClick();
  void CancelButtonImgClick();
  void ExecuteJavascriptExecute();
  void ShowDevToolsActionExecute();
  void Timer1Timer();
  void Chromium1ProcessMessageReceived(const TProcessMessage& message);

  // Sends a request to the page's render side; false when it could not be sent.
  bool SendProcessMessage(const std::string& name);

  std::string DomProcedureName;
  TOptionsCallback OnOptionsReceived;
  TNotifyCallback OnCancelled;
  std::vector<TNotifyCallback> OptionsHandlers;
  std::vector<TNotifyCallback> CancelHandlers;
  std::vector<std::string> TempFiles;
  bool FormValidated = false;
  bool LayoutPending = true;
  bool WaitOnActivate = false;
  std::unique_ptr<TPleaseWaitDlg> WaitWindow;

  int HelpContext() const { return FHelpContext; }
  QWebEngineView* Chromium1() const { return FView; }
  QToolBar* ToolBar1() const { return FToolBar; }
  QWidget* ButtonsPanel() const { return FButtonsPanel; }
  QStatusBar* OptionsDlgStatusBar() const { return FStatusBar; }
  QAction* HelpAction() const { return FHelpAction; }
  QAction* CancelAction() const { return FCancelAction; }
  QAction* OkAction() const { return FOkAction; }

 signals:
  // A reply of the page was handled (the validation answer or the values).
  void ProcessMessageHandled(const QString& name);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void reject() override;

 private:
  void FormActivate();
  // The browser is made when the first page is shown, so the window costs nothing until then.
  QWebEngineView* EnsureBrowser();

  int FHelpContext = 6013;
  bool FDestroying = false;
  QWidget* FBrowserHost = nullptr;
  QWebEngineView* FView = nullptr;
  TLocalOnlyPage* FPage = nullptr;
  QWidget* FButtonsPanel = nullptr;
  QToolBar* FToolBar = nullptr;
  QStatusBar* FStatusBar = nullptr;
  QAction* FHelpAction = nullptr;
  QAction* FCancelAction = nullptr;
  QAction* FOkAction = nullptr;
  QAction* FDevToolsAction = nullptr;
  QWidget* FDevTools = nullptr;
};

// The shared window, once the shared windows were made (nullptr before and after).
THtmlOptionsDialog* HtmlOptionsDialog();
// Registers the window among the shared windows of start-up; it is freed before the browser runtime.
void RegisterHtmlOptionsDialog();
// Lets code without the browser open pages in the shared window (RegisterHtmlOptionsDialog does it too).
void InstallOptionsPageOpener();
// Makes the shared window now (what the start-up factory runs); frees it at the runtime's shutdown.
THtmlOptionsDialog* CreateHtmlOptionsDialog();
void ReleaseHtmlOptionsDialog();

}  // namespace kest
