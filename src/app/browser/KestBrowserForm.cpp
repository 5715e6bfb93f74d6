/*
 * Shows web pages, results, captions and help in one window class, whose mode decides which
 * commands are offered. Page events come in through the callbacks set by WireFrame; commands that
 * need the page's content send a named request with SendRequest, and the reply returns through
 * crmProcessMessageReceived to RouteReply. Sequence import spans several replies, page text, an
 * optional feature choice and the naming, with FImport holding its state between them. The shared
 * web window and the help window are reached through guarded pointers, and InstallBrowserWindows
 * registers the openers for the rest of the program.
 */
#include "app/browser/KestBrowserForm.h"

#include <QtWebEngineCore/qtwebenginecoreversion.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>
#include <filesystem>

#include "alignment/BrowserImportController.h"
#include "alignment/SequenceImportTarget.h"
#include "alignment/ui/AlignEditImportTarget.h"
#include "app/HelpBrowserForm.h"
#include "app/ImageForm.h"
#include "core/AtomicFile.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/OptionsPageScript.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/SafeText.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "core/ui/WholeImageFile.h"
#include "data/D_Sequences.h"
#include "results/MatrixExport.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/WindowsMenu.h"
#include "shell/ui/web/BrowserPanel.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "shell/ui/web/WebEngineRuntime.h"

namespace kest {

namespace {

// Ends with a slash because the page names are appended to it directly.
constexpr const char* kDialogsFolder = "Private/OptionsDialogs/kest_web_dialogs/";
constexpr int kImportHelpContext = 2014;

// These pointers turn null when their window is deleted. closeEvent clears them earlier still,
// because deleteLater leaves a closed window alive until the event loop runs again.
QPointer<TKestBrowserFrm> gSharedWeb;
QPointer<TKestBrowserFrm> gHelp;
std::string gHomeOverride;

std::vector<std::string> TrimmedLines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  std::vector<std::string> out;
  for (const std::string& line : list) out.push_back(Trim(line));
  return out;
}

// Modes 1 and 2 drop every empty line; the others keep one of each run.
std::string CleanedText(const std::string& text, int mode) {
  // The text "a\n\n\nb\n\n" becomes "a\nb\n" in modes 1 and 2 and "a\n\nb\n" in the others. Empty
  // lines at the start and at the end go in either case, and each remaining line ends with a line
  // break.
  std::vector<std::string> out;
  for (const std::string& line : TrimmedLines(text)) {
    if (line.empty() && (mode == 1 || mode == 2 || (!out.empty() && out.back().empty()) || out.empty()))
      continue;
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  std::string joined;
  for (const std::string& l : out) joined += l + "\n";
  return joined;
}

// Fills a label with spaces up to the column where its value starts: "Locale" at width 25 gets 19
// spaces. A label that is already as wide is returned uncut.
std::string Pad(const std::string& label, std::size_t width) {
  return label.size() >= width ? label : label + std::string(width - label.size(), ' ');
}

}  // namespace

void TKestBrowserFrm::SetHomeAddress(const std::string& address) {
  // Takes precedence over the KEST_BROWSER_HOME setting and the product's own site. A panel copies
  // the home address when its window is built, so an open window's panel keeps the earlier one,
  // while OpenInNewTab asks again at each call.
  gHomeOverride = address;
}

std::string TKestBrowserFrm::HomeAddress() {
  return gHomeOverride.empty() ? SettingOr("KEST_BROWSER_HOME", ProductWebsiteUrl()) : gHomeOverride;
}

TKestBrowserFrm::TKestBrowserFrm(QWidget* owner) : QMainWindow(owner, Qt::Window) {
  setObjectName(QStringLiteral("KestBrowserFrm"));
  // closeEvent decides what closing means: a caption window is only hidden, and the others delete
  // themselves there.
  setAttribute(Qt::WA_DeleteOnClose, false);
  FToolBar = addToolBar(QStringLiteral("ToolBar1"));
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->setMovable(false);
  FAddress = new QLineEdit(FToolBar);
  FAddress->setObjectName(QStringLiteral("edAddress"));
  FAddress->setMinimumWidth(300);
  // fromUserInput completes what the user typed, for example a host name without a scheme. Nothing
  // happens while the current tab has no page view.
  connect(FAddress, &QLineEdit::returnPressed, this, [this] {
    TBrowserTab* tab = FPanel->CurrentTab();
    if (tab && tab->HasBrowser())
      tab->Browser()->load(QUrl::fromUserInput(Q(Trim(FAddress->text().toStdString()))));
  });
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  FSplitter = new QSplitter(Qt::Vertical, central);
  FImagePanel = new QScrollArea(FSplitter);
  FImagePanel->setObjectName(QStringLiteral("ImagePanel"));
  FImage = new QLabel(FImagePanel);
  FImage->setObjectName(QStringLiteral("Image1"));
  FImagePanel->setWidget(FImage);
  FImagePanel->hide();
  FPanel = new TKestBrowserPanel(FSplitter);
  FPanel->setObjectName(QStringLiteral("BrowserPanel1"));
  FSplitter->addWidget(FImagePanel);
  FSplitter->addWidget(FPanel);
  layout->addWidget(FSplitter);
  setCentralWidget(central);
  FStatus[0] = new QLabel(QStringLiteral("Ready..."), this);
  FStatus[0]->setObjectName(QStringLiteral("StatusPanel0"));
  FStatus[1] = new QLabel(this);
  FStatus[1]->setObjectName(QStringLiteral("StatusPanel1"));
  statusBar()->addWidget(FStatus[0], 1);
  statusBar()->addPermanentWidget(FStatus[1]);
  // The panel's callbacks are set before a tab exists: a frame gets its own handlers through
  // OnFrameCreated when it is made, so a tab added earlier would stay without them.
  FPanel->HomeAddress = HomeAddress();
  FPanel->OnFrameCreated = [this](TBrowserTab& tab, TBrowserFrame& frame) { WireFrame(tab, frame); };
  FPanel->OnTabChanged = [this] { TabsTabChanged(); };
  FPanel->OnTabClosed = [this](int count) {
    if (count == 1) hide();
  };
  BuildActions();
  // A failure to set the pictures is swallowed: the actions exist by now and work without icons.
  try {
    ImageForm().ApplyImagesToForm(this);
  } catch (const std::exception&) {
  }
  // The profile is shared by the browser windows, so this signal also arrives for downloads of
  // other windows; DownloadRequested sorts them out.
  connect(WebEngineRuntime().Profile(), &QWebEngineProfile::downloadRequested, this,
          &TKestBrowserFrm::DownloadRequested);
  SetNcbiAddresses();
  SetDefaultSize();
}

TKestBrowserFrm::~TKestBrowserFrm() {
  // Set first, so that a page reply arriving during the destruction is dropped by the check in
  // SendRequest.
  FClosing = true;
  for (const std::string& f : FPageFiles) {
    // The list holds two kinds of entry. Those that begin with the program's page scheme are pages
    // held by the browser runtime, the others are temporary files. When the runtime is gone the
    // cast gives null and there is nothing to drop.
    if (f.rfind(kProgramPageScheme, 0) == 0) {
      if (auto* runtime = dynamic_cast<TWebEngineRuntime*>(BrowserRuntime())) runtime->DropPage(f);
      continue;
    }
    // The error code form does not throw for a file that cannot be removed, which matters inside a
    // destructor.
    std::error_code ec;
    std::filesystem::remove(f, ec);
  }
}

// True for the modes whose pages the program makes itself. It decides how LoadHtml delivers a
// page, whether links of another kind are sent outside the window, and what WireFrame tells a new
// frame.
bool TKestBrowserFrm::ShowsProgramPages() const {
  return FMode == bmCaption || FMode == bmResults || FMode == bmCitation;
}

QAction* TKestBrowserFrm::AddAction(QMenu* menu, const char* name, const char* caption,
                                    const QKeySequence& key, std::function<void()> run) {
  auto* a = new QAction(QString::fromUtf8(caption), this);
  a->setObjectName(QString::fromUtf8(name));
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  if (menu) menu->addAction(a);
  // The action is added to the window itself as well as to the menu. That keeps its shortcut
  // working when it has no menu at all, as with the tab switching commands, or when its menu is
  // hidden.
  addAction(a);
  // Errors are caught here because an exception must not travel through Qt's signal delivery. One
  // that IsQuietStop recognises ends the command without a message.
  connect(a, &QAction::triggered, this, [run = std::move(run)] {
    try {
      if (run) run();
    } catch (const std::exception& e) {
      if (!IsQuietStop(e)) UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
    }
  });
  // The setup methods reach actions through this map by name. A name used twice would replace the
  // earlier entry, so AddTextExport numbers its names.
  FActions[name] = a;
  return a;
}

QAction* TKestBrowserFrm::FindAction(const std::string& name) const {
  const auto it = FActions.find(name);
  return it == FActions.end() ? nullptr : it->second;
}

QAction* TKestBrowserFrm::Action(const std::string& name) const {
  return ExpectAction(FindAction(name), *this, QString::fromStdString(name));
}

void TKestBrowserFrm::BuildActions() {
  QMenuBar* bar = menuBar();
  // Menus are kept by name, since the setup methods hide and show whole menus and changeEvent
  // refills one of them.
  auto menu = [this, bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromUtf8(name));
    FMenus[name] = m;
    return m;
  };
  // Looked up at each trigger and not once, because the current tab changes while the actions
  // stay. The result is null without a tab or without a page view, and the callers below test for
  // that.
  auto browser = [this]() -> QWebEngineView* {
    TBrowserTab* t = FPanel->CurrentTab();
    return t && t->HasBrowser() ? t->Browser() : nullptr;
  };
  auto pageAction = [browser](QWebEnginePage::WebAction a) {
    return [browser, a] {
      if (QWebEngineView* v = browser()) v->page()->triggerAction(a);
    };
  };
  QMenu* file = menu("FileMenu", "&File");
  AddAction(file, "actNewTab", "New &Tab", QKeySequence(Qt::CTRL | Qt::Key_T),
            [this] { actNewTabExecute(); });
  AddAction(file, "actNewWindow", "Open New &Window", QKeySequence(Qt::CTRL | Qt::Key_N),
            [this] { actNewWindowExecute(); });
  AddAction(file, "actCloseTab", "&Close Current Tab", QKeySequence(Qt::CTRL | Qt::Key_W),
            [this] { actCloseTabExecute(); });
  file->addSeparator();
  AddAction(file, "actPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { actPrintExecute(); });
  AddAction(file, "AddToAlignment", "&Add To Alignment", {}, [this] { AddToAlignmentExecute(); });
  AddAction(file, "actExportExcel", "Export to &Excel", {}, [this] { actExportExcelExecute(); });
  AddAction(file, "actExportCsv", "Export to CS&V", {}, [this] { actExportCsvExecute(); });
  AddAction(file, "SaveImageToFileAction", "Export &Image", {}, [this] {
    const std::string f = AskSaveFile("Export Image", "PNG Image (*.png)", "image.png");
    if (f.empty()) return;
    try {
      SaveImageWhole(FImage->pixmap().toImage(), f, "PNG");
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Application error: ") + e.what());
    }
  });
  AddAction(file, "actSaveToTextFile", "&Save to File", QKeySequence(Qt::CTRL | Qt::Key_S),
            [this] { actSaveToTextFileExecute(); });
  AddAction(file, "ActionAnalysisSummary", "Analysis S&ummary", {},
            [this] { ActionAnalysisSummaryExecute(); });
  file->addSeparator();
  AddAction(file, "actExit", "E&xit", {}, [this] { close(); });

  QMenu* edit = menu("EditMenu", "&Edit");
  // The editing shortcuts belong to the whole window, so they would otherwise reach the page even
  // while the user edits the address. With the focus in the address line the line's own operation
  // runs, else the page's.
  auto onAddressOr = [this, browser](auto lineOp, QWebEnginePage::WebAction a) {
    return [this, browser, lineOp, a] {
      if (FAddress->hasFocus())
        (FAddress->*lineOp)();
      else if (QWebEngineView* v = browser())
        v->page()->triggerAction(a);
    };
  };
  AddAction(edit, "actCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X),
            onAddressOr(&QLineEdit::cut, QWebEnginePage::Cut));
  AddAction(edit, "actCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
            onAddressOr(&QLineEdit::copy, QWebEnginePage::Copy));
  AddAction(edit, "actPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
            onAddressOr(&QLineEdit::paste, QWebEnginePage::Paste));
  AddAction(edit, "actSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A),
            onAddressOr(&QLineEdit::selectAll, QWebEnginePage::SelectAll));
  AddAction(edit, "actFindText", "&Find", QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { actFindTextExecute(); });
  AddAction(nullptr, "actCopyToClipboard", "Copy to Clipboard", {}, [this] { actCopyToClipboardExecute(); });

  QMenu* view = menu("ViewMenu", "&View");
  AddAction(view, "ToggleToolbar", "&ToolBar", {}, [this] {
    FToolBar->setVisible(!FToolBar->isVisible());
  })->setCheckable(true);
  AddAction(view, "StatusBar1Item", "&Status Bar", {}, [this] {
    statusBar()->setVisible(!statusBar()->isVisible());
  })->setCheckable(true);
  AddAction(view, "actZoomIn", "Zoom &In", QKeySequence(Qt::CTRL | Qt::Key_Up), [browser] {
    if (QWebEngineView* v = browser()) v->setZoomFactor(v->zoomFactor() + 0.1);
  });
  // The floor keeps the factor within what Qt WebEngine accepts: from 0.3 a step would give 0.2,
  // and 0.25 is set instead.
  AddAction(view, "actZoomOut", "Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Down), [browser] {
    if (QWebEngineView* v = browser()) v->setZoomFactor(std::max(0.25, v->zoomFactor() - 0.1));
  });
  AddAction(view, "actZoomReset", "Zoom &Default", QKeySequence(Qt::CTRL | Qt::Key_0), [browser] {
    if (QWebEngineView* v = browser()) v->setZoomFactor(1.0);
  });

