#pragma once
// The program's browser window: web pages in tabs, result, caption and citation pages with their text and
// export commands, the help pages, and the sequence database pages whose sequences go to the alignment
// editor.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/ui/web/KestRenderProcess.h"

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QToolBar;
class QWebEngineDownloadRequest;
class QWebEnginePage;

namespace kest {

class TBrowserFrame;
class TBrowserImportController;
class TBrowserTab;
class TKestBrowserPanel;
class TMatrixExport;
class TSequence;
class TStringList;

class TKestBrowserFrm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKestBrowserFrm(QWidget* owner = nullptr);
  ~TKestBrowserFrm() override;

  int Mode() const { return FMode; }
  void SetupWebMode();
  void SetupNewWebWindowMode();
  void SetupCaptionMode();
  void SetupResultsMode();
  void SetupHelpMode();
  void SetCitationMode() { FMode = 5; }
  void SetDefaultSize();

  void LoadHtml(const std::string& html);
  void OpenUrl(const std::string& url, const std::string& tabCaption = "");
  void OpenInNewTab(const std::string& url);
  void LoadUrlAfterPlaceholder(const std::string& url);
  void SetScaledSize(int width, int height);
  void SetAnalysisSummary(std::unique_ptr<TStringList> summary);
  void SetResultsExporter(std::unique_ptr<TMatrixExport> exporter);
  // A File-menu command, above Exit, that saves the text as it is to a file the user chooses.
  QAction* AddTextExport(const std::string& command, const std::string& filter, const std::string& proposed,
                         std::string text);
  void ShowImage(const std::string& fileName);
  void ShowJSMessageDialog(const std::string& text);

  void SetNcbiAddresses();
  void OpenNcbiQueryPage(bool nucleotide);
  void OpenBlastSearch(const std::string& query, bool nucleotide);
  void OpenNcbiRecords(const std::string& ids, bool nucleotide);
  void AddToAlignmentExecute();
  void ShowFeatureChoicePage();
  void FeatureChoiceDone(const TProcessMessage& reply);
  void ShowSequenceNamingPage(const TSequence& sequence);
  void SequenceNamingDone(const TProcessMessage& reply);

  // The router of the page replies.
  void crmProcessMessageReceived(const TProcessMessage& message);
  // Sends a request to the current page; false without a page.
  bool SendRequest(const std::string& name);
  // The caption's lines as the print reply draws them.
  static void PrintCaptionLines(const std::vector<std::string>& lines, QPagedPaintDevice& device);

  void actSaveToTextFileExecute();
  void actCopyToClipboardExecute();
  void actExportExcelExecute();
  void actExportCsvExecute();
  void actCloseTabExecute();
  void actTabLeftExecute();
  void actTabRightExecute();
  void actNewTabExecute();
  void actNewWindowExecute();
  void ActionAnalysisSummaryExecute();
  void BrowserInfoActionExecute();
  void actDisplayHelpContentsExecute();
  // The page's own print on the printer the user chose.
  void actPrintExecute();
  void actFindTextExecute();
  void FindDialog1Find();
  void actLoadHTMLExecute();
  QDialog* FindDialog() const { return FFindDialog; }
  void CloseAllTabs();

