#pragma once
// The caption of a results matrix and the window that shows it. The caption comes from the matrix's
// caption engine; the window copies, saves and prints it and opens its help page.
#include <QMainWindow>
#include <memory>
#include <string>

class QAction;
class QPrinter;
class QTextBrowser;

namespace kest {

class TD_DisplayMatrix;

// Empty when the matrix has no caption engine. windowCaption: the caption of the window asking.
std::string GenerateMatrixCaption(TD_DisplayMatrix& matrix, const std::string& windowCaption);

// A caption in a window of its own: Copy (Ctrl+C), Save (Ctrl+S), Print (Ctrl+P) and Help (F1) on its tool
// bar; links are not followed and scripts do not run.
class TCaptionWindow : public QMainWindow {
 public:
  explicit TCaptionWindow(QWidget* parent);
  ~TCaptionWindow() override;
  void SetHtml(const std::string& html);
  QTextBrowser* Viewer() const { return FViewer; }
  QAction* CopyAction;
  QAction* SaveAction;
  QAction* PrintAction;
  QAction* HelpAction;
  // The printer the Print command offers in its dialog (tests point it at a PDF file).
  QPrinter& Printer() { return *FPrinter; }

  // The caption with its formatting and as plain text.
  void CopyToClipboard() const;
  // HTML, or plain text for a ".txt" name.
  void SaveToFile(const std::string& fileName) const;
  void PrintTo(QPrinter& printer) const;

 private:
  void SaveActionExecute();
  void PrintActionExecute();
  QTextBrowser* FViewer;
  std::unique_ptr<QPrinter> FPrinter;
};

// A new 800 x 400 caption window that frees itself when closed.
TCaptionWindow* ShowCaptionWindow(const std::string& html, QWidget* parent);
// Until the text editor is linked in, lines open in a read-only window titled with their caption; files
// open with the desktop's application for them.
void InstallResultWindowStandIns();
// The page of the chat assistant: the setting "KestAssistant/Address", empty unless someone sets it.
std::string KestAssistantAddress();
// Opens that page in the system browser; false (nothing opened) when it is unset or not a web address.
bool OpenKestAssistant();
// Where old releases can be downloaded: the setting "OldVersions/DownloadAddress", empty by default.
std::string OldVersionDownloadAddress();

}  // namespace kest
