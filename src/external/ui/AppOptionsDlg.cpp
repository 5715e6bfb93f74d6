/*
 * Wraps an options grid in a modal window and turns the grid's model back into command-line
 * arguments, analysis-options text or JSON. Settings are loaded into the frame first, then the
 * window is shown, and the result of the modal loop tells the caller how it ended: mrOk from save
 * or compute, mrCancel, or mrRetry from restore. The window keeps no copy of the settings, so they
 * can be read after it closes for as long as the object lives.
 */
#include "external/ui/AppOptionsDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "analysis/ui/OptionsGridFrame.h"
#include "core/HelpFiles.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {

// The owner both owns the action and lists it, so a shortcut works, and the action can be
// triggered, even when it sits on no toolbar.
QAction* MakeAction(QWidget* owner, const char* name, const char* caption, const char* hint) {
  auto* a = new QAction(QString::fromUtf8(caption), owner);
  a->setObjectName(QString::fromUtf8(name));
  a->setToolTip(QString::fromUtf8(hint));
  a->setStatusTip(QString::fromUtf8(hint));
  owner->addAction(a);
  return a;
}

constexpr int kMinimumWidth = 420;

}  // namespace

TAppOptions::TAppOptions(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AppOptions"));
  setWindowTitle(QStringLiteral("Options"));
  setMinimumWidth(kMinimumWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FNote = new QLabel(this);
  FNote->setObjectName(QStringLiteral("NoteLabel"));
  FNote->setWordWrap(true);
  FNote->setContentsMargins(8, 6, 8, 2);
  FNote->hide();
  layout->addWidget(FNote);
  FFrame = new TOptionsGridFrame(this);
  layout->addWidget(FFrame, 1);
  FHelp = MakeAction(this, "HelpAction", "&Help", "Display the help documentation");
  FSave = MakeAction(this, "SaveSettingsAction", "&Save Settings...",
                     "Save the current settings to an analysis options (.kao) file");
  FCancel = MakeAction(this, "CancelAction", "&Cancel", "Cancel your changes");
  FRestore = MakeAction(this, "RestoreDefaultsAction", "&Restore Defaults",
                        "Restore all settings to their defaults");
  FCompute = MakeAction(this, "ComputeAction", "&Compute", "Launch the analysis with the current settings");
  FHelp->setShortcut(QKeySequence(Qt::Key_F1));
  SetDlgImageIndex(FHelp, kDlgImageHelp);
  SetDlgImageIndex(FCancel, kDlgImageCancel);
  SetDlgImageIndex(FCompute, kDlgImageOk);
  FButtons = new QWidget(this);
  FButtons->setObjectName(QStringLiteral("ButtonsPanel"));
  FToolBar = new QToolBar(FButtons);
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* a : {FHelp, FRestore, FCancel, FCompute}) FToolBar->addAction(a);
  KeepToolbarCentred(FToolBar, 4);
  layout->addWidget(FButtons);
  connect(FHelp, &QAction::triggered, this, [this] { ShowHelpPageForContext(FHelpContext); });
  connect(FSave, &QAction::triggered, this, [this] { done(mrOk); });
  connect(FCompute, &QAction::triggered, this, [this] { done(mrOk); });
  connect(FCancel, &QAction::triggered, this, [this] { done(mrCancel); });
  connect(FRestore, &QAction::triggered, this, [this] { done(mrRetry); });
}

TAppOptions::~TAppOptions() = default;

bool TAppOptions::LoadJsonSettings(const std::string& fileName, int dataType) {
  return FFrame->LoadSettingsFromJsonFile(fileName, static_cast<TSnTokenCode>(dataType));
}

std::vector<std::string> TAppOptions::GetCommandLineOptions() const {
  TStringList lines;
  FFrame->Model().GetCommandLineArgs(lines);
  return lines.ToVector();
}

std::vector<std::string> TAppOptions::GetAnalysisOptionsText(
    const std::vector<TProcessType>& processTypes) const {
  TStringList lines;
  FFrame->Model().WriteAnalysisOptions(lines, processTypes);
  return lines.ToVector();
}

// A model with no settings gives an empty string, not an empty JSON object, so a caller can test
// for "nothing to save" with empty().
std::string TAppOptions::GetJsonText() const {
  const auto json = FFrame->Model().ToJson();
  if (json.value("Count", 0) == 0) return {};
  return json.dump(1);
}

int TAppOptions::ShowModal() {
  return exec();
}

// Ten rows of 24 pixels with a hidden header and a frame width of 1 need 240 + 0 + 2 + 4 = 246,
// plus the button panel and toolbar hints. Columns of 100, 150 and 120 give 378, which a minimum
// width of 420 overrides.
void TAppOptions::ResizeToFitGrid() {
  FFrame->AutoSizeColumns();
  QTableView* grid = FFrame->Grid();
  const int extra = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->height() : 0;
  const int h = FFrame->Model().RowCount() * FFrame->RowHeight() + extra + 2 * grid->frameWidth() + 4 +
                FButtons->sizeHint().height() + FToolBar->sizeHint().height();
  int columns = 0;
  for (int c = 0; c < 3 && c < grid->model()->columnCount(); ++c) columns += grid->columnWidth(c);
  const int w = std::max(minimumWidth(), columns + 8);
  // The note wraps, so its height is known only once the width is settled.
  resize(w, h + (FNote->isHidden() ? 0 : FNote->heightForWidth(w)));
  FFrame->FitColumns();
}

void TAppOptions::SetNote(const std::string& text) {
  FNote->setText(QString::fromStdString(text));
  FNote->setHidden(text.empty());
}

QString TAppOptions::Note() const {
  return FNote->isHidden() ? QString() : FNote->text();
}

// The pictures change the toolbar's size, so they are applied before it is measured, and the new
// minimum width must stand before ResizeToFitGrid reads it.
void TAppOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(FToolBar);
  FToolBar->adjustSize();
  setMinimumWidth(std::max(kMinimumWidth, FToolBar->sizeHint().width()));
  FFrameShown = true;
  ResizeToFitGrid();
}

void TAppOptions::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FFrame->FitColumns();
}

// The callback runs after the base class has hidden the window and stored the result, but before
// ShowModal returns to its caller.
void TAppOptions::done(int result) {
  FFrameShown = false;
  QDialog::done(result);
  if (result == mrRetry && OnRestoreDefaults) OnRestoreDefaults(RestoreDefaultsFlag);
}

void InstallAppOptionsFactory() {
  // The owner arrives as void*, so it must have been converted from a QWidget pointer: a pointer
  // to another base could carry a different address.
  SetAppOptionsFactory([](void* owner) -> std::unique_ptr<IAppOptionsWindow> {
    return std::make_unique<TAppOptions>(static_cast<QWidget*>(owner));
  });
}

}  // namespace kest