  QMenu* nav = menu("NavigateMenu", "&Navigate");
  AddAction(nav, "actNext", "&Forward", QKeySequence(Qt::ALT | Qt::Key_Right),
            pageAction(QWebEnginePage::Forward));
  AddAction(nav, "actPrev", "&Back", QKeySequence(Qt::ALT | Qt::Key_Left), [this, browser] {
    QWebEngineView* v = browser();
    if (!v) return;
    // Disabled at once, so that a quick second press does not go back two pages;
    // LoadingStateChange sets it again from the page's history.
    Action("actPrev")->setEnabled(false);
    v->page()->history()->back();
  });
  AddAction(nav, "actStop", "&Stop", {}, pageAction(QWebEnginePage::Stop));
  AddAction(nav, "actReload", "&Reload", QKeySequence(Qt::Key_F5), pageAction(QWebEnginePage::Reload));
  // These two have no menu entry and are reached by their shortcuts.
  AddAction(nullptr, "actTabLeft", "Previous Tab", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
            [this] { actTabLeftExecute(); });
  AddAction(nullptr, "actTabRight", "Next Tab", QKeySequence(Qt::CTRL | Qt::Key_Tab),
            [this] { actTabRightExecute(); });
  // Left empty here; changeEvent fills it when the window becomes the active one.
  menu("WindowsMenu", "&Windows");
  QMenu* help = menu("HelpMenu", "&Help");
  AddAction(help, "actDisplayHelpContents", "&Contents", QKeySequence(Qt::Key_F1),
            [this] { actDisplayHelpContentsExecute(); });
  AddAction(help, "actKestWebsite", "Kest &Website", {}, [this] { OpenUrl(ProductWebsiteUrl()); });
  AddAction(help, "BrowserInfoAction", "&Browser Properties", {}, [this] { BrowserInfoActionExecute(); });
  // The developer's commands: kept in the window, hidden and disabled.
  QMenu* developer = menu("DeveloperMenu", "&Developer");
  AddAction(developer, "actExportJSON", "Export JSON", {}, [this] { OpenUrl(ProductWebsiteUrl()); });
  AddAction(developer, "actAddJSONToHTML", "Add JSON to HTML", {}, [this] { OpenUrl(ProductWebsiteUrl()); });
  AddAction(developer, "actLoadHTML", "Load HTML", {}, [this] { actLoadHTMLExecute(); });
  Action("actExportJSON")->setEnabled(false);
  Action("actAddJSONToHTML")->setEnabled(false);
  developer->menuAction()->setVisible(false);
  developer->menuAction()->setEnabled(false);

  // The address line must be added first: SetupCaptionMode finds its toolbar action as the first
  // one of the toolbar.
  FToolBar->addWidget(FAddress);
  for (const char* name : {"actPrev", "actNext", "actReload", "AddToAlignment", "actSaveToTextFile",
                           "actPrint", "actExportExcel", "actCopyToClipboard"})
    FToolBar->addAction(Action(name));
  // These commands appear when there is something for them to act on: SetAnalysisSummary shows the
  // first when it is given a summary, and ShowImage shows the image export.
  Action("ActionAnalysisSummary")->setVisible(false);
  Action("ActionAnalysisSummary")->setEnabled(false);
  Action("SaveImageToFileAction")->setVisible(false);
}

// Visibility and enabling change together, so the shortcut of a hidden command does nothing
// either. The names must be those given to AddAction.
void TKestBrowserFrm::Show(std::initializer_list<const char*> names, bool shown) {
  for (const char* n : names) {
    QAction* a = Action(n);
    a->setVisible(shown);
    a->setEnabled(shown);
  }
}

void TKestBrowserFrm::SetupWebMode() {
  FMode = bmWebWindow;
  FPanel->SetTabsVisible(true);
  FAddress->setVisible(true);
  Show({"actPrev", "actNext", "actReload", "actStop", "AddToAlignment"}, true);
  FMenus["NavigateMenu"]->menuAction()->setVisible(true);
  // The Show call above has just enabled both. A fresh window has no history yet, so they start
  // disabled and LoadingStateChange takes over from there.
  Action("actPrev")->setEnabled(false);
  Action("actNext")->setEnabled(false);
  Show({"actSaveToTextFile", "actCopyToClipboard", "actPrint", "actExportExcel", "actExportCsv"}, false);
  statusBar()->setVisible(true);
  Show({"actNewWindow", "actKestWebsite", "actFindText", "actCut", "actPaste", "actNewTab", "actCloseTab",
        "actTabLeft", "actTabRight"},
       true);
}

