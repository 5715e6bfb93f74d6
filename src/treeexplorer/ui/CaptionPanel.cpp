/*
 * Shows caption HTML in a read-only text browser, either inside a panel or in a separate window,
 * and passes the panel's content to the clipboard, a file or a printer. Both places get their
 * viewer from NewViewer, so links behave alike in them. The viewer holds the only copy of the
 * text: the commands read back whatever SetHtml last put there.
 */
#include "treeexplorer/ui/CaptionPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <fstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

namespace {

QTextBrowser* NewViewer(QWidget* parent) {
  auto* v = new QTextBrowser(parent);
  v->setObjectName(QStringLiteral("CaptionViewer"));
  // Without this a click on a link would make QTextBrowser load the target in place of the
  // caption.
  v->setOpenLinks(false);
  v->setOpenExternalLinks(false);
  return v;
}

}  // namespace

TCaptionPanel::TCaptionPanel(QWidget* parent) : QWidget(parent), FViewer(NewViewer(this)) {
  setObjectName(QStringLiteral("CaptionPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FViewer);
}

void TCaptionPanel::SetHtml(const std::string& html) {
  FViewer->setHtml(QString::fromStdString(html));
}

std::string TCaptionPanel::PlainText() const {
  return FViewer->toPlainText().toStdString();
}

void TCaptionPanel::CopyToClipboard() const {
  auto* data = new QMimeData();
  data->setHtml(FViewer->toHtml());
  data->setText(FViewer->toPlainText());
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
}

void TCaptionPanel::SaveToTextFile(const std::string& fileName) const {
  // An empty caption still gives a file with one line break.
  WriteFileAtomically(fileName, PlainText() + '\n');
}

void TCaptionPanel::PrintTo(QPrinter& printer) const {
  const QPixmap picture = FViewer->viewport()->grab();
  // Keeps the divisor above zero. Multiplying before dividing keeps precision: 800 pixels at 96
  // dpi on a 1200 dpi printer give 800 * 1200 / 96 = 10000.
  const int dpi = std::max(1, logicalDpiX());
  const int w = picture.width() * printer.resolution() / dpi;
  const int h = picture.height() * printer.resolution() / dpi;
  QPainter painter;
  if (!painter.begin(&printer)) throw EKestError("the printer did not start a document");
  painter.drawPixmap(QRect(QPoint(100, 100), QPoint(w, h)), picture);
  painter.end();
}

QWidget* NewCaptionWindow(QWidget* owner, const QString& title) {
  // Qt::Window makes it a top-level window although it has a parent.
  auto* w = new QWidget(owner, Qt::Window);
  w->setObjectName(QStringLiteral("CaptionWindow"));
  w->setWindowTitle(title);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(NewViewer(w));
  w->resize(800, 400);
  return w;
}

void SetCaptionWindowHtml(QWidget* window, const std::string& html) {
  // A null window, or one without a text browser, is ignored.
  if (auto* v = window ? window->findChild<QTextBrowser*>() : nullptr)
    v->setHtml(QString::fromStdString(html));
}

}  // namespace kest
