/*
 * Makes caption HTML from a results matrix through its LegendGenerator, and shows HTML in a small
 * window that can copy, save and print it. GenerateMatrixCaption only produces the string, and
 * ShowCaptionWindow puts a string into a new window. Inside the window the viewer's document is
 * the one source for clipboard, file and printer. The remaining functions install a fallback text
 * window with a file-opening hook, and read web addresses from QSettings.
 */
#include "results/ui/CaptionWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>

#include "core/AtomicFile.h"
#include "core/ExcelWrite.h"
#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/UIServicesQt.h"
#include "results/D_DisplayMatrix.h"
#include "shell/WindowFactories.h"

namespace kest {

std::string GenerateMatrixCaption(TD_DisplayMatrix& matrix, const std::string& windowCaption) {
  if (!matrix.LegendGenerator) return "";
  IMatrixCaption& caption = *matrix.LegendGenerator;
  // The generator belongs to the matrix and is used again for the next caption, so its conditions
  // are cleared before the flags are set from the matrix's present state.
  caption.ResetDataConditions();
  caption.SetFlag("isDataLowerLeft", matrix.isDataLowerLeft ? "True" : "False");
  caption.SetFlag("HasInvalidData", matrix.HasInvalidData() ? "True" : "False");
  // The matrix stores the opposite, hence the swapped strings: NoStdErr false gives HasStdErr
  // "True".
  caption.SetFlag("HasStdErr", matrix.NoStdErr ? "False" : "True");
  caption.SetFlag("Caption", windowCaption);
  return caption.GenerateLegendAndReferences();
}

namespace {

constexpr int kCaptionHelpContext = 3542;  // the matrix window's page, which has a section on captions

QAction* AddCaptionAction(QToolBar* bar, QWidget* owner, const char* name, const char* text,
                          const QKeySequence& key, const char* tip) {
  QAction* a = bar->addAction(QString::fromLatin1(text));
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  a->setShortcutContext(Qt::WindowShortcut);
  a->setToolTip(QString::fromLatin1(tip) + " (" + key.toString(QKeySequence::NativeText) + ")");
  // The tool bar already has the action; adding it to the window too keeps the shortcut working
  // while the tool bar is hidden.
  owner->addAction(a);
  return a;
}

}  // namespace

TCaptionWindow::TCaptionWindow(QWidget* parent)
    : QMainWindow(parent), FViewer(new QTextBrowser(this)), FPrinter(std::make_unique<QPrinter>()) {
  // Closing deletes the window, so the pointer ShowCaptionWindow returns must not be used after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("CaptionWindow"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Caption"));
  FViewer->setObjectName(QStringLiteral("CaptionViewer"));
  // With this off, a click on a link does not make the viewer load another page in place of the
  // caption.
  FViewer->setOpenLinks(false);
  FViewer->setOpenExternalLinks(false);
  setCentralWidget(FViewer);
  auto* bar = addToolBar(QStringLiteral("Caption"));
  bar->setObjectName(QStringLiteral("CaptionToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  CopyAction = AddCaptionAction(bar, this, "CopyAction", "&Copy", QKeySequence::Copy,
                                "Copy the caption to the clipboard");
  SaveAction = AddCaptionAction(bar, this, "SaveAction", "&Save...", QKeySequence::Save,
                                "Save the caption to an HTML or text file");
  PrintAction =
      AddCaptionAction(bar, this, "PrintAction", "&Print...", QKeySequence::Print, "Print the caption");
  HelpAction =
      AddCaptionAction(bar, this, "HelpAction", "&Help", QKeySequence(Qt::Key_F1), "Help on captions");
  connect(CopyAction, &QAction::triggered, this, [this] { CopyToClipboard(); });
  connect(SaveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
  connect(PrintAction, &QAction::triggered, this, [this] { PrintActionExecute(); });
  connect(HelpAction, &QAction::triggered, this,
          [] { ShowHelpPage(HelpTopicForContext(kCaptionHelpContext)); });
  resize(800, 400);
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the complete
// type to delete it.
TCaptionWindow::~TCaptionWindow() = default;

void TCaptionWindow::SetHtml(const std::string& html) {
  FViewer->setHtml(QString::fromStdString(html));
}

void TCaptionWindow::CopyToClipboard() const {
  // A selection copies what is selected; otherwise the whole caption.
  if (FViewer->textCursor().hasSelection()) {
    FViewer->copy();
    return;
  }
  // Both forms go on the clipboard, so the program pasted into can take the formatted or the plain
  // one. The clipboard takes ownership of the object.
  auto* data = new QMimeData();
  data->setHtml(FViewer->toHtml());
  data->setText(FViewer->toPlainText());
  QApplication::clipboard()->setMimeData(data);
}

void TCaptionWindow::SaveToFile(const std::string& fileName) const {
  // Only the extension ".txt", in any case, selects plain text; "Caption.htm" and a name without
  // an extension are both written as HTML.
  const bool text = SameText(ExtractFileExt(fileName), ".txt");
  WriteFileAtomically(fileName, (text ? FViewer->toPlainText() : FViewer->toHtml()).toStdString() + '\n');
}

void TCaptionWindow::PrintTo(QPrinter& printer) const {
  FViewer->document()->print(&printer);
}

void TCaptionWindow::SaveActionExecute() {
  TSaveFileQuestion question;
  question.Caption = "Save Caption";
  question.FileName = "Caption.htm";
  question.Filters = {{"HTML file", "*.htm *.html"}, {"Text file", "*.txt"}};
  std::string fileName;
  if (!AskSaveFile(question, fileName)) return;
  // A failed write ends as a message here, since this runs from an action's slot and the exception
  // must not travel into Qt's event loop.
  try {
    SaveToFile(fileName);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage("The caption could not be saved to " + fileName + ": " + e.what());
  }
}

void TCaptionWindow::PrintActionExecute() {
  // The printer is a member, so the settings chosen in this dialog are still there at the next
  // print from the same window.
  QPrintDialog dialog(FPrinter.get(), this);
  dialog.setWindowTitle(QStringLiteral("Print Caption"));
  if (dialog.exec() == QDialog::Accepted) PrintTo(*FPrinter);
}

TCaptionWindow* ShowCaptionWindow(const std::string& html, QWidget* parent) {
  auto* w = new TCaptionWindow(parent);
  w->SetHtml(html);
  w->show();
  return w;
}

void InstallResultWindowStandIns() {
  // Registering null hands back the factory installed so far, which is how it is read. An editor
  // found this way is registered again below, and the plain window steps in only when there was
  // none.
  TStringListEditorFactory editor = RegisterStringListEditorFactory(nullptr);
  if (!editor)
    editor = [](const TStringList& lines, const std::string& caption, bool) {
      auto* w = new QMainWindow();
      w->setAttribute(Qt::WA_DeleteOnClose);
      w->setWindowTitle(QString::fromStdString(caption));
      auto* text = new QPlainTextEdit(w);
      text->setReadOnly(true);
      text->setPlainText(QString::fromStdString(lines.Text()));
      w->setCentralWidget(text);
      w->resize(700, 500);
      w->show();
      return true;
    };
  RegisterStringListEditorFactory(editor);
  SetOpenFileWithDefaultAppHook(DesktopOpenFile);
}

std::string KestAssistantAddress() {
  return QSettings().value(QStringLiteral("KestAssistant/Address")).toString().trimmed().toStdString();
}

bool OpenKestAssistant() {
  const QUrl url(QString::fromStdString(KestAssistantAddress()));
  // An empty or relative address has an empty scheme and stops here, as does one with the scheme
  // "file". QUrl lowers the case of the scheme, so the comparison need not.
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return false;
  return QDesktopServices::openUrl(url);
}

std::string OldVersionDownloadAddress() {
  return QSettings().value(QStringLiteral("OldVersions/DownloadAddress")).toString().trimmed().toStdString();
}

}  // namespace kest