void TKestBrowserFrm::SetupNewWebWindowMode() {
  SetupWebMode();
  // Set after SetupWebMode, which leaves its own mode behind.
  FMode = bmFurtherWeb;
  Show({"AddToAlignment"}, false);
  Action("actDisplayHelpContents")->setEnabled(false);
}

void TKestBrowserFrm::SetupCaptionMode() {
  FMode = bmCaption;
  FPanel->SetTabsVisible(false);
  FAddress->setVisible(false);
  // A widget in a toolbar is shown and hidden through the action that addWidget made for it, here
  // the address line's, the first in the toolbar.
  FToolBar->actions().first()->setVisible(false);
  Show({"actPrev", "actNext", "actReload", "actStop", "AddToAlignment"}, false);
  FMenus["NavigateMenu"]->menuAction()->setVisible(false);
  Show({"actSaveToTextFile", "actCopyToClipboard", "actPrint"}, true);
  Show({"actExportExcel", "actExportCsv"}, false);
  SetDefaultSize();
  Show({"actNewWindow", "actKestWebsite", "actCut", "actPaste", "actNewTab", "actCloseTab", "actTabLeft",
        "actTabRight"},
       false);
  statusBar()->setVisible(false);
}

void TKestBrowserFrm::SetupResultsMode() {
  // The caption setup does most of the work, but it sets its own mode and hides the two table
  // exports. Both are put right afterwards, so this call has to come first.
  SetupCaptionMode();
  FMode = bmResults;
  Show({"actExportExcel", "actExportCsv"}, true);
}

void TKestBrowserFrm::SetupHelpMode() {
  FMode = bmHelp;
  FPanel->SetTabsVisible(false);
  FAddress->setVisible(true);
  Show({"actPrev", "actNext", "actReload", "actStop"}, true);
  FMenus["NavigateMenu"]->menuAction()->setVisible(true);
  Show({"actSaveToTextFile", "actCopyToClipboard", "actPrint", "actExportExcel", "actExportCsv"}, false);
  SetDefaultSize();
  // actFindText is in none of the lists here, so searching stays available in the help window.
  Show({"actNewWindow", "actKestWebsite", "actCut", "actPaste", "AddToAlignment", "actNewTab", "actCloseTab",
        "actTabLeft", "actTabRight"},
       false);
  statusBar()->setVisible(false);
  Action("ToggleToolbar")->setVisible(false);
  FMenus["HelpMenu"]->menuAction()->setVisible(false);
  setWindowTitle(Q(ProductNameWithVersion() + " Help"));
}

void TKestBrowserFrm::SetDefaultSize() {
  // Takes half the width and 70 percent of the height of the usable screen area: on 1920 by 1080
  // that is 960 by 756, placed at 480, 162. Without a screen, size and place stay as they are.
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    resize(static_cast<int>(std::lround(r.width() * 0.5)), static_cast<int>(std::lround(r.height() * 0.7)));
    // Centred, so that the window manager cannot place it partly below the screen.
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }
}

// Sizes are given for 96 dots per inch. At 144 the scale is 1.5, so 400 by 500 becomes 600 by 750;
// below 96 nothing is made smaller.
void TKestBrowserFrm::SetScaledSize(int width, int height) {
  const double dpi = logicalDpiX();
  const double scale = dpi > 96 ? dpi / 96 : 1.0;
  resize(static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale)));
  update();
}

// Null when no tab is open or the tab has no page view yet; callers have to test it.
QWebEnginePage* TKestBrowserFrm::CurrentPage() const {
  TBrowserTab* t = FPanel->CurrentTab();
  return t && t->HasBrowser() ? t->Browser()->page() : nullptr;
}

// Runs when the panel makes a frame. The frame pointer in the callbacks is good as long as they
// can be called, since the frame itself holds them.
void TKestBrowserFrm::WireFrame(TBrowserTab& tab, TBrowserFrame& frame) {
  TBrowserTab* t = &tab;
  TBrowserFrame* f = &frame;
  frame.OnTitleChanged = [this, t](const std::string& title) { TitleChange(t, title); };
  frame.OnAddressChanged = [this, f](const std::string& a) { AddressChange(f, a); };
  frame.OnStatusChanged = [this, f](const std::string& s) { StatusChange(f, s); };
  frame.OnLoadingStateChanged = [this, f] { LoadingStateChange(f); };
  frame.OnOpenInNewTab = [this](const std::string& url) { OpenInNewTab(url); };
  frame.OnContextMenuCommand = [this](int id, const std::string& link) { ContextMenuCommand(id, link); };
  // Copied once, when the frame is made. The window's mode must therefore be set before its first
  // tab opens, and CreateBrowserWindow keeps to that order.
  frame.ProgramPages = ShowsProgramPages();
  frame.OnExternalLink = [this](const std::string& url) { OpenOutside(url); };
}

void TKestBrowserFrm::OpenOutside(const std::string& url) {
  // The system opens any address with the program it names: a file link could run what it points at.
  const QString scheme = QUrl(Q(url)).scheme().toLower();
  // An address without a scheme is turned away here too, without a message.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
      scheme != QLatin1String("mailto"))
    return;
  if (ExternalOpener)
    ExternalOpener(url);
  else
    QDesktopServices::openUrl(QUrl(Q(url)));
}

// Tabs in the background go on reporting while they load. The address line, the status text and
// the navigation buttons belong to the tab in front, so the handlers below ask this first;
// TabsTabChanged catches up when another tab comes to the front.
bool TKestBrowserFrm::IsCurrentFrame(TBrowserFrame* frame) const {
  TBrowserTab* t = FPanel->CurrentTab();
  return t && t->Frame() == frame;
}

void TKestBrowserFrm::TitleChange(TBrowserTab* tab, const std::string& title) {
  // The tab may have moved since its frame was wired, so its place is looked up by pointer. A tab
  // that is not in the panel is ignored.
  int index = -1;
  for (int i = 0; i < FPanel->TabCount(); ++i)
    if (FPanel->GetTab(i) == tab) index = i;
  if (index < 0) return;
  // Caption and results pages keep a fixed tab text whatever title the page reports; in the other
  // modes the page's title is used.
  const char* tabCaption = FMode == bmCaption ? "Citation" : FMode == bmResults ? "Results" : nullptr;
  FPanel->Tabs()->setTabText(index, tabCaption ? QString::fromUtf8(tabCaption) : Q(title));
  // A page loading in a background tab updates its own tab text but not the window's title.
  if (index != FPanel->CurrentIndex()) return;
  switch (FMode) {
    case bmWebWindow:
      setWindowTitle(Q("Kest Web Browser: " + title));
      break;
    case bmCaption:
      setWindowTitle(Q("Kest Caption Builder: " + title));
      break;
    case bmResults:
      // The result's name, which its opener gave, tells two results windows apart.
      setWindowTitle(ResultTitle.empty() ? QStringLiteral("Results") : Q(ResultTitle));
      break;
    case bmHelp:
      setWindowTitle(QStringLiteral("Kest Help"));
      break;
    case bmFurtherWeb:
      setWindowTitle(QStringLiteral("Kest Web Browser"));
      break;
    case bmCitation:
      setWindowTitle(QStringLiteral("Kest Citation"));
      break;
  }
}

void TKestBrowserFrm::AddressChange(TBrowserFrame* frame, const std::string& address) {
  if (IsCurrentFrame(frame)) FAddress->setText(Q(address));
}

void TKestBrowserFrm::StatusChange(TBrowserFrame* frame, const std::string& text) {
  if (IsCurrentFrame(frame)) FStatus[0]->setText(Q(text));
}

void TKestBrowserFrm::LoadingStateChange(TBrowserFrame* frame) {
  if (!IsCurrentFrame(frame)) return;
  Action("actPrev")->setEnabled(frame->GetCanGoBack());
  Action("actNext")->setEnabled(frame->GetCanGoForward());
  Action("actReload")->setEnabled(!frame->GetIsLoading());
  Action("actStop")->setEnabled(frame->GetIsLoading());
}

void TKestBrowserFrm::TabsTabChanged() {
  TBrowserTab* t = FPanel->CurrentTab();
  if (!t || !t->Frame()) return;
  TBrowserFrame* f = t->Frame();
  // The handlers are called again with the values the new frame has kept, because its reports were
  // ignored while it was in the background.
  TitleChange(t, f->GetTitle());
  AddressChange(f, f->GetAddress());
  StatusChange(f, f->GetStatusText());
  LoadingStateChange(f);
}

void TKestBrowserFrm::OpenInNewTab(const std::string& url) {
  // An empty or blank address opens the home page; this is how New Tab and a new web window get
  // their first page.
  const std::string address = Trim(url).empty() ? HomeAddress() : url;
  FPanel->AddTab(address);
  FAddress->setText(Q(address));
  update();
}

