#include "results/ui/CaptionWindow.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextBrowser>
#include <QUrl>

#include "core/ExcelWrite.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "core/ui/UIServicesQt.h"
#include "results/D_DisplayMatrix.h"
#include "shell/WindowFactories.h"

namespace kest {

std::string GenerateMatrixCaption(TD_DisplayMatrix& matrix, const std::string& windowCaption) {
  if (!matrix.LegendGenerator) return "";
  IMatrixCaption& caption = *matrix.LegendGenerator;
  caption.ResetDataConditions();
  caption.SetFlag("isDataLowerLeft", matrix.isDataLowerLeft ? "True" : "False");
  caption.SetFlag("HasInvalidData", matrix.HasInvalidData() ? "True" : "False");
  caption.SetFlag("HasStdErr", matrix.NoStdErr ? "False" : "True");
  caption.SetFlag("Caption", windowCaption);
  return caption.GenerateLegendAndReferences();
}

QWidget* ShowCaptionWindow(const std::string& html, QWidget* parent) {
  auto* w = new QMainWindow(parent);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setObjectName(QStringLiteral("CaptionWindow"));
  w->setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Caption"));
  auto* view = new QTextBrowser(w);
  view->setOpenLinks(false);
  view->setOpenExternalLinks(false);
  view->setHtml(QString::fromStdString(html));
  w->setCentralWidget(view);
  w->resize(800, 400);
  w->show();
  return w;
}

void InstallResultWindowStandIns() {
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
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return false;
  return QDesktopServices::openUrl(url);
}

std::string OldVersionDownloadAddress() {
  return QSettings().value(QStringLiteral("OldVersions/DownloadAddress")).toString().trimmed().toStdString();
}

}  // namespace kest