  TKestBrowserPanel* Panel() const { return FPanel; }
  QWebEnginePage* CurrentPage() const;
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const std::string& name) const;
  QAction* FindAction(const std::string& name) const;
  QLineEdit* edAddress() const { return FAddress; }
  QLabel* StatusPanel(int i) const { return FStatus[i]; }
  QToolBar* ToolBar1() const { return FToolBar; }
  TMatrixExport* ResultsExporter() const { return FExporter.get(); }
  TBrowserImportController* ImportController() const { return FImport.get(); }
  const std::string& KeptHtml() const { return FHtml; }
  const std::vector<std::string>& PageFiles() const { return FPageFiles; }

  std::string ExportBaseName = "Web Browser";
  // The caption of a results window; without one it reads "Results".
  std::string ResultTitle;
  std::function<void(QObject* sender)> OnWindowClosed;
  bool SkipLoadingCaption = false;
  std::string BlastBaseAddress, BlastnSearchPage, BlastpSearchPage, RecordsEndpoint, DatabankHome;
  // Asks for a file to save to (caption, filter, proposed name); empty when cancelled.
  std::function<std::string(const std::string&, const std::string&, const std::string&)> SaveFileChooser;
  // The device the caption's print reply draws on; the system's printer unless set.
  std::function<std::unique_ptr<QPagedPaintDevice>()> CaptionPrinter;
  // The printer a page prints on; the print dialog's unless set (null: cancelled).
  std::function<std::unique_ptr<QPrinter>()> PagePrinter;
  // Opens an address in the system's browser; a clicked link on the program's own pages goes here, when it
  // is a web or mail address.
  std::function<bool(const std::string&)> ExternalOpener;
  // Result, caption and citation pages: shown from memory on their own profile.
  bool ShowsProgramPages() const;
  // The HTML file the developer's Load HTML opens; the open dialog's unless set.
  std::function<std::string()> OpenFileChooser;

  static void SetHomeAddress(const std::string& address);
  static std::string HomeAddress();

 signals:
  // A reply of the page was handled by the router.
  void RequestHandled(const QString& name);
  // A page print ended.
  void PagePrinted(bool ok);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildActions();
  void RouteReply(const TProcessMessage& message);
  QAction* AddAction(QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                     std::function<void()> run);
  void Show(std::initializer_list<const char*> names, bool shown);
  void WireFrame(TBrowserTab& tab, TBrowserFrame& frame);
  void TitleChange(TBrowserTab* tab, const std::string& title);
  void AddressChange(TBrowserFrame* frame, const std::string& address);
  void StatusChange(TBrowserFrame* frame, const std::string& text);
  void LoadingStateChange(TBrowserFrame* frame);
  void TabsTabChanged();
  void ContextMenuCommand(int command, const std::string& link);
  void OpenOutside(const std::string& url);
  void DownloadRequested(QWebEngineDownloadRequest* download);
  void SaveTextToFile(const std::string& text);
  void PrintCaption(const std::string& text);
  void ImportPageText(const std::string& text);
  bool IsCurrentFrame(TBrowserFrame* frame) const;
  void ExportResults(bool csv);
  std::string AskSaveFile(const std::string& caption, const std::string& filter, const std::string& proposed);

  int FMode = 0;
  std::string FHtml;
  std::string FWaitingUrl;
  std::string FLinkAddress;
  std::unique_ptr<TStringList> FAnalysisSummary;
  std::unique_ptr<TMatrixExport> FExporter;
  std::unique_ptr<TBrowserImportController> FImport;
  int FTextExports = 0;
  bool FClosing = false;
  bool FShownOnce = false;
  std::vector<std::string> FPageFiles;
  std::unique_ptr<QPrinter> FPagePrinter;
  QDialog* FFindDialog = nullptr;
  QLineEdit* FFindText = nullptr;
  QCheckBox* FFindMatchCase = nullptr;
  QRadioButton* FFindUp = nullptr;
  QString FLastSearch;

  TKestBrowserPanel* FPanel = nullptr;
  QLineEdit* FAddress = nullptr;
  QToolBar* FToolBar = nullptr;
  QLabel* FStatus[2] = {nullptr, nullptr};
  QScrollArea* FImagePanel = nullptr;
  QLabel* FImage = nullptr;
  QSplitter* FSplitter = nullptr;
  std::map<std::string, QAction*> FActions;
  std::map<std::string, QMenu*> FMenus;
};

// Mode 0 reuses the shared web window (a new tab at the home page); other modes make a new window.
TKestBrowserFrm* CreateBrowserWindow(int mode, QWidget* owner, bool dontShow);
TKestBrowserFrm* CreateBrowserWindowOfMainForm(int mode, bool dontShow);
// The help window, made once; the path may end in a "#t=" topic.
void ShowHelpFile(const std::string& path);
TKestBrowserFrm* SharedWebWindow();
TKestBrowserFrm* HelpWindow();
// Makes the browser window the program's page, help and database window, and the editor the import target.
void InstallBrowserWindows();

}  // namespace kest