// Uses the current tab when it has a page and opens a new one otherwise, so it also works on a
// window that was just made.
void TKestBrowserFrm::OpenUrl(const std::string& url, const std::string& tabCaption) {
  TBrowserTab* t = FPanel->CurrentTab();
  if (t && t->HasBrowser()) {
    const QUrl address(Q(url));
    QWebEnginePage* page = t->Browser()->page();
    // Another fragment of the page shown moves within it and does not read it again: stopping a page still
    // being read would leave it cut short for good (the help index's topic never shown).
    if (!page->url().matches(address, QUrl::RemoveFragment)) page->triggerAction(QWebEnginePage::Stop);
    t->Browser()->load(address);
  } else {
    OpenInNewTab(url);
  }
  // In the modes without a fixed tab text this lasts until the page reports its title, which
  // TitleChange then writes over it.
  if (!tabCaption.empty()) FPanel->Tabs()->setTabText(FPanel->CurrentIndex(), Q(tabCaption));
}

// Sends a named request to the page in front and returns false when there is none. The answer
// comes later and may find the window deleted or closing, which is why the callback holds a
// guarded pointer and checks FClosing.
bool TKestBrowserFrm::SendRequest(const std::string& name) {
  QWebEnginePage* page = CurrentPage();
  if (!page) return false;
  QPointer<TKestBrowserFrm> self(this);
  return RenderProcessMessageReceived(page, TProcessMessage{name, {}}, [self](const TProcessMessage& reply) {
    if (self && !self->FClosing) self->crmProcessMessageReceived(reply);
  });
}

// Loads an address only after the page now shown has answered. The address waits in FWaitingUrl
// until RouteReply gets the answer. There is room for one: a second call before the answer
// replaces the address, the first answer loads the newer one, and the second finds nothing
// waiting.
void TKestBrowserFrm::LoadUrlAfterPlaceholder(const std::string& url) {
  if (!CurrentPage()) {
    OpenInNewTab(url);
    return;
  }
  FWaitingUrl = url;
  SendRequest("visitdomproc-placeholderloaded");
}

void TKestBrowserFrm::LoadHtml(const std::string& html) {
  try {
    FHtml = html;
    std::string url;
    // Pages of the program's own modes are handed to the runtime, which returns the address they
    // can be loaded from. In the other modes the page goes through a temporary file.
    if (ShowsProgramPages()) {
      url = WebEngineRuntime().AddPage(html);
      FPageFiles.push_back(url);
      if (CurrentPage())
        LoadUrlAfterPlaceholder(url);
      else
        OpenInNewTab(url);
      return;
    }
    // Written to a file: pages given as data addresses end near 2 MB.
    const std::string folder = GetTempDirectory();
    if (folder.empty()) throw EKestError("no private temporary folder could be made");
    // The number in the name is the count of pages recorded so far, so the first page of a window
    // is browser-page-0.html.
    const std::string file =
        UnusedFilePath(folder, "browser-page-" + std::to_string(FPageFiles.size()) + ".html").string();
    WriteFileAtomically(file, html);
    // The file stays until the window is destroyed, because a reload reads it again.
    FPageFiles.push_back(file);
    url = QUrl::fromLocalFile(Q(file)).toString().toStdString();
    if (CurrentPage())
      LoadUrlAfterPlaceholder(url);
    else
      OpenInNewTab(url);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TKestBrowserFrm::SetAnalysisSummary(std::unique_ptr<TStringList> summary) {
  // The window takes ownership of the summary. A null one hides the command again, which is how a
  // window goes back to having no summary.
  FAnalysisSummary = std::move(summary);
  Show({"ActionAnalysisSummary"}, FAnalysisSummary != nullptr);
}

void TKestBrowserFrm::SetResultsExporter(std::unique_ptr<TMatrixExport> exporter) {
  FExporter = std::move(exporter);
}

QAction* TKestBrowserFrm::AddTextExport(const std::string& command, const std::string& filter,
                                        const std::string& proposed, std::string text) {
  // The running number keeps the names apart, actSaveText0, actSaveText1 and so on, since the
  // actions are stored by name. The text moves into the action's callback and lives as long as the
  // action.
  const std::string name = "actSaveText" + std::to_string(FTextExports++);
  QAction* a = AddAction(
      nullptr, name.c_str(), command.c_str(), {}, [this, command, filter, proposed, text = std::move(text)] {
        const std::string file = AskSaveFile(command, filter, proposed);
        if (file.empty()) return;
        try {
          WriteFileAtomically(file, text);
        } catch (const std::exception& e) {
          UI().ShowMessage(std::string("Oh no! An error occurred when saving ") + file + ": " + e.what());
        }
      });
  // Beside the other exports, before the separator above Exit.
  QMenu* file = FMenus["FileMenu"];
  const QList<QAction*> items = file->actions();
  // The entry before Exit is the separator. Inserting in front of it puts a second export after
  // the first one, so they keep the order in which they were added. Without an entry before Exit,
  // the null position appends at the end.
  const qsizetype exit = items.indexOf(Action("actExit"));
  file->insertAction(exit > 0 ? items[exit - 1] : nullptr, a);
  return a;
}

void TKestBrowserFrm::ShowImage(const std::string& fileName) {
  QPixmap picture(Q(fileName));
  FImage->setPixmap(picture);
  // The scroll area does not resize the label, so the label takes the picture's full size here.
  FImage->resize(picture.size());
  // The 20 extra pixels leave room around the picture: a height of 300 gives a panel of 320. A
  // picture 600 high gets the limit of 500 and is scrolled.
  FImagePanel->setFixedHeight(std::min(picture.height() + 20, 500));
  FImagePanel->show();
  Show({"SaveImageToFileAction"}, true);
}

std::string TKestBrowserFrm::AskSaveFile(const std::string& caption, const std::string& filter,
                                         const std::string& proposed) {
  // A chooser that has been set takes the place of the file dialog. Either way an empty answer
  // means cancelled, and the callers then write nothing.
  if (SaveFileChooser) return SaveFileChooser(caption, filter, proposed);
  const QString folder = QString::fromStdString(std::filesystem::current_path().string());
  return QFileDialog::getSaveFileName(this, Q(caption), folder + "/" + Q(proposed), Q(filter)).toStdString();
}

void TKestBrowserFrm::actSaveToTextFileExecute() {
  // There are two ways to the text. Web and help pages are asked by a request, whose reply leads
  // to SaveTextToFile; the program's own pages are read directly below.
  if (FMode != bmCaption && FMode != bmResults && FMode != bmCitation) {
    if (!SendRequest("visitdomproc-savecaptiontotext"))
      UI().ShowMessage("Oh no! An error has occurred: no page is shown");
    return;
  }
  QWebEnginePage* page = CurrentPage();
  if (!page) return;
  // toPlainText answers later, when the window may be gone, so the callback works through this
  // guarded pointer.
  QPointer<TKestBrowserFrm> self(this);
  page->toPlainText([self](const QString& text) {
    if (!self) return;
    // A base name "Distances" proposes Distances.txt and a blank one Results.txt; a caption window
    // proposes Caption.txt whatever the base name is.
    const std::string base = Trim(self->ExportBaseName);
    const std::string proposed = self->FMode == bmCaption ? "Caption.txt"
                                 : base.empty()           ? "Results.txt"
                                                          : base + ".txt";
    const std::string file = self->AskSaveFile("Save to File", "Text Files (*.txt);;All Files (*)", proposed);
    if (file.empty()) return;
    try {
      WriteFileAtomically(file, text.toStdString());
      OpenFileInEditor(file);
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Oh no! An error occurred when saving the caption text to a file: ") +
                       e.what());
    }
    emit self->RequestHandled(QStringLiteral("save-to-file"));
  });
}

void TKestBrowserFrm::actCopyToClipboardExecute() {
  SendRequest("visitdomproc-copyalltoclipboard");
}

void TKestBrowserFrm::SaveTextToFile(const std::string& text) {
  try {
    const std::string file = AskSaveFile("Save Caption", "Text Files (*.txt);;All Files (*)", "Caption.txt");
    if (file.empty()) return;
    WriteFileAtomically(file, text);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred when saving the caption text to a file: ") +
                     e.what());
  }
}

void TKestBrowserFrm::PrintCaptionLines(const std::vector<std::string>& lines, QPagedPaintDevice& device) {
  QPainter painter(&device);
  const int pageHeight = device.height();
  // Lines start at 200 and go down by 80 units until fewer than 300 are left below. On a page 1000
  // high, seven lines fit at 200 to 680; the eighth would start at 760, beyond the limit of 700,
  // and so opens a new page at 200.
  int y = 200;
  for (const std::string& line : lines) {
    if (pageHeight - 300 < y) {
      y = 200;
      device.newPage();
    }
    painter.drawText(200, y, Q(line));
    y += 80;
  }
}

void TKestBrowserFrm::PrintCaption(const std::string& text) {
  try {
    std::unique_ptr<QPagedPaintDevice> device =
        CaptionPrinter ? CaptionPrinter() : std::make_unique<QPrinter>();
    PrintCaptionLines(TrimmedLines(Trim(text)), *device);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! Printing failed because of an error: ") + e.what());
  }
}

