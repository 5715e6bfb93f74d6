#pragma once
// The window that shows the local help pages.
#include <QMainWindow>
#include <QPointer>

class QTextBrowser;

namespace kest {

class THelpBrowserForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit THelpBrowserForm(QWidget* parent = nullptr);
  // A help file path, optionally followed by "#t=" and a topic of the help folder (folders written %2F):
  // the topic page is shown, or the file itself when the topic is not there.
  void OpenHelpFile(const std::string& filePath);
  QString ShownFile() const;

 private:
  QTextBrowser* FBrowser;
  QPointer<QWidget> FOwner;  // the window that made it, which it goes with
};

// The help file a path with a "#t=" topic names; topics that leave the help folder are refused (the index
// page is shown instead).
std::string HelpFileOfAddress(const std::string& filePath);

// Help asked for from a modal dialog (an options dialog's Help button) would open behind it and take no
// input while the dialog waits: the help window is made a window of that dialog, which puts it in front and
// out of the dialog's block; without a modal dialog it belongs to its owner (none: to no window), so that it
// does not outlive the window that made it.
void KeepHelpWindowUsable(QWidget* help, QWidget* owner = nullptr);

}  // namespace kest
