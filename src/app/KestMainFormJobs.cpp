// The remote codon-selection jobs of this installation: their queue file, the "Job Results" menu of the
// Datamonkey side button, and the one browser window that shows a job's page.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

#include "app/KestMainForm.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "external/WizardHost.h"
#include "shell/ui/BrowserWindows.h"

namespace kest {

namespace {

constexpr const char* kSlacCaption = "Datamonkey - SLAC";

// IDs join the service's address: only the service's own letters may.
bool IsJobId(const std::string& id) {
  // An empty ID has to be refused separately, because all_of is true for an empty range. With
  // these ranges "ab_1-Z" passes, while "ab/1", "a.b" or an accented letter fails, so an ID cannot
  // add a path step or a query to the address.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

}  // namespace

std::string TKestForm::SlacResultsAddress() {
  return SettingOr("KEST_DATAMONKEY_RESULTS_URL", "https://www.datamonkey.org/slac/");
}

void TKestForm::InstallWizardHost() {
  TWizardHost host;
  host.AddIqTreeResult = [this](std::unique_ptr<TIQTreeLink> link) { AddIqTreeResult(std::move(link)); };
  host.ShowSlacResults = [this](const std::string& address, const std::string& jobPath) {
    // OpenSLACWindow takes no argument and reads FSlacResultUrl, so the address must be stored
    // before the call.
    FSlacResultUrl = address;
    OpenSLACWindow();
    UpdateJobQueueList(jobPath);
  };
  host.OpenWebPage = [this](const std::string& address, const std::string& caption) {
    OpenWebPage(bmFurtherWeb, address, caption, false, caption);
  };
  SetWizardHost(std::move(host));
}

void TKestForm::InitJobQueue() {
  // The callback gives each item it receives a menu action and stores that action in MenuItem,
  // which AppendToJobQueue casts back to QAction when it drops the oldest job. The display text
  // doubles as the job ID when the item is clicked.
  FJobQueue =
      std::make_unique<TJobQueueList>(GetPrivateFilePath(kJobQueueFile), [this](TRecentlyUsedItem& item) {
        QAction* a = FJobResultsMenu->addAction(QString::fromStdString(item.DisplayName));
        a->setObjectName(QStringLiteral("JobQueueItem"));
        a->setToolTip(QString::fromStdString(item.FileName));
        a->setStatusTip(QString::fromStdString(item.FileName));
        connect(a, &QAction::triggered, this, [this, a] { JobQueueMenuItemClick(a); });
        item.MenuItem = a;
      });
  FJobResultsMenu->menuAction()->setVisible(FJobQueue->Count() > 0);
}

void TKestForm::UpdateJobQueueList(const std::string& jobId) {
  FSlacJobId = jobId;
  AppendToJobQueue(jobId);
}

void TKestForm::AppendToJobQueue(const std::string& jobId) {
  // Before InitJobQueue has run there is no list to add to; an ID already listed is not added
  // twice.
  if (!FJobQueue || FJobQueue->Contains(jobId)) return;
  if (!IsJobId(jobId)) {
    UI().ShowErrorMessage("The job ID \"" + jobId + "\" was not kept: it holds characters no job ID has.");
    return;
  }
  // A full list makes room by dropping its oldest job.
  if (FJobQueue->Count() >= FJobQueue->MaxCount) {
    // The action is fetched first because removing the item gives up the entry that points to it.
    // deleteLater leaves the action alive until control returns to the event loop.
    auto* oldest = static_cast<QAction*>(FJobQueue->GetItem(0)->MenuItem);
    FJobQueue->RemoveByMenuItem(oldest);
    FJobResultsMenu->removeAction(oldest);
    oldest->deleteLater();
  }
  FJobQueue->Add(jobId);
  FJobResultsMenu->menuAction()->setVisible(true);
}

void TKestForm::OpenSLACWindow() {
  QWidget* window = OpenWebPage(bmFurtherWeb, FSlacResultUrl, kSlacCaption, false, kSlacCaption);
  // Without a window the fields keep their earlier values.
  if (!window) return;
  FSlacWindow = window;
  FSlacWindowOpen = true;
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this] { OnSlacWindowClosed(); });
}

void TKestForm::JobQueueMenuItemClick(QAction* item) {
  if (!item) return;
  // One results window serves the whole menu: while it is open, a click brings it forward and
  // loads nothing.
  if (FSlacWindow && FSlacWindowOpen) {
    FSlacWindow->show();
    FSlacWindow->raise();
    FSlacWindow->activateWindow();
    return;
  }
  // The ID is checked again here because menu items may come from the queue file, without passing
  // the check in AppendToJobQueue.
  const std::string jobId = item->text().toStdString();
  if (!IsJobId(jobId)) {
    UI().ShowErrorMessage("The job ID \"" + jobId +
                          "\" holds characters no job ID has: its page is not opened.");
    return;
  }
  FSlacResultUrl = SlacResultsAddress() + jobId;
  OpenSLACWindow();
}

void TKestForm::OnSlacWindowClosed() {
  if (FSlacWindow) FSlacWindow->removeEventFilter(this);
  FSlacWindow = nullptr;
  FSlacWindowOpen = false;
}

void TKestForm::PopUpBesideSideButton(QWidget* button, QMenu* menu) {
  const QWidget* box = button->parentWidget();
  const QPoint corner = box->mapToGlobal(QPoint(0, 0));
  // The menu's right edge meets the left edge of the button's box. With the box at 300 and a menu
  // 180 wide, x is 120; with the box at 100 it would be -80, so 0 is used.
  const int x = corner.x() - menu->sizeHint().width();
  const int y = corner.y() + FTrayToolbar->height() + button->y() + button->height();
  menu->popup(QPoint(std::max(0, x), y));
}

}  // namespace kest