void TKestBrowserFrm::crmProcessMessageReceived(const TProcessMessage& message) {
  try {
    RouteReply(message);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
  // Sent after a failed reply as well, so that whoever waits for this request is not left waiting.
  emit RequestHandled(Q(message.Name));
}

// Matches the reply's name to the step that goes on with the work. Most names are the request's
// own with "-complete" added; the sequence request comes back with "-export". An unknown name is
// passed over without a message.
void TKestBrowserFrm::RouteReply(const TProcessMessage& message) {
  const std::string& name = message.Name;
  if (name == "visitdomproc-fetchseqsfromhtml-export") {
    ImportPageText(message.GetString(0));
  } else if (name == "visitdomproc-copyalltoclipboard-complete") {
    // The window's mode is handed on because it decides how many empty lines remain in the copied
    // text.
    QApplication::clipboard()->setText(Q(CleanedText(Trim(message.GetString(0)), FMode)));
  } else if (name == "visitdomproc-savecaptiontotext-complete") {
    SaveTextToFile(CleanedText(message.GetString(0), FMode));
  } else if (name == "visitdomproc-printcaption-complete") {
    PrintCaption(message.GetString(0));
  } else if (name == "visitdomproc-placeholderloaded-complete") {
    // The waiting address is taken out before it is used, so that a further reply finds it empty
    // and does not load the page a second time.
    const std::string url = std::exchange(FWaitingUrl, std::string());
    if (!url.empty()) {
      FAddress->setText(Q(url));
      if (TBrowserTab* t = FPanel->CurrentTab(); t && t->HasBrowser()) t->Browser()->load(QUrl(Q(url)));
    }
  }
}

void TKestBrowserFrm::ExportResults(bool csv) {
  // Without an exporter there is no table to write, and the command does nothing.
  if (!FExporter) return;
  try {
    std::string fileName = ActiveData().GetDataFileBaseName() + "_" + FExporter->GetDefaultName();
    // The flag only sets the type proposed. The type the prompt returns decides what is written,
    // and the two values tested next end the export without a file.
    const TExportType kind = PromptUserWriteOutput(fileName, true, csv ? EXCsvSave : EXXlsSave);
    if (kind == EXNone || kind == EXInvalid) return;
    // With the error code a path that cannot be examined counts as not existing instead of
    // throwing; the save itself then reports the problem. No is the default answer, so a hasty
    // Enter overwrites nothing.
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) &&
        UI().MessageDlg("Overwrite File?", "The specified file already exists. Do you want to overwrite it?",
                        mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
      return;
    FExporter->SaveFile(kind, fileName);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
}

void TKestBrowserFrm::actExportExcelExecute() {
  ExportResults(false);
}

void TKestBrowserFrm::actExportCsvExecute() {
  ExportResults(true);
}

void TKestBrowserFrm::actCloseTabExecute() {
  if (FPanel->TabCount() > 0) FPanel->TabsTabClose(FPanel->CurrentIndex());
}

void TKestBrowserFrm::actTabLeftExecute() {
  const int n = FPanel->TabCount();
  // Adding n before taking the remainder keeps the number from going negative: from tab 0 of 3 the
  // result is 2, the last one. actTabRightExecute wraps the other way, from 2 to 0.
  if (n > 0) FPanel->SelectTab((FPanel->CurrentIndex() + n - 1) % n);
}

void TKestBrowserFrm::actTabRightExecute() {
  const int n = FPanel->TabCount();
  if (n > 0) FPanel->SelectTab((FPanel->CurrentIndex() + 1) % n);
}

void TKestBrowserFrm::actNewTabExecute() {
  OpenInNewTab("");
}

void TKestBrowserFrm::actNewWindowExecute() {
  // Made without being shown, so that it can be moved 20 pixels off this window first. It already
  // has a tab with the home page, and OpenUrl below loads the databank's start page into that tab.
  TKestBrowserFrm* w = CreateBrowserWindow(bmFurtherWeb, parentWidget(), true);
  w->move(pos() + QPoint(20, 20));
  w->show();
  w->OpenUrl(DatabankHome);
}

void TKestBrowserFrm::ContextMenuCommand(int command, const std::string& link) {
  // Without a link from the menu, the text of the status line is taken as the address.
  FLinkAddress = link.empty() ? FStatus[0]->text().toStdString() : link;
  // The program's own pages open no address of another kind in the program.
  if (ShowsProgramPages() && command != kCopyLinkToClipboard &&
      QUrl(Q(FLinkAddress)).scheme() != QLatin1String(kProgramPageScheme)) {
    OpenOutside(FLinkAddress);
    return;
  }
  if (command == kOpenLinkInNewTab) {
    OpenInNewTab(FLinkAddress);
  } else if (command == kOpenLinkInNewWindow) {
    // The new window is made as a further web window and then given this window's mode. It does
    // not become the shared web window, because gSharedWeb is set only when CreateBrowserWindow is
    // asked for that mode.
    TKestBrowserFrm* w = CreateBrowserWindow(bmFurtherWeb, parentWidget(), true);
    switch (FMode) {
      case bmWebWindow:
        w->SetupWebMode();
        break;
      case bmCaption:
      case bmCitation:
        w->SetupCaptionMode();
        break;
      case bmResults:
        w->SetupResultsMode();
        break;
      case bmHelp:
        w->SetupHelpMode();
        break;
      default:
        break;
    }
    w->show();
    w->OpenUrl(FLinkAddress);
  } else if (command == kCopyLinkToClipboard) {
    QApplication::clipboard()->setText(Q(FLinkAddress));
  }
}

void TKestBrowserFrm::DownloadRequested(QWebEngineDownloadRequest* download) {
  // Each browser window hears of each download on the profile. The one whose tab holds the asking
  // page deals with it, and the others leave it alone without cancelling it.
  bool ours = false;
  for (int i = 0; i < FPanel->TabCount(); ++i)
    if (FPanel->GetTab(i)->HasBrowser() && FPanel->GetTab(i)->Browser()->page() == download->page())
      ours = true;
  if (!ours) return;
  // Saved where the user says, never opened.
  const std::string suggested = download->suggestedFileName().toStdString();
  // A download without a suggested name is not asked about and ends like a cancelled one.
  const std::string file = suggested.empty() ? "" : AskSaveFile("Save Download", "All Files (*)", suggested);
  if (file.empty()) {
    download->cancel();
    return;
  }
  const std::filesystem::path p(file);
  // Folder and name must be set before accept(). The folder comes first, because Qt may pick
  // another file name when the folder changes, and the user's name has to win.
  download->setDownloadDirectory(Q(p.parent_path().string()));
  download->setDownloadFileName(Q(p.filename().string()));
  download->accept();
}

void TKestBrowserFrm::actPrintExecute() {
  TBrowserTab* tab = FPanel->CurrentTab();
  // A printer still held means that a page is being printed; a second command is ignored until
  // printFinished releases it.
  if (!tab || !tab->HasBrowser() || FPagePrinter) return;
  std::unique_ptr<QPrinter> printer;
  // Either way a null printer means that the user cancelled, and nothing is printed.
  if (PagePrinter) {
    printer = PagePrinter();
  } else {
    printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) printer.reset();
  }
  if (!printer) return;
  // The page prints in the background; the printer lives until it is done.
  FPagePrinter = std::move(printer);
  QWebEngineView* view = tab->Browser();
  connect(view, &QWebEngineView::printFinished, this, [this, view](bool ok) {
    // The connection is made anew for each print. If it stayed, the next print from this view
    // would run the handler twice.
    disconnect(view, &QWebEngineView::printFinished, this, nullptr);
    FPagePrinter.reset();
    if (!ok) UI().ShowMessage("Oh no! Printing failed because of an error: the page could not be printed");
    emit PagePrinted(ok);
  });
  view->print(FPagePrinter.get());
}

void TKestBrowserFrm::actFindTextExecute() {
  // Built at the first use and kept, so the text and the choices of the last search are still
  // there when it opens again. The fields that FindDialog1Find reads are set here together with
  // the dialog.
  if (!FFindDialog) {
    FFindDialog = new QDialog(this);
    FFindDialog->setObjectName(QStringLiteral("FindDialog1"));
    FFindDialog->setWindowTitle(QStringLiteral("Find"));
    auto* grid = new QGridLayout(FFindDialog);
    grid->addWidget(new QLabel(QStringLiteral("Find what:"), FFindDialog), 0, 0);
    FFindText = new QLineEdit(FFindDialog);
    FFindText->setObjectName(QStringLiteral("FindText"));
    grid->addWidget(FFindText, 0, 1, 1, 2);
    auto* next = new QPushButton(QStringLiteral("Find Next"), FFindDialog);
    next->setObjectName(QStringLiteral("FindNextButton"));
    next->setDefault(true);
    grid->addWidget(next, 0, 3);
    auto* wholeWord = new QCheckBox(QStringLiteral("Match whole word only"), FFindDialog);
    wholeWord->setObjectName(QStringLiteral("FindWholeWord"));
    wholeWord->setEnabled(false);
    wholeWord->setVisible(false);
    grid->addWidget(wholeWord, 1, 0, 1, 2);
    FFindMatchCase = new QCheckBox(QStringLiteral("Match case"), FFindDialog);
    FFindMatchCase->setObjectName(QStringLiteral("FindMatchCase"));
    grid->addWidget(FFindMatchCase, 2, 0, 1, 2);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), FFindDialog);
    auto* row = new QHBoxLayout(direction);
    FFindUp = new QRadioButton(QStringLiteral("Up"), direction);
    FFindUp->setObjectName(QStringLiteral("FindUp"));
    auto* down = new QRadioButton(QStringLiteral("Down"), direction);
    down->setObjectName(QStringLiteral("FindDown"));
    down->setChecked(true);
    row->addWidget(FFindUp);
    row->addWidget(down);
    grid->addWidget(direction, 1, 2, 2, 2);
    connect(next, &QPushButton::clicked, this, [this] { FindDialog1Find(); });
  }
  FFindDialog->show();
  FFindDialog->raise();
  FFindText->setFocus();
}

