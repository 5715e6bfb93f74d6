/*
 * Builds the results menu of an IQ-TREE link and carries out, through one shared host object, what
 * the link asks of the windows. Two process-wide maps keyed by the link's address hold the state:
 * the menus and the watched tree windows. AttachTreeWindow registers a window and asks its tree
 * form to build the menu. The entries leave when the window is destroyed, the menu is removed or
 * the link reports its end through LinkDestroyed.
 */
#include "external/ui/IQTreeResultsMenu.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QTabBar>
#include <map>

#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "explorers/ui/EditorForm.h"
#include "external/IQTreeLink.h"
#include "shell/WindowFactories.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {

namespace {

TFolderChooser& FolderChooser() {
  static TFolderChooser chooser = [](const std::string& start) {
    return QFileDialog::getExistingDirectory(nullptr,
                                             QStringLiteral("Select a folder for the IQ-TREE2 results"),
                                             QString::fromStdString(start))
        .toStdString();
  };
  return chooser;
}

// The menu belongs to its owner widget and can be deleted with it, so the map holds a QPointer,
// which then reads as null instead of dangling.
std::map<TIQTreeLink*, QPointer<QMenu>>& Menus() {
  static std::map<TIQTreeLink*, QPointer<QMenu>> menus;
  return menus;
}

// The links whose tree window is watched; a link leaves when it goes or its window closes.
std::map<TIQTreeLink*, QWidget*>& Watches() {
  static std::map<TIQTreeLink*, QWidget*> watches;
  return watches;
}

class TResultsHost : public IIQTreeResultsHost {
 public:
  void ShowTreePage(TIQTreeLink& link, bool consensus) override {
    auto* w = static_cast<TTreeViewForm*>(link.TreeWindow);
    if (!w) return;
    w->show();
    w->raise();
    w->activateWindow();
    QTabBar* tabs = w->TreeTabControl();
    const int page = consensus ? 1 : 0;
    // With a single tab, consensus gives page 1, the test 1 < 1 fails and the current tab stays.
    if (tabs && page < tabs->count()) tabs->setCurrentIndex(page);
  }
  void OpenInTextEditor(const std::string& fileName) override {
    if (!OpenFileInEditor(fileName)) UI().ShowErrorMessage("Unable to open " + fileName);
  }
  void CloseTextEditorPages(const std::vector<std::string>& fileNames) override {
    for (const std::string& f : fileNames) CloseFileInEditor(f);
  }
  bool ChooseFolder(std::string& folder) override {
    const std::string chosen = FolderChooser()(folder);
    if (chosen.empty()) return false;
    folder = chosen;
    return true;
  }
  void RemoveResultsMenu(TIQTreeLink& link) override {
    auto it = Menus().find(&link);
    if (it == Menus().end()) return;
    // deleteLater waits for the event loop, so an item of this very menu can lead here while its
    // click is still being handled.
    if (it->second) it->second->deleteLater();
    Menus().erase(it);
  }
  void CloseTreeWindow(TIQTreeLink& link) override {
    if (auto* w = static_cast<QWidget*>(link.TreeWindow)) w->close();
  }
  void LinkDestroyed(TIQTreeLink& link) override {
    if (auto it = Watches().find(&link); it != Watches().end())
      if (auto* form = qobject_cast<TTreeViewForm*>(it->second)) form->ForgetIQTreeLink();
    Watches().erase(&link);
    Menus().erase(&link);
  }
};

}  // namespace

QMenu* TIQTreeResultsMenuBuilder::BuildMenu(TIQTreeLink& link, QWidget* owner,
                                            std::function<void(QAction*)> click, int tag) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QStringLiteral("IQTreeResultsMenu"));
  menu->setToolTipsVisible(true);
  for (const TResultsMenuItem& item : link.ResultsMenuItems()) {
    QAction* a = menu->addAction(QString::fromStdString(item.Caption));
    a->setToolTip(QString::fromStdString(item.Hint));
    a->setStatusTip(QString::fromStdString(item.Hint));
    a->setEnabled(item.Enabled);
    if (!item.Enabled) continue;
    a->setData(tag);
    // The menu is the connection's context, so the handler ends with it. Disabled items were
    // skipped above and carry neither tag nor handler.
    QObject::connect(a, &QAction::triggered, menu, [click, a] {
      if (click) click(a);
    });
  }
  Menus()[&link] = menu;
  link.HasResultsMenu = true;
  return menu;
}

void AttachTreeWindow(TIQTreeLink& link, QWidget* window) {
  if (!qobject_cast<TTreeViewForm*>(window))
    throw EKestError(std::string("Application Error: expected TTreeViewForm but got ") +
                     (window ? window->metaObject()->className() : "nil"));
  Watches()[&link] = window;
  TIQTreeLink* l = &link;
  // The window deletes itself once a close is accepted: that is when the results go.
  QObject::connect(window, &QObject::destroyed, [l, window] {
    // The link may be gone by now, so l is only a lookup key until the map confirms it:
    // LinkDestroyed erases the entry of a dead link, and a link attached to another window since
    // holds a different value.
    auto it = Watches().find(l);
    if (it == Watches().end() || it->second != window) return;
    Watches().erase(it);
    if (l->TreeWindow == static_cast<void*>(window)) l->ClearResults();
  });
  link.AttachTreeWindow(window);
  static_cast<TTreeViewForm*>(window)->BuildIQTreeResultsMenu(link);
}

TFolderChooser SetIQTreeFolderChooser(TFolderChooser chooser) {
  TFolderChooser old = FolderChooser();
  FolderChooser() = std::move(chooser);
  return old;
}

void InstallIQTreeResultsHost() {
  // A pointer to the host is handed out, so it must outlive this call; repeated calls pass the
  // same object.
  static TResultsHost host;
  SetIQTreeResultsHost(&host);
}

}  // namespace kest
