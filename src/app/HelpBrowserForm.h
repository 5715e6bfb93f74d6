#pragma once
// The window that shows the local help pages.
#include <QMainWindow>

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
};

// The help file a path with a "#t=" topic names; topics that leave the help folder are refused (the index
// page is shown instead).
std::string HelpFileOfAddress(const std::string& filePath);

}  // namespace kest