void TKestBrowserFrm::FindDialog1Find() {
  TBrowserTab* tab = FPanel->CurrentTab();
  if (!tab || !tab->HasBrowser() || FFindText->text().isEmpty()) return;
  QWebEnginePage::FindFlags flags;
  if (FFindUp->isChecked()) flags |= QWebEnginePage::FindBackward;
  if (FFindMatchCase->isChecked()) flags |= QWebEnginePage::FindCaseSensitively;
  // Another text or letter-case rule starts a new search; the same ones go on to the next match.
  const QString search = FFindText->text() + (FFindMatchCase->isChecked() ? "\n1" : "\n0");
  if (search != FLastSearch) tab->Browser()->findText(QString());
  FLastSearch = search;
  tab->Browser()->findText(FFindText->text(), flags);
}

void TKestBrowserFrm::actLoadHTMLExecute() {
  const std::string file = OpenFileChooser ? OpenFileChooser()
                                           : QFileDialog::getOpenFileName(
                                                 this, QStringLiteral("Load HTML"), QString(),
                                                 QStringLiteral("HTML Files (*.htm *.html);;All Files (*)"))
                                                 .toStdString();
  if (file.empty()) return;
  const std::string address = QUrl::fromLocalFile(Q(file)).toString().toStdString();
  OpenInNewTab(address);
  FAddress->setText(Q(file));
}

void TKestBrowserFrm::ActionAnalysisSummaryExecute() {
  if (FAnalysisSummary && FAnalysisSummary->Count() > 0)
    OpenStringListInEditor(FAnalysisSummary.get(), "Analysis Summary");
  else
    UI().ShowMessage("Cannot display the analysis summary because it does not exist in the browser");
}

void TKestBrowserFrm::BrowserInfoActionExecute() {
  QWebEngineProfile* profile = WebEngineRuntime().Profile();
  QWebEngineSettings* s = profile->settings();
  const QStringList chrome = QString::fromLatin1(qWebEngineChromiumVersion()).split('.');
  auto part = [&chrome](int i) { return i < chrome.size() ? chrome[i].toStdString() : std::string("n/a"); };
  auto b = [](bool v) { return std::string(v ? "True" : "False"); };
  auto on = [s](QWebEngineSettings::WebAttribute a) { return s->testAttribute(a); };
  const std::vector<std::pair<std::string, std::string>> items = {
      {"Chrome version:", qWebEngineChromiumVersion()},
      {"Chrome major ver:", part(0)},
      {"Chrome minor ver:", part(1)},
      {"Chrome release:", part(2)},
      {"Chrome build:", part(3)},
      {"libcef version:", "n/a"},
      {"Child process count:", "n/a"},
      {"Used memory(MB):", "n/a"},
      {"Total memory(MB):", "n/a"},
      {"Available memory(MB):", "n/a"},
      {"Memory load(MB):", "n/a"},
      {"JavaScript enabled:", b(on(QWebEngineSettings::JavascriptEnabled))},
      {"Multiprocess:", b(true)},
      {"Enable media stream:", "n/a"},
      {"Enable speech input:", "n/a"},
      {"Enable GPU:", "n/a"},
      {"Chrome runtime:", "n/a"},
      {"Multithreaded loop", "n/a"},
      {"Windowless rendering", "n/a"},
      {"Scale factor:", Format("%.2f", devicePixelRatioF())},
      {"High DPI support:", b(true)},
      {"Command args enabled:", b(true)},
      {"Default encoding", s->defaultTextEncoding().toStdString()},
      {"User agent", profile->httpUserAgent().toStdString()},
      {"Locale", QLocale().name().toStdString()},
      {"Log file", WebEngineRuntime().LogFilePath()},
  };
  const char* rest[] = {"Enabled features",         "Disable features",
                        "Enabled Blink features",   "Disable Blink features",
                        "Blink settings",           "Force field trials",
                        "Force field trial params", "Fast unload",
                        "Disable safe browsing",    "Mute audio",
                        "Site per process",         "Disable web security",
                        "Disable PDF extension",    "Disable site iso trials",
                        "Disable Chrome login",     "Disable extensions",
                        "Disable bkgrd networking", "Metrics recording only"};
  TStringList lines;
  lines.Add("Browser Properties");
  for (const auto& [label, value] : items) lines.Add(Pad(label, 25) + value);
  for (const char* label : rest) lines.Add(Pad(label, 25) + "n/a");
  // Rows labelled "Disable" show the opposite of the setting: with JavaScript switched on,
  // "Disable JavaScript" reads False.
  const std::vector<std::pair<std::string, std::string>> tail = {
      {"Allow access from files", b(on(QWebEngineSettings::LocalContentCanAccessFileUrls))},
      {"Allow insecure content", b(on(QWebEngineSettings::AllowRunningInsecureContent))},
      {"Enable print preview", "n/a"},
      {"Disable JavaScript", b(!on(QWebEngineSettings::JavascriptEnabled))},
      {"Disable JS close windows", b(!on(QWebEngineSettings::AllowWindowActivationFromJavaScript))},
      {"Disable JS access ClpBrd", b(!on(QWebEngineSettings::JavascriptCanAccessClipboard))},
      {"Disable JS DOM paste", b(!on(QWebEngineSettings::JavascriptCanPaste))},
      {"Allow access file url", b(on(QWebEngineSettings::LocalContentCanAccessFileUrls))},
      {"Disable image loading", b(!on(QWebEngineSettings::AutoLoadImages))},
      {"Image shring to fit", "n/a"},
      {"Disable text area resize", "n/a"},
      {"Disable tab to links", b(!on(QWebEngineSettings::LinksIncludedInFocusChain))},
      {"Enable profanity filter", "n/a"},
      {"Disable spell checking", b(!profile->isSpellCheckEnabled())},
      {"Disable canvas reading", "n/a"},
      {"Hyperlink auditing", b(on(QWebEngineSettings::HyperlinkAuditingEnabled))},
      {"Disable info timeout", "n/a"},
      {"Disable zygote", "n/a"},
      {"Use mock keychain", "n/a"},
      {"Autoplay policy", on(QWebEngineSettings::PlaybackRequiresUserGesture) ? "user gesture required"
                                                                              : "NO user gesture required"},
      {"Smooth scrolling", on(QWebEngineSettings::ScrollAnimatorEnabled) ? "enabled" : "disabled"},
  };
  for (std::size_t i = 0; i < tail.size(); ++i)
    lines.Add(Pad(tail[i].first, i + 1 == tail.size() ? 26 : 25) + tail[i].second);
  OpenStringListInEditor(&lines, "Browser Properties");
}

void TKestBrowserFrm::actDisplayHelpContentsExecute() {
  // The web windows open one help topic; from the other modes the help index is shown.
  if (FMode == bmWebWindow || FMode == bmFurtherWeb) {
    ShowHelpPage(HelpTopicForContext(2023));
    return;
  }
  const std::string index = GetPrivateFilePath(kHelpIndexFile);
  ShowHelpFile(index);
}

void TKestBrowserFrm::CloseAllTabs() {
  FClosing = true;
  // Goes from the last tab to the first, so that closing one does not shift the numbers of those
  // still to close. FClosing is set before that, and late page replies are dropped from then on.
  for (int i = FPanel->TabCount() - 1; i >= 0; --i) FPanel->TabsTabClose(i);
}

void TKestBrowserFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // A show event comes each time the window appears again; the waiting title and the announcement
  // belong to the first one.
  if (!FShownOnce) {
    FShownOnce = true;
    if (!SkipLoadingCaption && windowTitle().isEmpty())
      setWindowTitle(QStringLiteral("Initializing Browser Resources. Please Wait..."));
    NotifyWindowOpened(this);
  }
}

void TKestBrowserFrm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The list of windows is rebuilt on activation, so it is up to date before the user can open the
  // menu. The lookup yields null while the menus are not built yet, hence the test.
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    if (QMenu* m = FMenus["WindowsMenu"]) RebuildWindowsMenu(m, this);
}

void TKestBrowserFrm::closeEvent(QCloseEvent* e) {
  if (OnWindowClosed) OnWindowClosed(this);
  // Cleared before the window goes, so that the next help request builds a new window instead of
  // using one that is about to be deleted.
  if (gHelp == this) gHelp = nullptr;
  NotifyWindowClosed(this);
  // A caption window is kept for the next use: it is hidden, and ignoring the event stops Qt from
  // closing it. Its tabs and its page stay as they are.
  if (FMode == bmCaption) {
    hide();
    e->ignore();
    return;
  }
  CloseAllTabs();
  if (gSharedWeb == this) gSharedWeb = nullptr;
  e->accept();
  // Deleted later and not here, because Qt is still handling an event of this very window.
  deleteLater();
}

