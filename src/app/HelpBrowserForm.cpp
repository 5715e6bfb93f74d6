#include "app/HelpBrowserForm.h"

#include <QApplication>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>
#include <filesystem>

#include "core/SafeText.h"
#include "core/VersionInfo.h"

namespace kest {

std::string HelpFileOfAddress(const std::string& filePath) {
  const auto mark = filePath.find("#t=");
  if (mark == std::string::npos) return filePath;
  const std::string index = filePath.substr(0, mark);
  const std::string topic =
      QUrl::fromPercentEncoding(QByteArray::fromStdString(filePath.substr(mark + 3))).toStdString();
  const std::filesystem::path folder = std::filesystem::path(index).parent_path();
  std::error_code ec;
  try {
    const std::filesystem::path page = SafeChildPath(folder, topic);
    if (std::filesystem::is_regular_file(page, ec)) return page.string();
  } catch (const std::exception&) {
  }
  return index;
}

void KeepHelpWindowUsable(QWidget* help, QWidget* owner) {
  if (!help) return;
  QWidget* modal = QApplication::activeModalWidget();
  // A dialog of the help window itself needs no such relation (it would make a loop).
  for (QWidget* w = modal; w; w = w->parentWidget())
    if (w == help) modal = nullptr;
  // The widget layer keeps a window transient for its parent widget's window: the dialog becomes the
  // parent for as long as it is the one asking.
  QWidget* parent = modal ? modal : owner;
  if (help->parentWidget() != parent) help->setParent(parent, help->windowFlags() | Qt::Window);
}

THelpBrowserForm::THelpBrowserForm(QWidget* parent)
    : QMainWindow(parent, Qt::Window), FBrowser(new QTextBrowser(this)), FOwner(parent) {
  setObjectName(QStringLiteral("THelpBrowserForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Help"));
  FBrowser->setOpenLinks(true);
  FBrowser->setOpenExternalLinks(true);
  setCentralWidget(FBrowser);
  resize(900, 650);
}

void THelpBrowserForm::OpenHelpFile(const std::string& filePath) {
  FBrowser->setSource(QUrl::fromLocalFile(QString::fromStdString(HelpFileOfAddress(filePath))));
  KeepHelpWindowUsable(this, FOwner);
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
}

QString THelpBrowserForm::ShownFile() const {
  return FBrowser->source().toLocalFile();
}

}  // namespace kest
