#pragma once
// The figure caption of a tree explorer: an HTML view that runs no scripts and follows no links, with the
// commands of the Caption menu that act on its text.
#include <QWidget>
#include <string>

class QPrinter;
class QTextBrowser;

namespace kest {

class TCaptionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TCaptionPanel(QWidget* parent = nullptr);

  QTextBrowser* Viewer() const { return FViewer; }
  void SetHtml(const std::string& html);
  std::string PlainText() const;
  // The whole caption to the clipboard, as HTML and plain text.
  void CopyToClipboard() const;
  // Writes the caption's plain text straight to the file; the clipboard keeps what it held.
  void SaveToTextFile(const std::string& fileName) const;
  // Draws the caption on the printer's page, 100 printer pixels in from the top left.
  void PrintTo(QPrinter& printer) const;

 private:
  QTextBrowser* FViewer;
};

// A separate caption window of one tree box; it hides on close and lives as long as its owner.
QWidget* NewCaptionWindow(QWidget* owner, const QString& title);
void SetCaptionWindowHtml(QWidget* window, const std::string& html);

}  // namespace kest
