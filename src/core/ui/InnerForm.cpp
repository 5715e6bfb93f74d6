/*
 * Holds a text editor that loads, saves and prints one text. The document's modified flag steers
 * the flow: loading and writing clear it, and Save and FormClose do nothing to an unchanged text.
 * Writing goes through WriteToFile, which throws on failure; SaveToFile turns that into a message
 * and false. Closing the window and dropping files without a handler both pass through FormClose,
 * so its answer decides whether the text may be given up.
 */
#include "core/ui/InnerForm.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "core/ui/SynMemo.h"

namespace kest {

namespace {

// Newlines go between lines and not after the last, which the editor would show as an extra empty
// line.
std::string JoinedLines(const TStringList& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

std::string ReadFileText(const std::string& path) {
  // Opening at the end makes tellg() give the size; binary mode keeps that size equal to the bytes
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw EKestError("Unable to open file \"" + path + "\"");
  std::string text(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
    throw EKestError("Unable to read file \"" + path + "\"");
  return text;
}

}  // namespace

TInnerForm::TInnerForm(QWidget* parent) : QWidget(parent), SynMemo1(new TSynMemo(this)) {
  SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SynMemo1);
  setAcceptDrops(true);
  connect(SynMemo1, &TSynMemo::FilesDropped, this, [this](const QPoint& at, const QStringList& files) {
    std::vector<std::string> names;
    for (const QString& f : files) names.push_back(f.toStdString());
    SynMemo1DropFiles(at, names);
  });
  // An empty name means the dialog was cancelled, and FormClose relies on that.
  OnAskFileName = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save As")).toStdString();
  };
}

void TInnerForm::SetFileName(const std::string& fileName) {
  FileName = Trim(fileName);
  ShortName = Trim(std::filesystem::path(FileName).filename().string());
}

void TInnerForm::LoadFromFile(const std::string& fileName) {
  // Clearing first frees the old document before the new file is read.
  SynMemo1->clear();
  // Read whole and decoded once: a large file would otherwise sit in memory as lines, text and document.
  std::string text = ReadFileText(fileName);
  // The UTF-8 byte order mark would otherwise become a character of the text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  size_t out = 0;
  // Line ends are made "\n" in place: "a\r\nb\rc" becomes "a\nb\nc". The text never grows, so out
  // cannot pass i.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      text[out++] = '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
  // Only one final newline is dropped, and WriteToFile adds it again: "a\n" is shown as "a" and
  // written as "a\n".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Swapping with an empty string frees the buffer, which clear() need not do, before the editor
  // builds its document.
  std::string().swap(text);
  SynMemo1->setPlainText(decoded);
  SynMemo1->document()->setModified(false);
}

void TInnerForm::SetLines(const TStringList& lines) {
  SynMemo1->setPlainText(Q(JoinedLines(lines)));
}

void TInnerForm::WriteToFile(const std::string& fileName) {
  std::string text = SynMemo1->toPlainText().toStdString();
  if (!text.empty()) text += '\n';
  WriteFileAtomically(fileName, text);
  // Reached only when the write did not throw, so a failed save leaves the text marked as changed.
  SynMemo1->document()->setModified(false);
}

bool TInnerForm::SaveToFile(const std::string& fileName) {
  try {
    WriteToFile(fileName);
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when saving the file: ") + e.what());
    return false;
  }
}

// Saves without asking, and only over a regular file that already exists. The error code makes a
// path that cannot be examined count as false instead of throwing.
void TInnerForm::Save() {
  std::error_code ec;
  if (Modified() && !FileName.empty() && std::filesystem::is_regular_file(FileName, ec)) SaveToFile(FileName);
}

bool TInnerForm::Modified() const {
  return SynMemo1->document()->isModified();
}

void TInnerForm::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions(
      IniPropStorage1.ReadInteger("PrintDialog1.Options", static_cast<int>(dialog.options()))));
  const bool confirmed = dialog.exec() == QDialog::Accepted;
  // The options are stored even when the dialog is cancelled.
  IniPropStorage1.WriteInteger("PrintDialog1.Options", static_cast<int>(dialog.options()));
  if (confirmed) PrintTo(printer);
}

// Prints a picture of the editor at the window's size, not the whole document, so the editor is
// stripped of its frame, gutter and scroll bars first and restored afterwards.
void TInnerForm::PrintTo(QPrinter& printer) {
  const QSize window = size();
  // Keeps the size in inches: 960 pixels at 96 per inch on a 600 dpi printer become 960 * 600 / 96
  // = 6000 dots.
  const QSize target(qRound(window.width() * double(printer.logicalDpiX()) / logicalDpiX()),
                     qRound(window.height() * double(printer.logicalDpiY()) / logicalDpiY()));
  const auto frame = SynMemo1->frameShape();
  const auto hPolicy = SynMemo1->horizontalScrollBarPolicy(), vPolicy = SynMemo1->verticalScrollBarPolicy();
  const bool gutter = SynMemo1->GutterVisible();
  // The picture keeps the first visible line where it is although the gutter and scroll bars go.
  const int firstLine = SynMemo1->verticalScrollBar()->value();
  SynMemo1->setFrameShape(QFrame::NoFrame);
  SynMemo1->SetGutterVisible(false);
  SynMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SynMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SynMemo1->verticalScrollBar()->setValue(firstLine);
  QPixmap bitmap(window);
  bitmap.fill(Qt::white);
  SynMemo1->render(&bitmap);
  {
    // The block ends the painter, and with it the print job, before the editor is restored.
    QPainter painter(&printer);
    painter.drawPixmap(QRect(QPoint(0, 0), target), bitmap);
  }
  SynMemo1->setFrameShape(frame);
  SynMemo1->SetGutterVisible(gutter);
  SynMemo1->setHorizontalScrollBarPolicy(hPolicy);
  SynMemo1->setVerticalScrollBarPolicy(vPolicy);
  SynMemo1->verticalScrollBar()->setValue(firstLine);
}

// True means the text may be given up: it is unchanged, discarded or saved. Cancel, an empty file
// name or a failed save gives false, and the text stays.
bool TInnerForm::FormClose() {
  if (!Modified()) return true;
  const int answer = UI().QuestionDlg("Confirm", "Save changes to " + FileName + "?", mtConfirmation,
                                      {{mrYes, "Save"}, {mrNo, "Discard"}, {mrCancel, "Cancel"}}, mrCancel);
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  if (FileName.empty()) {
    const std::string name = OnAskFileName ? OnAskFileName() : std::string();
    if (name.empty()) return false;
    SetFileName(name);
  }
  return SaveToFile(FileName);
}

void TInnerForm::SynMemo1DropFiles(const QPoint&, const std::vector<std::string>& files) {
  if (files.empty()) return;
  // A handler takes over the drop completely, without the question about changes.
  if (OnFilesDropped) {
    OnFilesDropped(files);
    return;
  }
  // Loading over changed text would lose it: the same question as closing comes first.
  if (!FormClose()) return;
  try {
    std::error_code ec;
    // Each load replaces the text, so of several files the last existing one remains; the first
    // failure ends the loop.
    for (const std::string& f : files)
      if (std::filesystem::exists(f, ec)) LoadFromFile(f);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TInnerForm::closeEvent(QCloseEvent* event) {
  if (FormClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace kest
