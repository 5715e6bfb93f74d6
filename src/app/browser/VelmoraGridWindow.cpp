/*
 * Registers a factory that builds a results window with an HTML caption page and the grid image
 * beneath it.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <algorithm>

#include "app/VelmoraResults.h"
#include "app/browser/KestBrowserForm.h"
#include "shell/ui/BrowserWindows.h"

namespace kest {

void InstallVelmoraGridWindow() {
  SetVelmoraGridWindowFactory([](const std::string& html, const std::string& image, const std::string& title,
                                 const std::string& documentTitle) -> QWidget* {
    TKestBrowserFrm* w = CreateBrowserWindowOfMainForm(bmResults, true);
    w->ExportBaseName = documentTitle;
    w->LoadHtml(html);
    w->ShowImage(image);
    // The model grid goes under its caption page.
    if (auto* panel = w->findChild<QWidget*>(QStringLiteral("ImagePanel")))
      if (auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget())) splitter->addWidget(panel);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Leaves 100 units of the screen's height free and caps the window at 800: 768 available gives
    // 668, 1080 gives 800. Without a screen the assumed 900 also gives 800.
    const int screenHeight = screen ? screen->availableGeometry().height() : 900;
    w->SetScaledSize(900, std::min(screenHeight - 100, 800));
    w->ResultTitle = title;
    w->setWindowTitle(QString::fromStdString(title));
    return w;
  });
}

}  // namespace kest