// The sequence database pages and the import of their sequences.

void TKestBrowserFrm::SetNcbiAddresses() {
  // Each address can be replaced by a setting. The records address is built on the main one unless
  // it has its own setting, so changing KEST_NCBI_URL alone moves it and the databank's start
  // page, but not the search pages.
  const std::string ncbi = SettingOr("KEST_NCBI_URL", "https://www.ncbi.nlm.nih.gov");
  BlastBaseAddress = SettingOr("KEST_BLAST_URL", "https://blast.ncbi.nlm.nih.gov");
  BlastnSearchPage = BlastBaseAddress + "/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome";
  BlastpSearchPage = BlastBaseAddress + "/Blast.cgi?PROGRAM=blastp&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome";
  RecordsEndpoint = SettingOr("KEST_NCBI_RECORDS_URL", ncbi + "/entrez/query.fcgi");
  DatabankHome = ncbi + "/";
}

void TKestBrowserFrm::OpenNcbiQueryPage(bool nucleotide) {
  LoadUrlAfterPlaceholder(DatabankHome + (nucleotide ? "nucleotide" : "protein"));
}

void TKestBrowserFrm::OpenBlastSearch(const std::string& query, bool nucleotide) {
  // Reads the settings again, so a change made since the window was built takes effect for this
  // search.
  SetNcbiAddresses();
  // The query is encoded because a character such as "&" or a line break would otherwise end or
  // break the parameter.
  LoadUrlAfterPlaceholder((nucleotide ? BlastnSearchPage : BlastpSearchPage) + "&QUERY=" + UrlEncode(query));
}

// Asks for the records in a text form that fits their kind: GenBank for nucleotides and GenPept
// for proteins. The ids are encoded, so separators in the list stay part of the one parameter.
void TKestBrowserFrm::OpenNcbiRecords(const std::string& ids, bool nucleotide) {
  LoadUrlAfterPlaceholder(RecordsEndpoint +
                          (nucleotide
                               ? "?cmd=Retrieve&db=nucleotide&list_uids=" + UrlEncode(ids) + "&dopt=GenBank"
                               : "?cmd=Retrieve&db=protein&list_uids=" + UrlEncode(ids) + "&dopt=GenPept"));
}

// Only starts the import. The page's text comes back as a reply, and RouteReply passes it on to
// ImportPageText.
void TKestBrowserFrm::AddToAlignmentExecute() {
  SequenceImportTarget();
  SendRequest("visitdomproc-fetchseqsfromhtml");
}

void TKestBrowserFrm::ImportPageText(const std::string& text) {
  TStringList list;
  list.SetText(Trim(text));
  const std::vector<std::string> lines(list.begin(), list.end());
  // Each import starts with a new controller, so nothing chosen for an earlier page carries over.
  // It stays in the window because the option pages answer long after this method has returned.
  FImport = std::make_unique<TBrowserImportController>();
  FImport->SetMessagePage([this](const std::string& t) { ShowJSMessageDialog(t); });
  try {
    if (!FImport->DetectFormat(lines)) {
      ShowJSMessageDialog(
          "Unable to find sequence data in the web document. Please make sure that you display the sequence "
          "data "
          "in FASTA/GenBank format. If you are using NCBI Blast, check the sequences you want to download "
          "first.");
      return;
    }
    // FASTA text is imported at once, without the option pages. The other format is loaded first
    // and goes on to the pages for features and names.
    if (FImport->FormatKind() == TBrowserImportController::fkFasta) {
      FImport->ImportFasta(lines);
      return;
    }
    FImport->LoadText(lines);
    // The feature page is shown only when there is something to choose; it leads to the naming
    // page when it is answered. Without features the naming page comes directly.
    if (FImport->HasFeatures())
      ShowFeatureChoicePage();
    else
      ShowSequenceNamingPage(*FImport->FirstRecordSequence());
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TKestBrowserFrm::ShowJSMessageDialog(const std::string& text) {
  THtmlOptionsDialog* d = CreateHtmlOptionsDialog();
  // The handlers of an earlier page are removed first, so that its callback does not get this
  // page's answer.
  d->ClearHandlers();
  d->OnOptionsReceived = [d](QWebEngineView*, const TProcessMessage&, bool&) {
    if (d->isVisible()) d->hide();
  };
  d->DomProcedureName = "visitdomproc-js-message-dialog";
  // When the page cannot be loaded, the message still reaches the user in a plain message box,
  // with the reason added below it.
  try {
    d->LoadHtmlPage(std::string(kDialogsFolder) + "js_message_dialog.html",
                    TOptionsPageScript().Append("js_message", HtmlEscape(text)).Text(), "Message", 390, 200,
                    kImportHelpContext);
  } catch (const std::exception& e) {
    d->hide();
    UI().ShowMessage(text + "\n\n" + e.what());
  }
}

void TKestBrowserFrm::ShowFeatureChoicePage() {
  try {
    THtmlOptionsDialog* d = CreateHtmlOptionsDialog();
    d->ClearHandlers();
    // The dialog may answer after this window is gone; the guarded pointer then drops the answer.
    QPointer<TKestBrowserFrm> self(this);
    d->OnOptionsReceived = [self](QWebEngineView*, const TProcessMessage& m, bool&) {
      if (self) self->FeatureChoiceDone(m);
    };
    d->DomProcedureName = "visitdomproc-select-cds-to-import";
    TOptionsPageScript script;
    const auto& all = FImport->GetFeatures();
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Records without features get no group on the page. FeatureChoiceDone skips the same
      // records when it reads the answer, so the two must be changed together.
      if (all[i].empty()) continue;
      const std::string label = HtmlEscape(all[i][0].Label);
      std::string group =
          "<div id='gp" + std::to_string(i) + "'><h4 style='font-weight:bold;'>" + label + "</h4>";
      for (const TImportFeature& f : all[i]) {
        // The name joins the label of the record's first feature and the feature's type. It is
        // escaped because it goes into quoted attributes, and the boxes start out checked.
        const std::string n = HtmlEscape(all[i][0].Label + "_" + f.TypeText);
        group += "<input type='checkbox' name='" + n + "' value='" + n + "' id='" + n +
                 "' ischecked='true' checked /><label for='" + n + "' class='font_weight_normal'> " +
                 HtmlEscape(f.TypeText) + " <span style='font-size:80%'>sites (" +
                 std::to_string(f.FirstSite) + ".." + std::to_string(f.LastSite) + ")</span></label><br><br>";
      }
      group += "</div>";
      script.Append("cds_fieldset", group);
    }
    d->LoadHtmlPage(std::string(kDialogsFolder) + "select_cds_to_import.html", script.Text(),
                    "Features to Import", 400, 500, kImportHelpContext);
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when setting CDSs options: ") + e.what());
  }
}

void TKestBrowserFrm::FeatureChoiceDone(const TProcessMessage& reply) {
  try {
    if (THtmlOptionsDialog* d = HtmlOptionsDialog()) d->hide();
    // An error reply carries its text in the first argument; throwing it here shows it through the
    // handler below.
    if (reply.IsRenderProcessError()) throw EKestError(reply.GetString(0));
    if (reply.GetString(0) == "true") {
      FImport->SetFeatureMode(true);
      // Example: three records with 2, 0 and 3 features and the answers "TF" and "TTT" in
      // arguments 2 and 3. The first record takes argument 2 and gets true, false; the second gets
      // an empty list and takes no argument; the third takes argument 3 and gets three times true.
      std::vector<std::vector<bool>> flags;
      // Only records with entries have a group on the page; their letters come in page order.
      std::size_t arg = 2;
      for (int i = 0; i < FImport->RecordCount(); ++i) {
        const int n = FImport->FeatureCount(i);
        std::vector<bool> f(n, false);
        if (n > 0) {
          const std::string letters = reply.GetString(arg++);
          // A feature without a letter stays unselected, and letters beyond the feature count are
          // ignored.
          for (int k = 0; k < n && k < static_cast<int>(letters.size()); ++k) f[k] = letters[k] == 'T';
        }
        flags.push_back(std::move(f));
      }
      FImport->SelectFeatures(flags);
    } else {
      FImport->SetFeatureMode(false);
    }
    // Both answers, with features or without, go on to the naming page.
    ShowSequenceNamingPage(*FImport->FirstRecordSequence());
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when processing CDSs options: ") + e.what());
  }
}

// The first record serves as the sample whose fields the user sees. Nothing is built until the
// page answers; SequenceNamingDone then applies the choice.
void TKestBrowserFrm::ShowSequenceNamingPage(const TSequence& s) {
  THtmlOptionsDialog* d = CreateHtmlOptionsDialog();
  d->ClearHandlers();
  QPointer<TKestBrowserFrm> self(this);
  d->OnOptionsReceived = [self](QWebEngineView*, const TProcessMessage& m, bool&) {
    if (self) self->SequenceNamingDone(m);
  };
  d->DomProcedureName = "visitdomproc-seqname-options";
  // Gives four drop-down lists the same entries, each with one field of the sample as its text and
  // an empty one at the top. The field texts come from a web page, so they are written as string
  // literals and cannot break the script. The infinite minimum keeps select2 from showing its
  // search box.
  std::string lines;
  for (const char* id : {"seqname_first", "seqname_second", "seqname_third", "seqname_fourth"}) {
    lines += "$(" + JsIdSelector(id) +
             ").select2({minimumResultsForSearch: Infinity, width: 340, data: [{id:\"empty\",text:\"\"}, "
             "{id:\"species\",text:" +
             JsStringLiteral(s.Species) + "}, {id:\"subspecies\",text:" + JsStringLiteral(s.Subspecies) +
             "}, {id:\"strain\",text:" + JsStringLiteral(s.Strain) +
             "}, {id:\"host\",text:" + JsStringLiteral(s.Host) +
             "}, {id:\"senotype\",text:" + JsStringLiteral(s.Serotype) +
             "}, {id:\"gene\",text:" + JsStringLiteral(s.Gene) +
             "}, {id:\"allele\",text:" + JsStringLiteral(s.Allele) +
             "}, {id:\"uids\",text:" + JsStringLiteral(s.Accession) + "}]});\r\n";
  }
  // Fills the page's plain fields with the same sample values. The identifiers must match those of
  // the page, "senotype" included, which takes the Serotype field here as in the lists above.
  TOptionsPageScript script;
  script.Checked("seqname_use_initial", false)
      .Attr("seqname_use_initial", "ischecked", "false")
      .Val("seqname_full_info", s.SeqName)
      .Val("seqname_seq_label", s.SeqName)
      .Val("full_name", s.Species)
      .Val("abbreviated_name", AbbreviateSpeciesName(s.Species))
      .Val("subspecies", s.Subspecies)
      .Val("strain", s.Strain)
      .Val("host", s.Host)
      .Val("senotype", s.Serotype)
      .Val("gene", s.Gene)
      .Val("allele", s.Allele)
      .Val("uids", s.Accession);
  // The lists are set up ahead of the field values, since their script comes first in the joined
  // text.
  d->LoadHtmlPage(std::string(kDialogsFolder) + "seqname_option.html", lines + script.Text(),
                  "Input Sequence Label", 380, 500, kImportHelpContext);
}

void TKestBrowserFrm::SequenceNamingDone(const TProcessMessage& reply) {
  try {
    if (THtmlOptionsDialog* d = HtmlOptionsDialog()) d->hide();
    // The sequences have to be built before the naming options are applied to them; the feature
    // choice was stored earlier by FeatureChoiceDone.
    FImport->BuildSequences();
    FImport->ApplyNamingOptions(reply.Arguments);
  } catch (const std::exception& e) {
    ShowJSMessageDialog(std::string("An error occurred when processing sequence name options: ") + e.what());
  }
}

// Opening the windows.

TKestBrowserFrm* SharedWebWindow() {
  return gSharedWeb;
}

TKestBrowserFrm* HelpWindow() {
  return gHelp;
}

// Makes a window for a mode, or reuses the one shared web window, which then gets a new tab. The
// mode is set up before the first tab opens, since a frame copies the mode's page rule when it is
// made. Web windows start with the home page; the others have no tab until something is loaded.
TKestBrowserFrm* CreateBrowserWindow(int mode, QWidget* owner, bool dontShow) {
  TKestBrowserFrm* w = nullptr;
  if (mode == bmWebWindow && gSharedWeb) {
    w = gSharedWeb;
    w->OpenInNewTab("");
  } else {
    // The shared web window gets no owner, so it does not go away together with the window that
    // asked for it.
    w = new TKestBrowserFrm(mode == bmWebWindow ? nullptr : owner);
    if (mode == bmWebWindow) gSharedWeb = w;
    switch (mode) {
      case bmWebWindow:
        w->SetupWebMode();
        break;
      case bmCaption:
        w->SetupCaptionMode();
        break;
      case bmResults:
        w->SetupResultsMode();
        break;
      case bmFurtherWeb:
        w->SetupNewWebWindowMode();
        break;
      case bmCitation:
        w->SetupCaptionMode();
        break;
      default:
        break;
    }
    if (mode == bmWebWindow || mode == bmFurtherWeb) w->OpenInNewTab("");
  }
  w->setProperty(kBrowserModeProperty, mode);
  // Done after the caption setup used above, which leaves the caption mode behind. The difference
  // matters on closing, since closeEvent keeps windows in caption mode.
  if (mode == bmCitation) w->SetCitationMode();
  if (!dontShow) {
    w->show();
    w->raise();
  }
  return w;
}

TKestBrowserFrm* CreateBrowserWindowOfMainForm(int mode, bool dontShow) {
  // Found by its class name among the top-level windows. Without a main window this stays null and
  // the new window has no owner.
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("kest::TKestForm")) main = w;
  return CreateBrowserWindow(mode, main, dontShow);
}

