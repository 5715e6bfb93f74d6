/*
 * Connects the sparse-learning runs to the main window, the text editor and the model-grid
 * windows. InstallVelmora registers callbacks that keep the main window's pointer, so
 * ReleaseVelmora has to clear them before that window goes. The grid factory and the folder
 * chooser are replaceable functions held in local statics. A grid window reports its closing
 * through an event filter, which is silenced first when the results set itself closes the window.
 */
#include "app/VelmoraResults.h"

#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "analysis/CommandWindows.h"
#include "app/KestMainForm.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "explorers/ui/EditorForm.h"
#include "external/TobrelLinker.h"
#include "external/ui/VelmoraOptionsDlg.h"
#include "methods/VelmoraExampleFiles.h"
#include "shell/ui/BrowserWindows.h"
#include "treeexplorer/VelmoraLaunch.h"

namespace kest {

namespace {

// Empty until a factory is set, and ShowModelGrid throws in that state. A local static is made at
// first use, so callers need not care about the start-up order of globals.
TVelmoraGridWindowFactory& GridFactory() {
  static TVelmoraGridWindowFactory factory;
  return factory;
}

TVelmoraFolderChooser& FolderChooser() {
  static TVelmoraFolderChooser chooser = [](const std::string& start) {
    return QFileDialog::getExistingDirectory(nullptr,
                                             QStringLiteral("Select a folder for the Velmora results"),
                                             QString::fromStdString(start))
        .toStdString();
  };
  return chooser;
}

// Tells a results set that its model-grid window closed.
class TCloseWatch : public QObject {
 public:
  // The watch is a child of the window, so it is deleted with it and needs no owner elsewhere.
  TCloseWatch(QWidget* window, std::function<void()> onClosed)
      : QObject(window), FOnClosed(std::move(onClosed)) {
    window->installEventFilter(this);
  }
  void Detach() { FOnClosed = nullptr; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && FOnClosed) {
      // The callback is taken out before it is called, so it runs once even if it leads to another
      // close event. A moved-from function has no defined content, hence the explicit null.
      auto f = std::move(FOnClosed);
      FOnClosed = nullptr;
      f();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FOnClosed;
};

class TVelmoraHost : public IVelmoraResultsHost {
 public:
  bool ChooseFolder(std::string& folder) override {
    // A missing chooser and a cancelled question both give an empty text; the caller's folder then
    // stays unchanged.
    const std::string chosen = FolderChooser() ? FolderChooser()(folder) : std::string();
    if (chosen.empty()) return false;
    folder = chosen;
    return true;
  }
  // The pointer returned is the window's QWidget pointer. The methods below cast it straight back
  // to that type, so they must be given this same value.
  void* ShowModelGrid(const std::string& html, const std::string& image, const std::string& title,
                      const std::string& documentTitle, std::function<void()> onClosed) override {
    if (!GridFactory()) throw EKestError("The browser window is not available in this build");
    QWidget* w = GridFactory()(html, image, title, documentTitle);
    if (!w) throw EKestError("no window was made");
    new TCloseWatch(w, std::move(onClosed));
    w->show();
    return w;
  }
  void BringToFront(void* window) override {
    auto* w = static_cast<QWidget*>(window);
    // Restores only a minimised window, so that a maximised one keeps its size.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
  }
  void CloseWindow(void* window) override {
    auto* w = static_cast<QWidget*>(window);
    // Detached before closing; otherwise close() would call onClosed for a close the caller asked
    // for itself.
    Detach(w);
    w->close();
  }
  void DetachWindow(void* window) override { Detach(static_cast<QWidget*>(window)); }
  bool EditorHasTab(const std::string& caption) override {
    TEditorForm* e = EditorForm();
    return e && e->IndexOfCaption(caption) >= 0;
  }
  void CloseEditorTab(const std::string& caption) override {
    if (TEditorForm* e = EditorForm()) e->CloseCaption(caption);
  }
  void CloseEditorWhenUnmodified() override {
    TEditorForm* e = EditorForm();
    if (e && e->isVisible() && e->CountModifiedTabs() == 0) e->close();
  }

 private:
  static void Detach(QWidget* w) {
    // The watch is a direct child of the window. It has no Q_OBJECT macro, so dynamic_cast finds
    // it and qobject_cast would not do.
    for (QObject* child : w->children())
      if (auto* watch = dynamic_cast<TCloseWatch*>(child)) watch->Detach();
  }
};

TVelmoraHost& Host() {
  static TVelmoraHost host;
  return host;
}

}  // namespace

// Returns the factory that was set before, so a caller can put it back later.
TVelmoraGridWindowFactory SetVelmoraGridWindowFactory(TVelmoraGridWindowFactory factory) {
  std::swap(GridFactory(), factory);
  return factory;
}

TVelmoraFolderChooser SetVelmoraFolderChooser(TVelmoraFolderChooser chooser) {
  std::swap(FolderChooser(), chooser);
  return chooser;
}

void InstallVelmora(TKestForm& form) {
  SetVelmoraResultsHost(&Host());
  TKestForm* f = &form;
  RegisterVelmoraLauncher([f](const TVelmoraRequest& request) {
    ShowVelmoraOptions(
        request, [f](TKESTThread& t) { f->VelmoraDone(t); }, f);
  });
  RegisterCommandWindowFactory(cwEslOptions, [f](TCommandWindowRequest&) {
    ShowEslOptions([f](TKESTThread& t) { f->VelmoraDone(t); }, f);
  });
  SetVelmoraHelpOpener([](const std::string& url, const std::string& caption) {
    TBrowserWindowRequest r;
    r.Url = url;
    r.TabCaption = caption;
    OpenBrowserWindow(r, "the sparse-learning documentation");
  });
}

void ReleaseVelmora() {
  RegisterVelmoraLauncher(nullptr);
  RegisterCommandWindowFactory(cwEslOptions, nullptr);
  SetVelmoraHelpOpener(nullptr);
  SetVelmoraResultsHost(nullptr);
}

void StartVelmoraExampleFiles() {
  auto t = std::make_unique<TVelmoraExampleFiles>();
  t->OnTerminate = [](TKESTThread& th) {
    // The cast holds because this handler is set on the object made just above.
    auto& e = static_cast<TVelmoraExampleFiles&>(th);
    if (!e.Success) UI().ShowErrorMessage("Failed to set up the Velmora example files: " + e.LastError);
  };
  TKESTThread::StartFreeOnTerminate(std::move(t));
}

}  // namespace kest