void ShowHelpFile(const std::string& path) {
  // There is one help window at a time. It is built at the first request, or again after it was
  // closed, and later requests load their page into it.
  if (!gHelp) {
    gHelp = new TKestBrowserFrm(nullptr);
    gHelp->SetupHelpMode();
    gHelp->setProperty(kBrowserModeProperty, static_cast<int>(bmHelp));
  }
  KeepHelpWindowUsable(gHelp);
  // A minimised help window would take the page out of sight: bring it back in front.
  if (gHelp->isMinimized())
    gHelp->showNormal();
  else
    gHelp->show();
  gHelp->raise();
  gHelp->activateWindow();
  // The index page takes the topic from its address ("#t=topic"), shows it beside the contents and the
  // search.
  const std::size_t mark = path.find("#t=");
  // The path "help\index.htm#t=intro" is split at the mark: the file becomes "help/index.htm" and
  // the fragment "t=intro", without the "#". A path without the mark is taken whole. The fragment
  // is set apart from the file, because fromLocalFile would treat the "#" as part of the file's
  // name.
  std::string file = mark == std::string::npos ? path : path.substr(0, mark);
  for (char& c : file)
    if (c == '\\') c = '/';
  QUrl address = QUrl::fromLocalFile(Q(file));
  if (mark != std::string::npos) address.setFragment(Q(path.substr(mark + 1)), QUrl::StrictMode);
  // Fully encoded, so that a space or a percent sign in the path survives the way through a string
  // into a new address.
  const std::string url = address.toString(QUrl::FullyEncoded).toStdString();
  if (gHelp->CurrentPage())
    gHelp->OpenUrl(url);
  else
    gHelp->OpenInNewTab(url);
}

void InstallBrowserWindows() {
  InstallAlignEditImportTarget();
  SetHelpBrowserOpener([](const std::string& path) { ShowHelpFile(path); });
  SetBrowserWindowOpener([](const TBrowserWindowRequest& r) -> QWidget* {
    TKestBrowserFrm* w = CreateBrowserWindow(r.Mode, r.Owner, false);
    // An address wins over page text when a request has both. The title is set after loading
    // starts, so it replaces what the setup left, and the size is used only when both numbers are
    // positive.
    if (!r.Url.empty())
      w->OpenUrl(r.Url, r.TabCaption);
    else if (!r.Html.empty())
      w->LoadHtml(r.Html);
    if (!r.Title.empty()) w->setWindowTitle(Q(r.Title));
    if (r.Width > 0 && r.Height > 0) w->SetScaledSize(r.Width, r.Height);
    return w;
  });
  RegisterBrowserWindowFactory([](const std::string& html, const std::string& title, int width, int height) {
    TKestBrowserFrm* w = CreateBrowserWindowOfMainForm(bmResults, false);
    w->ExportBaseName = title;
    w->LoadHtml(html);
    // Kept besides the window title set below, because TitleChange writes the window title again
    // when the page reports its own; in results mode it takes this name.
    w->ResultTitle = title;
    if (!title.empty()) w->setWindowTitle(Q(title));
    if (width > 0 && height > 0) w->SetScaledSize(width, height);
    return true;
  });
  RegisterBrowserResultsFactory([](TBrowserResultsPage& page) {
    TKestBrowserFrm* w = CreateBrowserWindowOfMainForm(bmResults, false);
    // The page's title also becomes the proposed name when the text is saved, as in the plain
    // results factory above.
    w->ExportBaseName = page.Title;
    w->LoadHtml(page.Html);
    w->ResultTitle = page.Title;
    if (!page.Title.empty()) w->setWindowTitle(Q(page.Title));
    // The exporter, the summary and the texts move from the request into the window, which needs
    // them for as long as it is open; the caller's page no longer holds them.
    if (page.Exporter) w->SetResultsExporter(std::move(page.Exporter));
    if (page.Summary) w->SetAnalysisSummary(std::move(page.Summary));
    for (auto& t : page.Texts) w->AddTextExport(t.Command, t.FileFilter, t.ProposedName, std::move(t.Text));
    if (page.Width > 0 && page.Height > 0) w->SetScaledSize(page.Width, page.Height);
    // Gives the caller the window just made.
    page.Form = static_cast<QWidget*>(w);
    return true;
  });
}

}  // namespace kest
