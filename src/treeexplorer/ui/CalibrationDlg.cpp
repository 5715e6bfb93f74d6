/*
 * Edits a list of time calibrations, either divergence times of inner nodes or sample times of
 * tips, beside the tree they belong to. FCalibrations is the model and the active list widget
 * mirrors it row for row, so one index serves both. A typical change alters the model, rebuilds or
 * renames the rows, then sends markers to the tree box and repaints. FUpdating mutes the widget
 * handlers while code fills the widgets; FBusy blanks the rows and blocks a second finish.
 * Finishing checks the list and hands it to the callbacks set by the owner.
 */
#include "treeexplorer/ui/CalibrationDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/ui/NonModalMessageDlg.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/HelpKey.h"
#include "core/ui/KestWindowInfo.h"
#include "data/TipDatesFinder.h"
#include "divtime/ui/CalibrationParamsDlg.h"
#include "divtime/ui/ParseTipDatesForm.h"
#include "shell/WindowFactories.h"
#include "tree/CalibrationReader.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/CalibrationEditorRules.h"
#include "treeexplorer/ui/QuarvestSearchFace.h"
#include "treeexplorer/ui/TreeExplorerHost.h"

namespace kest {

namespace {

constexpr const char* kSessionIni = "Private/Ini/KestSessionFile.ini";
// $8C8225, $808080 and $003AC2 as the form keeps them ($BBGGRR).
const QColor kTimesColour(0x25, 0x82, 0x8C);
const QColor kInvalidColour(0x80, 0x80, 0x80);
// In $BBGGRR order $003AC2 is blue 00, green 3A and red C2, so the bytes are turned round for
// QColor.
const QColor kLinkColour(0xC2, 0x3A, 0x00);
constexpr int kCalibrationRole = Qt::UserRole + 1;

// One row: the check box, the times in bold teal, then the name (grey when invalid).
class TCalibrationRowDelegate : public QStyledItemDelegate {
 public:
  // Keeps references to the dialog's own pointer and busy flag instead of copies, so a paint sees
  // their state at that moment. The list widget that owns the delegate must therefore not paint
  // once those dialog members are gone.
  TCalibrationRowDelegate(const std::unique_ptr<TCalibrations>& list, const bool& busy, QObject* parent)
      : QStyledItemDelegate(parent), FList(list), FBusy(busy) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // While FBusy is set the rows stay blank, as the finishing steps change the model underneath.
    // The range test covers the moments when the widget has more rows than the model, as in
    // DeleteCalibration, which drops the calibration first and its row afterwards.
    if (FBusy || !FList) return;
    const int row = index.row();
    if (row < 0 || row >= FList->Count()) return;
    const TCalibrationTime& c = *FList->GetCalibration(row);
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    QStyleOptionButton box;
    // The box is 14 pixels square, one pixel in from the left and centred in height. With the row
    // starting at x 0 and its centre at y 11 it covers x 1 to 14 and y 4 to 17. The click and
    // double-click handlers treat x from left to left + 16 as the box, so a change of this size
    // has to be made there too.
    box.rect = QRect(option.rect.left() + 1, option.rect.center().y() - 7, 14, 14);
    box.state = QStyle::State_Enabled | (c.IsSelected ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(kTimesColour);
    const QString times = QString::fromStdString(c.GetTimesDisplayText() + " ");
    int x = option.rect.left() + 14 + 2;
    p->drawText(QRect(x, option.rect.top(), option.rect.width(), option.rect.height()), Qt::AlignVCenter,
                times);
    // The width is measured with the bold font because the times were drawn in it. Measuring with
    // the normal font would usually come out too narrow and let the name run into the times.
    x += QFontMetrics(bold).horizontalAdvance(times) + 4;
    p->setFont(option.font);
    // Validity is tested before selection, so an invalid name stays grey on a highlighted row as
    // well.
    p->setPen(c.IsValid ? (selected ? option.palette.highlightedText().color() : QColor(Qt::black))
                        : kInvalidColour);
    p->drawText(QRect(x, option.rect.top(), option.rect.width(), option.rect.height()), Qt::AlignVCenter,
                QString::fromStdString(c.GetCalibrationName()));
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QFontMetrics m(option.font);
    // A row is at least 22 pixels high, which leaves room for the 14-pixel box with small fonts. A
    // font height of 18 gives 22, 19 gives 23 and 30 gives 34.
    const int h = m.height() < 19 ? 22 : m.height() + 4;
    return {QStyledItemDelegate::sizeHint(option, index).width(), h};
  }

 private:
  const std::unique_ptr<TCalibrations>& FList;
  const bool& FBusy;
};

// Compares by prefix because TypeItem appends "", "2" or "3" to the base names, so an entry from
// any of the type menus is recognised. Callers use it to tell a real choice of type from a null
// sender or some other action, for which the last chosen type applies.
bool IsTypeItemName(const QString& name) {
  for (const char* base : kCalibrationTypeItems)
    if (name.startsWith(QLatin1String(base))) return true;
  return false;
}

}  // namespace

TCalibrationDlg::TCalibrationDlg(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TCalibrationDlg"));
  FCalibrations = std::make_unique<TCalibrations>();
  // Sorting together with dupIgnore makes each list act as a set of names: a taxon used by two
  // calibrations is held once.
  for (TStringList* l : {&FUsedTaxaA, &FUsedTaxaB}) {
    l->Duplicates = dupIgnore;
    l->SetSorted(true);
  }
  // The order of these calls matters. The first two create the actions that BuildControls puts
  // into menus and toolbars, and BuildControls gives its row delegates a reference to
  // FCalibrations, created above. SetCalibrationType comes after them because it shows, hides and
  // renames what they built.
  BuildActions();
  BuildTreeCommands();
  BuildControls();
  SetCalibrationType(ctDivergenceTimes);
  setProperty(kHelpContextPropertyName, 3095);
}

TCalibrationDlg::~TCalibrationDlg() = default;

// F1 is taken here rather than by a window shortcut: docked in the tree explorer, a second F1 shortcut of the
// same window would make both ambiguous. While the focus is inside the editor, its own page wins.
bool TCalibrationDlg::event(QEvent* e) {
  if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 &&
      static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
    // Accepting the ShortcutOverride tells Qt to deliver F1 as a plain key press instead of
    // running a shortcut. The KeyPress that follows triggers the help, so the page opens once for
    // the pair. F1 with Shift, Ctrl or another modifier falls through to the base class.
    e->accept();
    if (e->type() == QEvent::KeyPress) HelpAction->trigger();
    return true;
  }
  return QMainWindow::event(e);
}

// Adds one calibration type to a menu and records the action in FTypeItems. The suffix in the
// object name says what the entry does: "3" calibrates by MRCA, "2" calibrates the selected node,
// and a bare name follows the drop-down button the pointer last entered or pressed.
QAction* TCalibrationDlg::TypeItem(QMenu* menu, int index, const char* suffix) {
  QAction* a = menu->addAction(QString::fromLatin1(kCalibrationTypeCaptions[index]));
  a->setObjectName(QString::fromLatin1(kCalibrationTypeItems[index]) + QString::fromLatin1(suffix));
  FTypeItems.push_back(a);
  const std::string s = suffix;
  connect(a, &QAction::triggered, this, [this, a, s] {
    // Menus with a fixed meaning set the origin themselves just before it is read. The menu shared
    // by both drop-down buttons has no suffix and depends on eventFilter having set the origin
    // before the entry is chosen.
    if (s == "3") FTypeMenuOrigin = NewCalibrationFromMrcaButton;
    if (s == "2") FTypeMenuOrigin = NewCalibrationFromSelectedNodeButton;
    try {
      if (FTypeMenuOrigin == NewCalibrationFromSelectedNodeButton)
        CalibrateSelectedNodeActionExecute(a);
      else
        AddCalibrationActionExecute(a);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  });
  return a;
}

void TCalibrationDlg::BuildActions() {
  // Wraps a command so that no exception derived from std::exception leaves the slot and enters
  // Qt's event loop: it becomes an error message. EAbort ends the command without a message, as it
  // stands for a deliberate stop.
  auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run = std::move(run)] {
      try {
        run();
      } catch (const EAbort&) {
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
    return a;
  };
  LoadDataAction = make("LoadDataAction", "&Import Calibration Data", [this] { LoadDataActionExecute(); });
  ExportCalibrationDataAction = make("ExportCalibrationDataAction", "E&xport Calibration Data",
                                     [this] { ExportCalibrationDataActionExecute(); });
  RemoveCalibrationAction =
      make("RemoveCalibrationAction", "&Delete Calibration", [this] { RemoveCalibrationActionExecute(); });
  ActionClearCalibrations =
      make("ActionClearCalibrations", "C&lear Calibrations", [this] { ActionClearCalibrationsExecute(); });
  RemoveInvalidCalibrationsAction = make("RemoveInvalidCalibrationsAction", "Remove &Invalid Calibrations",
                                         [this] { RemoveInvalidCalibrationsActionExecute(); });
  EditCalibrationAction = make("EditCalibrationItem", "&Edit Calibration", [this] { EditCalibration(); });
  ParseTipDatesAction = make("ParseTipDatesAction", "Extract Sample Times From Names",
                             [this] { ParseTipDatesActionExecute(); });
  OkAction = make("OkAction", "Finished", [this] { CreateQuarvestActionExecute(); });
  CancelAction = make("CancelAction", "Cancel", [this] { CloseActionExecute(); });
  HelpAction = make("HelpAction2", "&Help", [] {
    // The inner catch replaces the general error text with one that names the help browser, so the
    // handler in make does not see this failure.
    try {
      ShowHelpPageForContext(3095);
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Application error: failed to initialize the help browser: ") + e.what());
    }
  });
  AutoSizeAction = make("AutoSizeAction", "Auto Size", [this] { AutoSizeActionExecute(); });
  ActionAutoSizeHoriz =
      make("ActionAutoSizeHoriz", "Auto Size Horizontally", [this] { AutoSizeHorizOrVert(true); });
  ActionAutoSizeVert =
      make("ActionAutoSizeVert", "Auto Size Vertically", [this] { AutoSizeHorizOrVert(false); });
  FirstTimeUserAction =
      make("FirstTimeUserAction", "First Time User? Click Here.", [this] { FirstTimeUserActionExecute(); });
  AskAssistantAction = make("AskAssistantAction", "Ask &Kest Assistant", [] {
    QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
    const QUrl url(ini.value(QStringLiteral("CalibrationDlg/AssistantAddress")).toString());
    // Only web pages are opened from the setting.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
      QDesktopServices::openUrl(url);
    else
      UI().ShowMessage("The address of the Kest assistant is not set");
  });
  CalibrateLeafNodeAction = make("CalibrateLeafNodeItem", "Calibrate Leaf Node", [this] {
    // Dates the focused tip when there is one outside the outgroup. In the other cases, a missing
    // tree included, it falls back to AddCalibrationActionExecute, which for sample times picks a
    // taxon from the combo box.
    if (!FTreeBox || !FTreeBox->IsOTUFocused() || FTreeBox->FocusedNodeIsOutgroup())
      AddCalibrationActionExecute(nullptr);
    else
      CalibrateSelectedNodeActionExecute(nullptr);
  });
  ShowInfoMenuItem = make("ShowInfoMenuItem", "Show &Info", [this] {
    if (FTreeViewForm && isVisible()) FTreeViewForm->Action("ActionInfo")->trigger();
  });
  EditCalibrationPopupItem = make("EditCalibrationPopupItem", "&Edit Calibration", [this] {
    // The popup belongs to a tree node, while EditCalibration works on the current list row, so
    // the row of that node is made current first. If the node has no calibration the current row
    // stays as it was.
    if (FTreeBox) SelectCalibrationAtNode(FTreeBox->FocusIndex);
    EditCalibration();
  });
  DeleteCalibrationPopupItem = make("DeleteCalibrationPopupItem", "&Delete Calibration", [this] {
    if (FTreeBox) SelectCalibrationAtNode(FTreeBox->FocusIndex);
    RemoveCalibrationActionExecute();
  });
  NewSampleTimeItem =
      make("NewSampleTimeItem", "New &Sample Time", [this] { CalibrateSelectedNodeActionExecute(nullptr); });
  QuarvestNameSearchItem =
      make("QuarvestNameSearchItem", "Map NCBI ID", [this] { QuarvestNameSearchActionExecute(); });
  QuarvestNameSearchItem->setToolTip(QStringLiteral("Search the Quarvest database for the selected name"));
  QuarvestTimeSearchItem = make("QuarvestTimeSearchItem", "Fetch Time from Quarvest",
                                [this] { QuarvestTimeSearchActionExecute(QuarvestTimeSearchItem); });
  QuarvestTimeSearchItem->setToolTip(
      QStringLiteral("Search the Quarvest database for an estimated divergence time"));
  EditNcbiIdItem = make("EditNcbiIdItem", "Set/Edit NCBI Id", [this] { EditNcbiIdActionExecute(); });
  EditNcbiIdItem->setToolTip(QStringLiteral("Manually enter/edit the NCBI ID for the selected taxon"));
  QuarvestClearNameItem =
      make("QuarvestClearNameItem", "Clear Mapped Name", [this] { ClearNameMapActionExecute(); });
  QuarvestClearNameItem->setToolTip(
      QStringLiteral("Remove the taxon name search result from the selected taxon"));
  QuarvestClearAllNamesItem = make("QuarvestClearAllNamesItem", "Clear All Mapped Names",
                                   [this] { ClearAllMappedNamesActionExecute(); });
  QuarvestClearAllNamesItem->setToolTip(QStringLiteral("Remove all name mappings"));
}

// The tree toolbar's commands are the host explorer's, run with this window as the sender.
void TCalibrationDlg::BuildTreeCommands() {
  // The host action is looked up by name at each trigger, so a new host set by SetTreeViewForm
  // needs no reconnecting, and without a host nothing happens. The target name is captured as a
  // bare pointer, which is why callers must pass a string literal or something that lives as long.
  // With whileVisible the command is also dropped while this window is hidden.
  auto forward = [this](const char* name, const char* caption, const char* target, bool whileVisible) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, target, whileVisible] {
      if (!FTreeViewForm || (whileVisible && !isVisible())) return;
      FTreeViewForm->Action(target)->trigger();
    });
    return a;
  };
  PointerAction = forward("PointerAction", "Pointer", "ActionPoint", false);
  SwapAction = forward("SwapAction", "Swap", "ActionSwap", false);
  FlipAction = forward("FlipAction", "Flip", "ActionFlip", false);
  SearchAction = forward("SearchAction", "Search", "ActionFindTaxaName", false);
  ResizeAction = forward("ResizeAction", "Resize", "ActionResize", false);
  NodeIdsAction = forward("NodeIdsAction", "Node Ids", "ActionNodeIdsDisplay", false);
  TopologyOnlyAction = forward("TopologyOnlyAction", "Topology Only", "ActionTopology", false);
  CopyToClipboardAction = forward("CopyToClipboardAction", "Copy", "ActionCopy", true);
  ShowInfoAction = forward("ShowInfoAction", "Show Info", "ActionInfo", true);
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("CalibrationDlg"));
  DisplayWelcomeMsgLblAction = new QAction(QStringLiteral("Display First-Time User Link"), this);
  DisplayWelcomeMsgLblAction->setObjectName(QStringLiteral("DisplayWelcomeMsgLblAction"));
  DisplayWelcomeMsgLblAction->setCheckable(true);
  // A missing key counts as ticked, so the link is shown until the user turns it off. The action
  // and the menu item are stored under their own keys.
  DisplayWelcomeMsgLblAction->setChecked(
      ini.value(QStringLiteral("DisplayWelcomeMsgLblAction.Checked"), true).toBool());
  connect(DisplayWelcomeMsgLblAction, &QAction::triggered, this,
          [this] { DisplayWelcomeMsgLblActionExecute(); });
  DisplayWelcomeMsgItem = new QAction(QStringLiteral("Display First-Time User Link"), this);
  DisplayWelcomeMsgItem->setObjectName(QStringLiteral("DisplayWelcomeMsgItem"));
  DisplayWelcomeMsgItem->setCheckable(true);
  DisplayWelcomeMsgItem->setChecked(
      ini.value(QStringLiteral("DisplayWelcomeMsgItem.Checked"), true).toBool());
  // The menu item toggles the action's mark like the link's own menu does.
  connect(DisplayWelcomeMsgItem, &QAction::triggered, this, [this] {
    // setChecked emits toggled but not triggered, so the handler connected to triggered does not
    // run by itself and is called here. It then copies the action's mark to the menu item, which
    // Qt has already toggled on the click.
    DisplayWelcomeMsgLblAction->setChecked(!DisplayWelcomeMsgLblAction->isChecked());
    DisplayWelcomeMsgLblActionExecute();
  });
}

void TCalibrationDlg::DisplayWelcomeMsgLblActionExecute() {
  const bool on = DisplayWelcomeMsgLblAction->isChecked();
  if (WelcomeMsgLbl) WelcomeMsgLbl->setVisible(on);
  DisplayWelcomeMsgItem->setChecked(on);
  // Saved last, when the action and the menu item carry the same mark; earlier, the item's old
  // mark could reach the settings.
  SaveWelcomeSettings();
}

void TCalibrationDlg::SaveWelcomeSettings() const {
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("CalibrationDlg"));
  // Stores the mark and not the label's isVisible(), which is also false whenever the window or
  // tree that contains the label is hidden.
  ini.setValue(QStringLiteral("WelcomeMsgLbl.Visible"), DisplayWelcomeMsgLblAction->isChecked());
  ini.setValue(QStringLiteral("DisplayWelcomeMsgLblAction.Checked"), DisplayWelcomeMsgLblAction->isChecked());
  ini.setValue(QStringLiteral("DisplayWelcomeMsgItem.Checked"), DisplayWelcomeMsgItem->isChecked());
}

// The colour sits inside the rich text, so a hover change means setting the whole text again.
// colour.name() gives the #rrggbb form, "#c23a00" for kLinkColour.
void TCalibrationDlg::SetWelcomeColour(const QColor& colour) {
  if (!WelcomeMsgLbl) return;
  WelcomeMsgLbl->setText(
      QStringLiteral("<a href=\"#\" style=\"color:%1\">First time User? Click Here.</a>").arg(colour.name()));
}

void TCalibrationDlg::AttachFirstTimeUserLink() {
  QWidget* view = FTreeViewForm ? FTreeViewForm->CurrentTreeView() : nullptr;
  if (!view || !WelcomeMsgLbl) return;
  // From here the tree view is the label's parent and would delete it along with itself.
  // DetachFirstTimeUserLink has to bring the label home before that view goes.
  WelcomeMsgLbl->setParent(view);
  QFont f = WelcomeMsgLbl->font();
  f.setPointSize(12);
  WelcomeMsgLbl->setFont(f);
  SetWelcomeColour(kLinkColour);
  WelcomeMsgLbl->adjustSize();
  WelcomeMsgLbl->move(10, 10);
  // setParent hides a widget even if it was visible, so the visibility is set again after the
  // move. raise() then puts the label above the view's other children.
  WelcomeMsgLbl->setVisible(DisplayWelcomeMsgLblAction->isChecked());
  WelcomeMsgLbl->raise();
}

// Returns the floating link to the editor and does nothing if it is already there. It goes in
// right after ToolBar4, where BuildControls first put it: with ToolBar3, ToolBar1 and ToolBar4 at
// 0, 1 and 2 the link gets index 3. As in the attach step, the visibility is set after the change
// of parent.
void TCalibrationDlg::DetachFirstTimeUserLink() {
  if (!FWelcomeHome || !WelcomeMsgLbl || WelcomeMsgLbl->parentWidget() == FWelcomeHome) return;
  WelcomeMsgLbl->setParent(FWelcomeHome);
  if (auto* layout = qobject_cast<QVBoxLayout*>(FWelcomeHome->layout()))
    layout->insertWidget(layout->indexOf(ToolBar4) + 1, WelcomeMsgLbl);
  WelcomeMsgLbl->setVisible(DisplayWelcomeMsgLblAction->isChecked());
}

void TCalibrationDlg::SetStatusControls(QStatusBar* statusBar, QProgressBar* progressBar) {
  // It takes both controls or neither: with one of them missing the window keeps its own pair.
  if (!statusBar || !progressBar) return;
  // setStatusBar frees the window's own bar, with its progress bar.
  setStatusBar(statusBar);
  // The window's former pair must not be used from here on, so both members move to the new
  // controls before ShowProgress or UpdateStatusCounts can reach them.
  StatusBar = statusBar;
  ProgressBar = progressBar;
  progressBar->setRange(0, 100);
  StatusBar->addPermanentWidget(progressBar);
  StatusBar->setMinimumWidth(100);
}

// Sizes the window so that the tree fits beside the editor. For a tree 600 high with bars of 30
// and a status bar of 20, bottom is 50 and the height 600 + 30 + 50 = 680, which the calibrations
// tab raises to 700. On the other tab, group boxes of 450 in all ask for 3 * 30 + 450 + 50 = 590,
// so 680 stands.
void TCalibrationDlg::FitToTree(int treeWidth, int treeHeight) {
  const int editorWidth = centralWidget() ? centralWidget()->sizeHint().width() : 0;
  const int bottom = ToolBar2->sizeHint().height() + (StatusBar ? StatusBar->sizeHint().height() : 0);
  int height = treeHeight + ToolBar4->sizeHint().height() + bottom;
  if (PageControl1->currentWidget() == CalibrationsTab) {
    height = std::max(height, 700);
  } else {
    int groups = 0;
    for (auto* g : SampleTimesTab->findChildren<QGroupBox*>()) groups += g->sizeHint().height();
    height = std::max(height, 3 * ToolBar1->sizeHint().height() + groups + bottom);
  }
  resize(editorWidth + ToolBar3->sizeHint().width() + treeWidth, height);
}

void TCalibrationDlg::UpdateForLittleBootstraps() {
  throw EKestError("Application error: call to deprecated method \"UpdateForLittleBootstraps\"");
}

void TCalibrationDlg::BuildControls() {
  CalibrationPopupMenu = new QMenu(this);
  CalibrationPopupMenu->setObjectName(QStringLiteral("CalibrationPopupMenu"));
  CalibrationPopupMenu->addSection(QStringLiteral("-- Select a calibration type --"));
  // This menu is filled before the other type menus, so its entries come first in FTypeItems.
  // FLastTypeMenuItem below and SetCalibrationType pick their default entries by position in that
  // vector, and a menu built earlier would shift them.
  for (int i = 0; i < kCalibrationTypeItemCount; ++i) TypeItem(CalibrationPopupMenu, i, "");
  FLastTypeMenuItem = FTypeItems.front();

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(LoadDataAction);
  file->addAction(ExportCalibrationDataAction);
  file->addAction(OkAction);
  file->addAction(CancelAction);
  QMenu* calibration = menuBar()->addMenu(QStringLiteral("&Calibration"));
  calibration->setObjectName(QStringLiteral("CalibrationMenu"));
  QMenu* mrca = calibration->addMenu(QStringLiteral("Calibrate &MRCA"));
  mrca->setObjectName(QStringLiteral("NewCalibrationItem"));
  for (int i = 0; i < kCalibrationTypeItemCount; ++i) TypeItem(mrca, i, "3");
  QMenu* node = calibration->addMenu(QStringLiteral("&Calibrate Selected Node"));
  node->setObjectName(QStringLiteral("CalibrateSelectedNode1"));
  for (int i = 0; i < kCalibrationTypeItemCount; ++i) TypeItem(node, i, "2");
  for (QAction* a : {CalibrateLeafNodeAction, RemoveCalibrationAction, ActionClearCalibrations,
                     RemoveInvalidCalibrationsAction, EditCalibrationAction, ParseTipDatesAction})
    calibration->addAction(a);
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("ViewMenu"));
  for (QAction* a : {PointerAction, SwapAction, FlipAction, ResizeAction, NodeIdsAction, TopologyOnlyAction,
                     AutoSizeAction, ActionAutoSizeHoriz, ActionAutoSizeVert})
    view->addAction(a);
  view->addSeparator();
  view->addAction(DisplayWelcomeMsgItem);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(CopyToClipboardAction);
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addAction(SearchAction);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  for (QAction* a : {HelpAction, FirstTimeUserAction, AskAssistantAction}) help->addAction(a);

  TreePopupMenu = new QMenu(this);
  TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  CalibrateNodePopupItem = TreePopupMenu->addMenu(QStringLiteral("&Create Calibration"));
  CalibrateNodePopupItem->setObjectName(QStringLiteral("CalibrateNodePopupItem"));
  for (int i = 0; i < kCalibrationTypeItemCount; ++i) TypeItem(CalibrateNodePopupItem, i, "2");
  for (QAction* a : {EditCalibrationPopupItem, DeleteCalibrationPopupItem, NewSampleTimeItem})
    TreePopupMenu->addAction(a);
  TreePopupMenu->addSeparator();
  for (QAction* a : {QuarvestNameSearchItem, QuarvestTimeSearchItem, EditNcbiIdItem, QuarvestClearNameItem,
                     QuarvestClearAllNamesItem})
    TreePopupMenu->addAction(a);
  TreePopupMenu->addSeparator();
  TreePopupMenu->addAction(ShowInfoMenuItem);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  ToolBar3 = new QToolBar(central);
  ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
  for (QAction* a :
       {PointerAction, SwapAction, FlipAction, SearchAction, ResizeAction, NodeIdsAction, TopologyOnlyAction,
        CopyToClipboardAction, ShowInfoAction, AutoSizeAction, ActionAutoSizeHoriz, ActionAutoSizeVert})
    ToolBar3->addAction(a);
  layout->addWidget(ToolBar3);
  ToolBar1 = new QToolBar(central);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->addAction(LoadDataAction);
  ToolBar1->addAction(ExportCalibrationDataAction);
  // The calibrate drop-downs get a row of their own so the editor stays narrow.
  ToolBar4 = new QToolBar(central);
  ToolBar4->setObjectName(QStringLiteral("ToolBar4"));
  auto dropDown = [this](const char* name, const char* caption) {
    auto* b = new QToolButton(ToolBar4);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    // Both buttons open the same menu object, so its entries cannot tell by themselves which
    // button they came from.
    b->setMenu(CalibrationPopupMenu);
    b->setPopupMode(QToolButton::InstantPopup);
    ToolBar4->addWidget(b);
    return b;
  };
  NewCalibrationFromMrcaButton = dropDown("NewCalibrationFromMrcaButton", "Calibrate &MRCA");
  NewCalibrationFromSelectedNodeButton =
      dropDown("NewCalibrationFromSelectedNodeButton", "&Calibrate Selected Node");
  // The drop-down remembers which button it came from.
  for (QToolButton* b : {NewCalibrationFromMrcaButton, NewCalibrationFromSelectedNodeButton})
    b->installEventFilter(this);
  auto plain = [this](const char* name, const char* caption, std::function<void()> run) {
    auto* b = new QToolButton(ToolBar4);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(caption));
    connect(b, &QToolButton::clicked, this, [run = std::move(run)] {
      try {
        run();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
    ToolBar4->addWidget(b);
    return b;
  };
  NewSampleTimeFromMrcaBtn =
      plain("NewSampleTimeFromMrcaBtn", "New Sample Time", [this] { AddCalibrationActionExecute(nullptr); });
  NewSampleTimeFromSelectedNodeBtn = plain("NewSampleTimeFromSelectedNodeBtn", "Date Selected Tip",
                                           [this] { CalibrateSelectedNodeActionExecute(nullptr); });
  ToolBar1->addAction(RemoveCalibrationAction);
  layout->addWidget(ToolBar1);
  layout->addWidget(ToolBar4);

  WelcomeMsgLbl =
      new QLabel(QStringLiteral("<a href=\"#\" style=\"color:%1\">First time User? Click Here.</a>")
                     .arg(kLinkColour.name()),
                 central);
  WelcomeMsgLbl->setObjectName(QStringLiteral("WelcomeMsgLbl"));
  connect(WelcomeMsgLbl, &QLabel::linkActivated, this, [this] { FirstTimeUserActionExecute(); });
  layout->addWidget(WelcomeMsgLbl);
  FWelcomeHome = central;
  WelcomeMsgLbl->installEventFilter(this);
  WelcomeMsgLbl->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  PopupMenu2->addAction(DisplayWelcomeMsgLblAction);
  connect(WelcomeMsgLbl, &QLabel::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu2->popup(WelcomeMsgLbl->mapToGlobal(p)); });
  {
    QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
    WelcomeMsgLbl->setVisible(
        ini.value(QStringLiteral("CalibrationDlg/WelcomeMsgLbl.Visible"), true).toBool());
  }

  PageControl1 = new QTabWidget(central);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  CalibrationsTab = new QWidget(PageControl1);
  CalibrationsTab->setObjectName(QStringLiteral("CalibrationsTab"));
  auto* cl = new QVBoxLayout(CalibrationsTab);
  auto list = [this](QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Each list has its own delegate, yet both read the one FCalibrations. That works because
    // RebuildRows fills only the list of the current kind.
    l->setItemDelegate(new TCalibrationRowDelegate(FCalibrations, FBusy, l));
    QFont f = l->font();
    f.setPointSize(11);
    l->setFont(f);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QListWidget::itemClicked, this, [this, l](QListWidgetItem* item) {
      // A click on the check box toggles the calibration's selection.
      const QRect r = l->visualItemRect(item);
      // itemClicked carries no position, so the cursor is mapped into the viewport. With the row
      // starting at 0, x from 0 to 16 counts as the box. Changing the check state raises
      // itemChanged, and ListItemChanged then carries the mark into the model.
      const QPoint at = l->viewport()->mapFromGlobal(QCursor::pos());
      if (at.x() >= r.left() && at.x() <= r.left() + 16) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      }
      ListClick();
    });
    connect(l, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ListItemChanged(item); });
    connect(l, &QListWidget::itemDoubleClicked, this, [this] { ListDoubleClick(); });
    connect(l, &QListWidget::currentRowChanged, this, [this] {
      // Moves the tree's focus along with the row. FUpdating holds this back while code rebuilds
      // or selects rows under the mute, when the focus has to stay where the user left it.
      if (FUpdating || !FTreeBox) return;
      const int row = SelectedRow();
      if (row < 0 || row >= FCalibrations->Count()) return;
      const int node = FCalibrations->GetCalibration(row)->GetDisplayNodeId();
      // Display node numbers start at 1, so a lower value means the calibration is not bound to a
      // node and the focus stays put.
      if (node >= 1) {
        FTreeBox->FocusOnNode(node);
        RepaintTree();
      }
    });
    connect(l, &QListWidget::customContextMenuRequested, this, [this, l](const QPoint& p) {
      QMenu menu;
      menu.addAction(EditCalibrationAction);
      menu.exec(l->viewport()->mapToGlobal(p));
    });
    return l;
  };
  CalibrationsCheckListBox = list(CalibrationsTab, "CalibrationsCheckListBox");
  cl->addWidget(CalibrationsCheckListBox);
  PageControl1->addTab(CalibrationsTab, QStringLiteral("Calibrations"));

  SampleTimesTab = new QWidget(PageControl1);
  SampleTimesTab->setObjectName(QStringLiteral("SampleTimesTab"));
  auto* sl = new QVBoxLayout(SampleTimesTab);
  auto* g1 = new QGroupBox(QStringLiteral("Tip Date Calibrations"), SampleTimesTab);
  auto* g1l = new QVBoxLayout(g1);
  SampleTimesCheckListBox = list(g1, "SampleTimesCheckListBox");
  g1l->addWidget(SampleTimesCheckListBox);
  sl->addWidget(g1, 1);
  auto* g2 = new QGroupBox(QStringLiteral("Details for Selected Calibration"), SampleTimesTab);
  auto* f = new QFormLayout(g2);
  SampleTimesTaxonComboBox = new QComboBox(g2);
  SampleTimesTaxonComboBox->setObjectName(QStringLiteral("SampleTimesTaxonComboBox"));
  SampleTimeEdit = new QLineEdit(g2);
  SampleTimeEdit->setObjectName(QStringLiteral("SampleTimeEdit"));
  SampleTimesNameEdit = new QLineEdit(g2);
  SampleTimesNameEdit->setObjectName(QStringLiteral("SampleTimesNameEdit"));
  SampleTimesErrorMsg = new QLabel(QStringLiteral("Needs to be a positive numeric value"), g2);
  SampleTimesErrorMsg->setObjectName(QStringLiteral("SampleTimesErrorMsg"));
  QPalette red = SampleTimesErrorMsg->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  SampleTimesErrorMsg->setPalette(red);
  SampleTimesErrorMsg->hide();
  f->addRow(QStringLiteral("Taxon"), SampleTimesTaxonComboBox);
  f->addRow(QStringLiteral("Sample Time"), SampleTimeEdit);
  f->addRow(SampleTimesErrorMsg);
  f->addRow(QStringLiteral("Calibration Name"), SampleTimesNameEdit);
  sl->addWidget(g2);
  PageControl1->addTab(SampleTimesTab, QStringLiteral("Sample Times"));
  // textChanged also fires when code sets the text, so both edit handlers have to test FUpdating.
  // The combo box is connected through activated, which Qt sends only for a choice made by the
  // user.
  connect(SampleTimeEdit, &QLineEdit::textChanged, this, [this] { SampleTimeEditChange(); });
  connect(SampleTimesNameEdit, &QLineEdit::textChanged, this, [this] { SampleTimesNameEditChange(); });
  connect(SampleTimesTaxonComboBox, &QComboBox::activated, this,
          [this] { SampleTimesTaxonComboBoxChange(); });
  layout->addWidget(PageControl1, 1);

  ToolBar2 = new QToolBar(central);
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  for (QAction* a : {HelpAction, CancelAction, OkAction}) ToolBar2->addAction(a);
  layout->addWidget(ToolBar2);
  setCentralWidget(central);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  ProgressBar = new QProgressBar(StatusBar);
  ProgressBar->setRange(0, 100);
  ProgressBar->setMaximumWidth(100);
  StatusBar->addPermanentWidget(ProgressBar);
  setStatusBar(StatusBar);
}

bool TCalibrationDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WelcomeMsgLbl) {
    if (event->type() == QEvent::Enter) SetWelcomeColour(kTimesColour);
    if (event->type() == QEvent::Leave) SetWelcomeColour(kLinkColour);
  }
  // The pointer entering a drop-down button, or pressing it, decides what its menu's items do.
  if (watched == NewCalibrationFromMrcaButton || watched == NewCalibrationFromSelectedNodeButton) {
    const QEvent::Type t = event->type();
    // Enter covers the usual mouse use; the press and the context menu event set the origin again
    // in case the pointer has crossed the other button in between.
    if (t == QEvent::Enter || t == QEvent::MouseButtonPress || t == QEvent::ContextMenu)
      FTypeMenuOrigin = static_cast<QToolButton*>(watched);
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Set-up ----

void TCalibrationDlg::SetCalibrationType(TCalibrationType kind) {
  // Only these two kinds have a tab and a set of commands here. Another value raises before
  // anything in the window or the model has changed.
  if (kind != ctDivergenceTimes && kind != ctSampleTimes)
    throw EKestError("invalid calibration type - this is a bug");
  FCalibrationType = kind;
  FCalibrations->SetCalibrationType(kind);
  const bool div = kind == ctDivergenceTimes;
  setWindowTitle(QString::fromStdString(div ? VersionCaptionPrefix() + ": Node Calibration Editor"
                                            : std::string("Tip Dates Editor")));
  // The indices follow the order in which BuildControls added the tabs: 0 for calibrations, 1 for
  // sample times.
  PageControl1->setTabVisible(0, div);
  PageControl1->setTabVisible(1, !div);
  PageControl1->setCurrentWidget(div ? CalibrationsTab : SampleTimesTab);
  // A widget placed in a toolbar is shown and hidden through the QAction the toolbar wraps around
  // it. Calling setVisible on the button itself would not hold, so the action that belongs to the
  // button is searched and switched.
  auto showButton = [this](QToolButton* b, bool on) {
    for (QAction* a : ToolBar4->actions())
      if (ToolBar4->widgetForAction(a) == b) a->setVisible(on);
  };
  showButton(NewCalibrationFromMrcaButton, div);
  showButton(NewCalibrationFromSelectedNodeButton, div);
  showButton(NewSampleTimeFromMrcaBtn, !div);
  showButton(NewSampleTimeFromSelectedNodeBtn, !div);
  for (QMenu* m : menuBar()->findChildren<QMenu*>())
    if (m->objectName() == QLatin1String("NewCalibrationItem") ||
        m->objectName() == QLatin1String("CalibrateSelectedNode1"))
      m->menuAction()->setVisible(div);
  EditCalibrationAction->setVisible(div);
  CalibrateLeafNodeAction->setVisible(!div);
  ParseTipDatesAction->setVisible(!div);
  ParseTipDatesAction->setEnabled(!div);
  NewSampleTimeItem->setVisible(!div);
  if (!div) {
    for (QAction* a : {EditCalibrationPopupItem, QuarvestNameSearchItem, QuarvestTimeSearchItem,
                       EditNcbiIdItem, QuarvestClearNameItem, QuarvestClearAllNamesItem})
      a->setVisible(false);
    CalibrateNodePopupItem->menuAction()->setVisible(false);
  }
  // Sets the type used when a command comes without a type entry as its sender. The positions 0
  // and 6 count through FTypeItems in the order TypeItem filled it, so inserting or moving a type
  // changes which entry they pick.
  FLastTypeMenuItem = FTypeItems[div ? 0 : 6];
}

// The info may be null; names and count then come from the tree box. SetCalibrationType has to run
// before this, because the taxon combo box is filled only when the kind is already sample times.
// The names go in cleaned by NormalizeTaxonName, the spelling SelectCalibration searches for.
void TCalibrationDlg::SetAnalysisInfo(TAnalysisInfo* info) {
  FAnalysisInfo = info;
  // The number of taxa is passed as a function, so the list asks for the current value each time
  // instead of keeping one that a new tree would make stale.
  FCalibrations->SetInfo([this] { return NumTaxa(); }, nullptr);
  if (FCalibrationType == ctSampleTimes) {
    SampleTimesTaxonComboBox->clear();
    const TStringList names = TaxonNames();
    for (int i = 0; i < names.Count(); ++i) {
      std::string n = names[i];
      NormalizeTaxonName(n);
      SampleTimesTaxonComboBox->addItem(QString::fromStdString(n));
    }
    SampleTimesTaxonComboBox->setCurrentIndex(names.Count() > 0 ? 0 : -1);
  }
}

// Both pointers are borrowed, and the rest of the class tests them for null before use. A box that
// already has a tree list also gives it to the calibrations.
void TCalibrationDlg::SetTreeViewForm(ITreeExplorerHost* form, TTreeBox* box) {
  // The link goes home before the tree it floats over may go.
  if (form != FTreeViewForm) DetachFirstTimeUserLink();
  FTreeViewForm = form;
  FTreeBox = box;
  if (box && box->TreeList()) FCalibrations->SetTreeList(*box->TreeList());
  // Runs again with the same info because, without names in the analysis info, the taxa come from
  // the box that has just changed.
  SetAnalysisInfo(FAnalysisInfo);
}

// Chooses its source by the same test as NumTaxa. The two have to stay in step, or the count would
// not match the names.
TStringList TCalibrationDlg::TaxonNames() const {
  if (FAnalysisInfo && FAnalysisInfo->MyOtuNames.Count() > 0) return FAnalysisInfo->MyOtuNames;
  return FTreeBox ? FTreeBox->GetOTUNames() : TStringList();
}

int TCalibrationDlg::NumTaxa() const {
  if (FAnalysisInfo && FAnalysisInfo->MyOtuNames.Count() > 0) return FAnalysisInfo->MyOtuNames.Count();
  return FTreeBox ? FTreeBox->NoOfOTUs() : 0;
}

void TCalibrationDlg::SetCalibrations(const TCalibrations& calibrations) {
  FCalibrations->Assign(calibrations);
  // The kind is switched before the rows are rebuilt, because RebuildRows writes to the list that
  // belongs to the current kind.
  if (calibrations.CalibrationType != FCalibrationType) SetCalibrationType(calibrations.CalibrationType);
  RebuildRows();
  if (FTreeBox) RefreshMarkers(false);
}

// Shows the bare file name after the editor's title: "/data/run1.txt" adds " - run1.txt". An empty
// or blank name gives the plain title.
void TCalibrationDlg::SetCaptionForFile(const std::string& fileName) {
  const std::string name = Trim(fileName);
  const std::string base =
      FCalibrationType == ctDivergenceTimes ? ": Node Calibration Editor" : ": Tip Dates Editor";
  setWindowTitle(QString::fromStdString(
      VersionCaptionPrefix() + base +
      (name.empty() ? std::string()
                    : " - " + QFileInfo(QString::fromStdString(name)).fileName().toStdString())));
}

void TCalibrationDlg::Reset() {
  // The model is emptied first, so row signals raised while the two lists clear find no
  // calibration for their index and return.
  FCalibrations->Clear();
  CalibrationsCheckListBox->clear();
  SampleTimesCheckListBox->clear();
  ClearSampleTimeFields();
  SampleTimesTaxonComboBox->setCurrentIndex(-1);
  SampleTimesTaxonComboBox->setEnabled(false);
}

void TCalibrationDlg::ClearIfEmpty() {
  // Meant for after the model has been emptied elsewhere: with calibrations left it does nothing,
  // and unlike Reset it touches only the active list.
  if (FCalibrations->Count() > 0) return;
  ActiveList()->clear();
  if (FCalibrationType == ctSampleTimes) {
    SampleTimesTaxonComboBox->setCurrentIndex(-1);
    SampleTimesTaxonComboBox->setEnabled(false);
    ClearSampleTimeFields();
  }
}

void TCalibrationDlg::ClearSampleTimeFields() {
  // The old value is put back instead of false because callers such as DeleteCalibration already
  // hold the mute. Without the mute, clearing the name box would reach SampleTimesNameEditChange
  // and rename the calibration in the current row to an empty text.
  const bool was = FUpdating;
  FUpdating = true;
  SampleTimeEdit->clear();
  SampleTimesNameEdit->clear();
  FUpdating = was;
}

// ---- Helpers ----

QListWidget* TCalibrationDlg::ActiveList() const {
  return FCalibrationType == ctDivergenceTimes ? CalibrationsCheckListBox : SampleTimesCheckListBox;
}

int TCalibrationDlg::SelectedRow() const {
  return ActiveList()->currentRow();
}

// Passes a calibration to the owner's callback after its taxa or node have been set or changed.
// Without a callback it reports success. Only the import hands the answer on; the other callers
// carry on whatever it is.
bool TCalibrationDlg::Finalize(TCalibrationTime& calibration) {
  return OnFinalizeCalibration ? OnFinalizeCalibration(calibration) : true;
}

// Derives the category from the object name of the chosen menu entry. Buttons pass a null sender
// and other actions have other names, so both fall back to FLastTypeMenuItem, which must not be
// null; BuildControls sets it before any command can run.
TCalibrationCategory TCalibrationDlg::CategoryOf(QObject* sender) const {
  auto* a = qobject_cast<QAction*>(sender);
  if (!a || !IsTypeItemName(a->objectName())) a = FLastTypeMenuItem;
  return MenuItemToCalibrationCategory("TMenuItem", a->objectName().toStdString());
}

// Collects the names from the model afresh before a calibration is added, so deletions and renames
// need not keep the two sets up to date. The B side is filled for divergence times only, since a
// sample time has one taxon.
void TCalibrationDlg::RebuildUsedTaxa() {
  FUsedTaxaA.Clear();
  FUsedTaxaB.Clear();
  for (int i = 0; i < FCalibrations->Count(); ++i) {
    FUsedTaxaA.Add(FCalibrations->GetCalibration(i)->TaxonA);
    if (FCalibrationType == ctDivergenceTimes) FUsedTaxaB.Add(FCalibrations->GetCalibration(i)->TaxonB);
  }
}

void TCalibrationDlg::RepaintTree() {
  if (!FTreeViewForm) return;
  // qobject_cast gives null for a missing view and for one of another class, so in both cases no
  // repaint takes place.
  if (auto* view = qobject_cast<TTreePictureWidget*>(FTreeViewForm->CurrentTreeView())) view->Refresh();
}

// Sends the calibrations to the tree box and repaints; with selectedOnly false the unticked ones
// are included. The flag is turned round for both calls below, which take "include the unselected"
// instead. FCalibratedNodeIds is refreshed in the same step because UpdateTreePopupStates searches
// it to decide what the tree popup offers.
void TCalibrationDlg::RefreshMarkers(bool selectedOnly) {
  if (!FTreeBox) return;
  FTreeBox->SetCalibrations(*FCalibrations, !selectedOnly);
  FCalibratedNodeIds.clear();
  FCalibrations->GetCalibratedDisplayNodeIds(!selectedOnly, FCalibratedNodeIds);
  RepaintTree();
}

// Refills the active list so that row i again stands for calibration i. Setting a check state
// raises itemChanged, which the mute keeps away from ListItemChanged. The first row ends up
// current, so a caller that wants a new calibration shown has to set the row afterwards.
void TCalibrationDlg::RebuildRows() {
  const bool was = FUpdating;
  FUpdating = true;
  QListWidget* list = ActiveList();
  list->clear();
  for (int i = 0; i < FCalibrations->Count(); ++i) {
    const TCalibrationTime& c = *FCalibrations->GetCalibration(i);
    auto* item = new QListWidgetItem(QString::fromStdString(c.GetCalibrationName()), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(c.IsSelected ? Qt::Checked : Qt::Unchecked);
  }
  if (list->count() > 0) list->setCurrentRow(0);
  FUpdating = was;
  UpdateEditorActions();
  list->viewport()->update();
}

void TCalibrationDlg::UpdateEditorActions() {
  const bool any = FCalibrations->Count() > 0;
  ActionClearCalibrations->setEnabled(any);
  // When the editor is used to save to a file, the enabled states of export and delete are left as
  // they are.
  if (FUsage != ceuSaveToFile) {
    ExportCalibrationDataAction->setEnabled(any);
    RemoveCalibrationAction->setEnabled(any && SelectedRow() >= 0);
  }
  UpdateStatusCounts();
}

void TCalibrationDlg::UpdateStatusCounts() {
  int selected = 0, valid = 0, invalid = 0;
  FCalibrations->GetCounts(selected, valid, invalid);
  // The n format takes floating values, hence the casts, and .0 drops the decimals from what are
  // whole counts.
  StatusBar->showMessage(
      QString::fromStdString(Format("%.0n selected, %.0n valid, %.0n invalid", static_cast<double>(selected),
                                    static_cast<double>(valid), static_cast<double>(invalid))));
}

// QProgressBar ignores a value outside its range, so anything above 100 is cut to 100 to let the
// bar fill. An empty text keeps the message already shown; a caller that wants it blank passes a
// space.
void TCalibrationDlg::ShowProgress(int percent, const std::string& text) {
  ProgressBar->setValue(std::min(percent, 100));
  if (!text.empty()) StatusBar->showMessage(QString::fromStdString(text));
}

void TCalibrationDlg::CloseSearchWindows() {
  if (FQuickHelpDlg) FQuickHelpDlg->close();
  if (FNameSearchDlg) FNameSearchDlg->Hide();
  if (FTimeSearchDlg) FTimeSearchDlg->Hide();
}

// ---- Creating ----

void TCalibrationDlg::AddCalibrationActionExecute(QObject* sender) {
  if (!isVisible()) return;
  if (FCalibrationType == ctDivergenceTimes)
    AddMrcaCalibration(sender);
  else
    AddSampleTime();
  RepaintTree();
}

// The calibration joins the model and gets its row before the parameter dialog opens.
// EditNewCalibration deletes it again if the dialog is cancelled or fails, so no half-made entry
// is left behind.
void TCalibrationDlg::AddMrcaCalibration(QObject* sender) {
  RebuildUsedTaxa();
  auto c = std::make_unique<TCalibrationTime>(false);
  c->SetCategory(CategoryOf(sender));
  c->NumTaxa = NumTaxa();
  // Makes SaveChangesActionExecute finalize this calibration again when the editor is finished.
  c->IsUnsaved = true;
  FCalibrations->Add(std::move(c));
  // The unique_ptr has been moved into the list and is null now, so the rest goes through the
  // stored object, which is the last one.
  TCalibrationTime& added = *FCalibrations->GetCalibration(FCalibrations->Count() - 1);
  added.CalibrationId = FCalibrations->Count();
  FSavedToFile = false;
  RebuildRows();
  ActiveList()->setCurrentRow(ActiveList()->count() - 1);
  EditNewCalibration(sender, FCalibrations->Count() - 1);
  if (!FBusy) RefreshMarkers(true);
}

void TCalibrationDlg::AddSampleTime() {
  RebuildUsedTaxa();
  auto c = std::make_unique<TCalibrationTime>(true);
  c->SetCalibrationType(ctSampleTimes);
  c->NumTaxa = NumTaxa();
  FCalibrations->Add(std::move(c));
  TCalibrationTime& added = *FCalibrations->GetCalibration(FCalibrations->Count() - 1);
  added.CalibrationId = FCalibrations->Count();
  SampleTimesTaxonComboBox->setEnabled(true);
  // Takes the first taxon without a sample time: with A, B and C in the box and A already used, B
  // is picked. If every taxon is used the last one stays, and an empty box gives -1 and thus an
  // empty name.
  int pick = SampleTimesTaxonComboBox->count() - 1;
  for (int i = 0; i < SampleTimesTaxonComboBox->count(); ++i)
    if (FUsedTaxaA.IndexOf(SampleTimesTaxonComboBox->itemText(i).toStdString()) < 0) {
      pick = i;
      break;
    }
  const std::string taxon = SampleTimesTaxonComboBox->itemText(pick).toStdString();
  added.TaxonA = added.TaxonB = taxon;
  added.SetNodeName(taxon);
  Finalize(added);
  RebuildRows();
  // RebuildRows has made the first row current, so the new last row is chosen here. The mute keeps
  // these assignments from being handled as typing; clearing the time box would otherwise show the
  // error label before the user has entered anything.
  FUpdating = true;
  SampleTimesCheckListBox->setCurrentRow(SampleTimesCheckListBox->count() - 1);
  SampleTimesTaxonComboBox->setCurrentIndex(pick);
  SampleTimeEdit->clear();
  SampleTimesNameEdit->setText(QString::fromStdString(added.GetCalibrationName()));
  FUpdating = false;
  RefreshMarkers(true);
  UpdateEditorActions();
}

void TCalibrationDlg::CalibrateSelectedNodeActionExecute(QObject* sender) {
  if (FTreeBox && FTreeBox->IsRootFocused()) {
    UI().ShowMessage(
        "Calibrations are only allowed for ingroup nodes but the root node is currently selected");
    return;
  }
  // The type is remembered before the host is called, so a later command without a type entry as
  // sender uses the same one.
  if (auto* a = qobject_cast<QAction*>(sender); a && IsTypeItemName(a->objectName())) FLastTypeMenuItem = a;
  if (FTreeBox && FTreeBox->NodeFocused) {
    const int focused = FTreeBox->FocusIndex;
    // Looks for the first calibration on the focused node. Yes deletes it and goes on to create a
    // new one, No edits it and stops, Cancel leaves everything as it is.
    int existing = -1;
    for (int i = 0; i < FCalibrations->Count() && existing < 0; ++i)
      if (FCalibrations->GetCalibration(i)->GetDisplayNodeId() == focused) existing = i;
    if (existing >= 0) {
      const int answer = UI().MessageDlg(
          "Delete Calibration?",
          "A calibration already exists for the selected node. Delete the existing calibration and continue? "
          "Click \"No\" to edit the existing calibration.",
          mtConfirmation, {mbYes, mbNo, mbCancel}, mbCancel);
      if (answer == mrCancel) return;
      if (answer == mrNo) {
        ActiveList()->setCurrentRow(existing);
        EditCalibration();
        return;
      }
      // The one on the focused node goes, whichever row is selected.
      DeleteCalibration(existing);
    }
  }
  // Creating the calibration is left to the host, which knows the focused element; without a host
  // the command ends here.
  if (FTreeViewForm) FTreeViewForm->ActionAddCalibrationExecute(sender);
}

// Makes a divergence calibration for one tree node, numbered as the tree shows it. Like
// AddMrcaCalibration it adds to the model first and leaves it to EditNewCalibration to remove the
// entry on cancel.
void TCalibrationDlg::AddNodeCalibration(QObject* sender, int nodeIndex) {
  if (FCalibrationType != ctDivergenceTimes) throw EKestError("invalid calibration type - this is a bug");
  try {
    auto c = std::make_unique<TCalibrationTime>(false);
    c->SetCategory(CategoryOf(sender));
    FCalibrations->Add(std::move(c));
    FSavedToFile = false;
    TCalibrationTime& added = *FCalibrations->GetCalibration(FCalibrations->Count() - 1);
    added.CalibrationId = FCalibrations->Count();
    added.NumTaxa = NumTaxa();
    added.SetNodeIdFromDisplay(nodeIndex);
    if (FTreeBox) {
      // The node's two taxa name the calibration.
      const TStringList names = FTreeBox->GetOTUNames();
      // Follows first children for one taxon and second children for the other until a tip is
      // reached, that is an index no higher than the number of tips. The two tips lie on different
      // sides of the node, so it is their most recent common ancestor. With 5 tips and node 7 over
      // 6 and 3, where 6 holds 1 and 2, a goes 7, 6, 1 and b goes 7, 3. A tip as start gives the
      // same taxon twice.
      int a = nodeIndex, b = nodeIndex;
      while (a > FTreeBox->NoOfOTUs()) a = FTreeBox->Node(a)->des1->index;
      while (b > FTreeBox->NoOfOTUs()) b = FTreeBox->Node(b)->des2->index;
      // Tips are numbered from 1 in the tree and from 0 in the name list.
      added.TaxonA = names[a - 1];
      added.TaxonB = names[b - 1];
      if (FNodeLabel) {
        // Must live as long as shown is used, since GetCurrentTree may hand back a tree held by
        // this pointer. The node label becomes the MRCA name only if Finalize or other code has
        // not given one yet, so an existing name is kept.
        std::unique_ptr<TTreeData> consensus;
        if (const TTreeData* shown = FTreeBox->GetCurrentTree(consensus)) {
          const std::string label = Trim(FNodeLabel(shown->FindMrca(a - 1, b - 1)));
          if (!label.empty() && added.MrcaName.empty()) added.SetMrcaName(label);
        }
      }
    }
    Finalize(added);
    RefreshMarkers(true);
    RebuildRows();
    ActiveList()->setCurrentRow(ActiveList()->count() - 1);
    // Opened last, when model, row and markers are in place, because a cancel in the dialog
    // deletes by this index from both the model and the list.
    EditNewCalibration(sender, FCalibrations->Count() - 1);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred when creating a new calibration: ") +
                     e.what());
  }
}

// Makes a sample time for a tip chosen in the tree, where AddSampleTime picks a free taxon itself.
// The focus ends in the time box, ready for the date.
void TCalibrationDlg::AddTipCalibration(QObject*, int nodeIndex, const std::string& taxonName) {
  if (FCalibrationType != ctSampleTimes) throw EKestError("invalid calibration type - this is a bug");
  try {
    auto c = std::make_unique<TCalibrationTime>(true);
    c->SetCalibrationType(ctSampleTimes);
    FCalibrations->Add(std::move(c));
    TCalibrationTime& added = *FCalibrations->GetCalibration(FCalibrations->Count() - 1);
    added.CalibrationId = FCalibrations->Count();
    added.NumTaxa = NumTaxa();
    added.SetNodeName(taxonName);
    added.SetNodeIdFromDisplay(nodeIndex);
    Finalize(added);
    // The taxa are copied from the node name only after Finalize, so a spelling settled there is
    // the one the calibration keeps.
    added.TaxonA = added.TaxonB = added.GetNodeName();
    RefreshMarkers(true);
    RebuildRows();
    FUpdating = true;
    SampleTimesCheckListBox->setCurrentRow(SampleTimesCheckListBox->count() - 1);
    SampleTimeEdit->clear();
    SampleTimesNameEdit->setText(QString::fromStdString(added.GetCalibrationName()));
    SampleTimesTaxonComboBox->setEnabled(true);
    // findText gives -1 for a name the box does not hold, which leaves the box without a selection
    // instead of showing another taxon.
    SampleTimesTaxonComboBox->setCurrentIndex(
        SampleTimesTaxonComboBox->findText(QString::fromStdString(taxonName)));
    FUpdating = false;
    UpdateEditorActions();
    SampleTimeEdit->setFocus();
    SampleTimeEdit->selectAll();
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred when creating a new calibration: ") +
                     e.what());
  }
}

// Opens the parameter dialog for a calibration that is already in the model and the list at index.
// Accepting binds it to its node and renews the markers; cancelling or an exception deletes it
// from both, which is why index has to be the new entry and not an older one.
void TCalibrationDlg::EditNewCalibration(QObject* sender, int index) {
  TCalibrationTime* c = FCalibrations->GetCalibration(index);
  try {
    TCalibrationParamsDlg dlg(this);
    dlg.SetCategory(CategoryOf(sender));
    if (c->Category == ccNone) c->SetCategory(CategoryOf(sender));
    dlg.SetCalibration(*c, TaxonNames());
    if (dlg.exec() == QDialog::Accepted) {
      Finalize(*c);
      // The node is searched from the two taxa only if neither the caller nor Finalize has bound
      // one, so a node picked in the tree is not replaced.
      if (FTreeBox && c->GetDisplayNodeId() < 1) c->SetDisplayNodeId(FTreeBox->FindMrcaOfCalibration(*c));
      const bool was = FUpdating;
      FUpdating = true;
      // The rows are renamed in place because RebuildRows would make the first row current. The
      // second bound keeps the index inside the model if the two differ in length.
      for (int i = 0; i < ActiveList()->count() && i < FCalibrations->Count(); ++i)
        ActiveList()->item(i)->setText(
            QString::fromStdString(FCalibrations->GetCalibration(i)->GetCalibrationName()));
      RefreshMarkers(false);
      FUpdating = was;
      if (dlg.Category() != ccFixedRate) ActiveList()->setCurrentRow(index);
      if (auto* a = qobject_cast<QAction*>(sender); a && IsTypeItemName(a->objectName()))
        FLastTypeMenuItem = a;
    } else {
      DeleteCalibration(index);
    }
  } catch (const std::exception& e) {
    DeleteCalibration(index);
    UI().ShowMessage(std::string("Application Error when generating calibration: ") + e.what());
  }
}

// Edits the current calibration of the divergence list; with no current row, only the markers and
// the list are refreshed.
void TCalibrationDlg::EditCalibration() {
  const int row = CalibrationsCheckListBox->currentRow();
  if (row >= 0 && row < FCalibrations->Count()) {
    TCalibrationTime& c = *FCalibrations->GetCalibration(row);
    TCalibrationParamsDlg dlg(this);
    dlg.SetCalibration(c, TaxonNames());
    if (dlg.exec() == QDialog::Accepted) {
      FSavedToFile = false;
      Finalize(c);
      // Unlike in EditNewCalibration the node is searched again every time, because the dialog may
      // have changed the taxa and the old node would no longer fit them.
      if (FTreeBox) c.SetDisplayNodeId(FTreeBox->FindMrcaOfCalibration(c));
      for (int i = 0; i < ActiveList()->count() && i < FCalibrations->Count(); ++i)
        ActiveList()->item(i)->setText(
            QString::fromStdString(FCalibrations->GetCalibration(i)->GetCalibrationName()));
      ListClick();
    }
  }
  RefreshMarkers(false);
  ActiveList()->viewport()->update();
}

// ---- Removing ----

void TCalibrationDlg::RemoveCalibrationActionExecute() {
  // The row is tested again below because a filled list can still have no current row, for which
  // SelectedRow gives -1.
  if (FCalibrations->Count() == 0 || !isVisible()) return;
  const int row = SelectedRow();
  if (row < 0 || row >= FCalibrations->Count()) return;
  const std::string name = FCalibrations->GetCalibration(row)->GetCalibrationName();
  const std::string msg = name.empty()
                              ? "Are you sure you want to delete the selected calibration?"
                              : Format("Are you sure you want to delete the \"%s\" calibration?", name);
  if (UI().MessageDlg("Delete Calibration", msg, mtConfirmation, {mbOK, mbCancel}, mbOK) == mrCancel) return;
  DeleteCalibration(row);
}

// Deletes a calibration and its row without asking; RemoveCalibrationActionExecute does the
// asking. An index out of range is ignored.
void TCalibrationDlg::DeleteCalibration(int index) {
  if (index < 0 || index >= FCalibrations->Count()) return;
  // The map is cleared by index, so this has to come before the delete. Afterwards the same index
  // would mean the next calibration: deleting 2 of 0 to 4 moves 3 down to 2.
  if (FCalibrationType == ctDivergenceTimes) FCalibrations->ClearQuarvestMap(index);
  FCalibrations->Delete(index);
  const bool was = FUpdating;
  FUpdating = true;
  // takeItem hands the item over to the caller, so it is deleted here. Model and list now shift by
  // the same place, and the mute keeps the change of row from moving the tree's focus.
  delete ActiveList()->takeItem(index);
  if (ActiveList()->count() > 0)
    ActiveList()->setCurrentRow(0);
  else if (FCalibrationType == ctSampleTimes)
    ClearSampleTimeFields();
  FUpdating = was;
  RefreshMarkers(true);
  if (FCalibrationType == ctSampleTimes && FCalibrations->Count() == 0) {
    SampleTimesTaxonComboBox->setCurrentIndex(-1);
    SampleTimesTaxonComboBox->setEnabled(false);
  }
  UpdateEditorActions();
}

// Asked first; then the calibrations go by remove and the list and the sample-time fields start again.
bool TCalibrationDlg::DeleteCalibrations(const char* caption, const char* question,
                                         const std::function<void()>& remove) {
  if (FCalibrations->Count() == 0 || !isVisible()) return false;
  if (UI().MessageDlg(caption, question, mtConfirmation, {mbOK, mbCancel}, mbOK) == mrCancel) return false;
  FUpdating = true;
  // The caller's step runs under the mute and before the list is emptied. The method returns true
  // only when it has run, so the callers refresh the commands or rebuild the rows only after a
  // confirmed deletion.
  remove();
  ActiveList()->clear();
  if (FCalibrationType == ctSampleTimes) {
    ClearSampleTimeFields();
    SampleTimesTaxonComboBox->setCurrentIndex(-1);
    SampleTimesTaxonComboBox->setEnabled(false);
  }
  FUpdating = false;
  RefreshMarkers(true);
  return true;
}

void TCalibrationDlg::ActionClearCalibrationsExecute() {
  if (DeleteCalibrations("Clear Calibrations", "Are you sure you want to delete all calibrations?", [this] {
        // The maps are cleared while the calibrations they belong to are still in the list.
        FCalibrations->ClearQuarvestMaps();
        FCalibrations->Clear();
      }))
    UpdateEditorActions();
}

void TCalibrationDlg::RemoveInvalidCalibrationsActionExecute() {
  // The shared step leaves the list widget empty, so after a confirmed removal the calibrations
  // that remain are put back by rebuilding the rows.
  if (DeleteCalibrations("Remove Invalid Calibrations",
                         "Are you sure you want to delete all invalid calibrations?",
                         [this] { FCalibrations->RemoveInvalid(); }))
    RebuildRows();
}

// ---- List events ----

void TCalibrationDlg::ListClick() {
  if (FCalibrationType == ctSampleTimes) SampleTimesErrorMsg->hide();
  const int row = SelectedRow();
  // Qt has already moved the current row when a click is reported, so this loads the clicked
  // calibration into the fields.
  if (row >= 0 && row < FCalibrations->Count()) SelectCalibration(row);
  UpdateEditorActions();
}

void TCalibrationDlg::ListItemChanged(QListWidgetItem* item) {
  // itemChanged also fires for changes made by code; those that run under the mute are not user
  // choices and stop here.
  if (FUpdating) return;
  const int row = item->listWidget()->row(item);
  if (row < 0 || row >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(row);
  c.IsSelected = item->checkState() == Qt::Checked;
  // Only valid calibrations can be selected.
  if (!c.IsValid && c.IsSelected) {
    c.IsSelected = false;
    // Unticking raises itemChanged again, and the mute makes that nested call return at once.
    FUpdating = true;
    item->setCheckState(Qt::Unchecked);
    FUpdating = false;
  }
  item->listWidget()->viewport()->update();
  // Passing false keeps the node of an unticked calibration among the marked ones, so it can still
  // be found from the tree.
  RefreshMarkers(false);
  UpdateStatusCounts();
}

void TCalibrationDlg::ListDoubleClick() {
  const QRect r = ActiveList()->visualItemRect(ActiveList()->currentItem());
  const QPoint at = ActiveList()->viewport()->mapFromGlobal(QCursor::pos());
  // Uses the same range as the click handler, so a double click on the check box does not open the
  // editor.
  if (at.x() >= r.left() && at.x() <= r.left() + 16) return;
  if (FCalibrationType == ctDivergenceTimes) EditCalibration();
}

// Makes a row current and, for sample times, loads its values into the fields. The index is not
// tested here, so callers have to. The mute matters because the time is shown with two decimals:
// 2001.456 appears as 2001.46, and SampleTimeEditChange would write the rounded value back.
void TCalibrationDlg::SelectCalibration(int index) {
  const bool was = FUpdating;
  FUpdating = true;
  if (FCalibrationType == ctSampleTimes) {
    const TCalibrationTime& c = *FCalibrations->GetCalibration(index);
    // The list holds cleaned names; a bound tip keeps the tree's spelling ("a_b" for "a b").
    std::string taxon = c.TaxonA;
    NormalizeTaxonName(taxon);
    SampleTimesTaxonComboBox->setCurrentIndex(
        SampleTimesTaxonComboBox->findText(QString::fromStdString(taxon)));
    // The taxon of an existing sample time is locked. The box opens when one is added, or when
    // Prevalidate finds the taxon at fault.
    SampleTimesTaxonComboBox->setEnabled(false);
    SampleTimesNameEdit->setText(QString::fromStdString(c.GetCalibrationName()));
    // A time of zero or less means none has been given, so the box stays empty instead of showing
    // 0.00.
    SampleTimeEdit->setText(c.GetMinTime() > 0 ? QString::fromStdString(Format("%.2f", c.GetMinTime()))
                                               : QString());
  }
  ActiveList()->setCurrentRow(index);
  FUpdating = was;
  UpdateEditorActions();
}

void TCalibrationDlg::SelectCalibrationAtNode(int nodeId) {
  const bool was = FUpdating;
  FUpdating = true;
  // The first calibration on the node wins, and without a match the selection stays. Under the
  // mute the new row does not send the focus back to the tree, where the request came from.
  for (int i = 0; i < FCalibrations->Count(); ++i)
    if (FCalibrations->GetCalibration(i)->GetDisplayNodeId() == nodeId) {
      ActiveList()->setCurrentRow(i);
      SelectCalibration(i);
      break;
    }
  FUpdating = was;
}

void TCalibrationDlg::SampleTimeEditChange() {
  if (FUpdating) return;
  SampleTimesErrorMsg->hide();
  const int row = SelectedRow();
  if (row < 0 || row >= FCalibrations->Count()) return;
  double v = 0;
  // Runs on each keystroke. A sample time is a single date, so it is stored as both minimum and
  // maximum. Text that does not parse shows the error label and leaves the last good times in the
  // calibration.
  if (ParseSampleTime(SampleTimeEdit->text().toStdString(), v)) {
    TCalibrationTime& c = *FCalibrations->GetCalibration(row);
    c.SetMinTime(v);
    c.SetMaxTime(v);
  } else {
    SampleTimesErrorMsg->show();
  }
  SampleTimesCheckListBox->viewport()->update();
}

void TCalibrationDlg::SampleTimesNameEditChange() {
  if (FUpdating) return;
  const int row = SelectedRow();
  if (row < 0 || row >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(row);
  const std::string text = SampleTimesNameEdit->text().toStdString();
  if (text != c.GetCalibrationName()) c.SetCalibrationName(text);
  // Reads the name back from the calibration instead of using the typed text, so the row shows
  // what was stored. FUpdating is off here, so a changed text also reaches ListItemChanged, which
  // reads the same check mark again and renews the tree's markers.
  ActiveList()->item(row)->setText(QString::fromStdString(c.GetCalibrationName()));
}

void TCalibrationDlg::SampleTimesTaxonComboBoxChange() {
  if (FUpdating) return;
  SampleTimesErrorMsg->hide();
  const int row = SelectedRow();
  if (row < 0 || row >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(row);
  const std::string taxon = SampleTimesTaxonComboBox->currentText().toStdString();
  c.IsUnsaved = false;
  c.TaxonA = c.TaxonB = taxon;
  c.SetNodeName(taxon);
  // The node id belongs to the former taxon. It is dropped before Finalize is called, so the new
  // taxon is not left bound to the old tip.
  if (c.NodeId >= 0) c.SetNodeId(-1);
  FUpdating = true;
  SampleTimesNameEdit->setText(QString::fromStdString(c.GetCalibrationName()));
  ActiveList()->item(row)->setText(QString::fromStdString(c.GetCalibrationName()));
  FUpdating = false;
  if (!taxon.empty()) {
    Finalize(c);
    RefreshMarkers(true);
  }
}

// ---- Finishing ----

bool TCalibrationDlg::Prevalidate() {
  // With a fixed rate, or with nothing in the list, there is nothing to check. The empty list is
  // dealt with by CreateQuarvestActionExecute, which reports it before calling this.
  if ((FAnalysisInfo && FAnalysisInfo->UseFixedEvolutionaryRate) || FCalibrations->Count() == 0) return true;
  const int year = QDate::currentDate().year();
  const bool was = FUpdating;
  FUpdating = true;
  bool ok = true;
  const int count = FCalibrations->Count();
  for (int i = 0; i < count && ok; ++i) {
    TCalibrationTime& c = *FCalibrations->GetCalibration(i);
    if (!c.IsSelected) continue;
    // Loads the calibration into the fields, because the check below reads the texts of the
    // widgets. If it fails, the loop stops with that row current and the field at fault focused,
    // ready to be corrected. Unticked calibrations are passed over.
    SelectCalibration(i);
    if (FCalibrationType == ctSampleTimes) {
      std::string msg;
      TSampleTimeField field;
      if (!ValidateSampleTimeFields(SampleTimesTaxonComboBox->currentText().toStdString(),
                                    SampleTimesNameEdit->text().toStdString(),
                                    SampleTimeEdit->text().toStdString(), year, msg, field)) {
        UI().ShowMessage(msg);
        if (field == stfTaxon) {
          SampleTimesTaxonComboBox->setEnabled(true);
          SampleTimesTaxonComboBox->setFocus();
        } else {
          QLineEdit* e = field == stfName ? SampleTimesNameEdit : SampleTimeEdit;
          e->setFocus();
          e->selectAll();
        }
        ok = false;
        break;
      }
      c.SetCalibrationName(Trim(SampleTimesNameEdit->text().toStdString()));
      c.SetMrcaName("");
    }
    // Progress is the share done before this one: index 2 of 8 gives 25 and the last, index 7,
    // gives 87.5 rounded to 88, so the bar stops short of 100.
    ShowProgress(static_cast<int>(std::lround(static_cast<double>(i) / count * 100)),
                 "checking calibrations...");
  }
  FUpdating = was;
  return ok;
}

void TCalibrationDlg::SaveChangesActionExecute() {
  if (!isVisible()) return;
  for (int i = 0; i < FCalibrations->Count(); ++i) {
    TCalibrationTime& c = *FCalibrations->GetCalibration(i);
    // Finalizes only calibrations still flagged and clears the flag, so a second attempt to finish
    // does not repeat it for them.
    if (!c.IsUnsaved) continue;
    Finalize(c);
    c.IsUnsaved = false;
  }
  RebuildRows();
}

// Runs the whole finish: field checks, duplicate nodes, unsaved calibrations, validation, removal
// of invalid ones, then the callback that fits FUsage. A stop along the way leaves the editor open
// for corrections. If the window is hidden, the command disabled or a finish already running, the
// request is reported as a cancel instead.
void TCalibrationDlg::CreateQuarvestActionExecute() {
  if (!isVisible() || !OkAction->isEnabled() || FBusy) {
    if (OnEditorCancelled) OnEditorCancelled(this);
    return;
  }
  OkAction->setEnabled(false);
  // The destructor enables the command again on every way out, the early returns below included,
  // so none of them has to remember it.
  struct TReEnable {
    QAction* A;
    ~TReEnable() { A->setEnabled(true); }
  } reEnable{OkAction};
  if (FCalibrations->Count() == 0) {
    UI().ShowMessage(
        "Please create at least one calibration constraint or close this window to abort the operation.");
    return;
  }
  if (!Prevalidate()) return;
  std::string duplicates;
  if (FCalibrations->FindDuplicateNodes(duplicates) > 0) {
    // The space blanks the message left by Prevalidate; an empty text would keep it.
    ShowProgress(0, " ");
    UI().ShowMessage("Cannot continue because duplicate calibrations are selected for one or more nodes: " +
                     duplicates);
    return;
  }
  // From here the rows paint blank and another finish is turned away. Every branch and handler
  // below clears the flag, and those with a message of their own do so before showing it, so the
  // list can be painted behind the message box.
  FBusy = true;
  try {
    SaveChangesActionExecute();
    FCalibrations->OnProgress = [this](int p, const std::string& s) { ShowProgress(p, s); };
    if (FCalibrations->CountValid() < 1) {
      FBusy = false;
      UI().ShowMessage("Please provide at least one valid divergence time calibration");
    } else {
      std::string messages;
      const TStringList names = TaxonNames();
      if (!FCalibrations->Validate(messages, true, &names)) {
        FBusy = false;
        UI().ShowMessage(messages);
      } else {
        // The result is accepted from this point. closeEvent calls this callback, so it is dropped
        // before the owner closes the window; otherwise a successful finish would also be reported
        // as a cancel.
        OnCancelCalibrations = nullptr;
        FCalibrations->RemoveInvalid();
        if (FUsage == ceuSaveToFile) {
          // Set once the list has been written to a file and reset when a divergence calibration
          // is added or edited. While it holds, the question about saving is skipped.
          if (FSavedToFile) {
            FCalibrations->OnProgress = nullptr;
            if (OnEditorFinished) OnEditorFinished(this);
          } else {
            const int answer = UI().MessageDlg(
                "Save Calibrations?",
                "Calibration changes must be saved to a text file or will be lost. Save changes?",
                mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
            if (answer == mrYes) {
              // A dismissed file dialog and a failed write both give false. Either is turned into
              // EAbort, whose handler says that nothing was saved, and the editor stays open with
              // the calibrations.
              if (!SaveCalibrationsToFile()) throw EAbort("user cancelled");
              if (OnEditorFinished) OnEditorFinished(this);
            } else if (answer == mrNo) {
              if (OnEditorCancelled) OnEditorCancelled(this);
              CloseSearchWindows();
            } else {
              throw EAbort("user cancelled");
            }
          }
        } else {
          CloseSearchWindows();
          // The markers are taken off the tree before the list is handed to the owner, so they do
          // not remain once the editor is done.
          if (FTreeBox) FTreeBox->ClearCalibratedNodes();
          if (OnCalibrationsDone) OnCalibrationsDone(*FCalibrations);
          FCalibrations->OnProgress = nullptr;
        }
        FBusy = false;
      }
    }
  } catch (const EAbort&) {
    FBusy = false;
    UI().ShowMessage("Calibrations have NOT been saved.");
  } catch (const std::exception& e) {
    FBusy = false;
    UI().ShowMessage(std::string("An error has occurred: ") + e.what());
  }
}

// Cancels the editor. The calibrations and the tree's markers are cleared before the two cancel
// callbacks run, so the owner finds an empty list if it looks.
void TCalibrationDlg::CloseActionExecute() {
  if (FCalibrations->Count() > 0) {
    FCalibrations->Clear();
    ActiveList()->clear();
  }
  if (FTreeBox) FTreeBox->ClearCalibratedNodes();
  if (OnCancelCalibrations) OnCancelCalibrations();
  WindowTray().RemoveWindowFromTray(this);
  if (OnEditorCancelled) OnEditorCancelled(this);
  CloseSearchWindows();
}

void TCalibrationDlg::closeEvent(QCloseEvent* event) {
  WindowTray().RemoveWindowFromTray(this);
  // A quiet editor closes without clearing the markers or calling the cancel callback. In the
  // other modes closing the window counts as a cancel, though the calibrations stay in the model,
  // unlike in CloseActionExecute.
  if (FUsage != ceuQuiet) {
    if (FTreeBox) FTreeBox->ClearCalibratedNodes();
    if (OnCancelCalibrations) OnCancelCalibrations();
  }
  QMainWindow::closeEvent(event);
}

void TCalibrationDlg::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // An editor shown again starts idle, since with the flag left on its rows would stay blank and a
  // finish would count as a cancel.
  FBusy = false;
  if (SampleTimeEdit->text().isEmpty()) SampleTimesErrorMsg->hide();
  UpdateEditorActions();
  // A docked editor is part of its explorer's window, which has its own tray button.
  if (isWindow()) {
    try {
      WindowTray().AddWindowToTray(this, false);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(
          std::string("An application error occurred when adding a new window tray icon: ") + e.what());
    }
  }
  if (FTreeBox) {
    FTreeBox->CalibrationEditing = true;
    // The tree box calls this to learn the time range of a node. Both ends are preset to -1
    // because the lookup can return without writing them, and its result is not passed on.
    FTreeBox->TimeRangeFunc = [this](int node, double& lo, double& hi, bool& enabled) {
      lo = hi = -1;
      GetCalibrationTimesAtNode(node, lo, hi, enabled);
    };
    if (FTreeViewForm)
      if (auto* view = qobject_cast<TTreePictureWidget*>(FTreeViewForm->CurrentTreeView()))
        view->OnDblClick = [this] { TreeNodeDoubleClick(); };
    // Called on every show; FollowTreeFocus itself sees to it that a box is hooked once.
    FollowTreeFocus();
    RepaintTree();
  }
}

void TCalibrationDlg::FollowTreeFocus() {
  // Hiding and showing the editor comes back here with the same box. Without this test each show
  // would wrap OnChange once more, and one move of the focus would be handled several times.
  if (!FTreeBox || FFocusFollowedBox == FTreeBox) return;
  FFocusFollowedBox = FTreeBox;
  // Every move of the box's focus (click, keys, search) reaches the open search windows, after the box has
  // finished its own handling; the box may outlive this window.
  QPointer<TCalibrationDlg> self(this);
  TTreeBox* box = FTreeBox;
  std::function<void()> before = box->OnChange;
  // The former handler is kept and called first, so whoever set it still hears of the change. When
  // this window is gone, or works with another box, the wrapper does no more than that.
  box->OnChange = [self, box, before] {
    if (before) before();
    if (!self || self->FTreeBox != box) return;
    // The zero timer runs the rest after the current event. With self as its context Qt drops the
    // call if the window is destroyed in the meantime.
    QTimer::singleShot(0, self, [self] {
      if (!self) return;
      try {
        self->TreeFocusChanged();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(e.what());
      }
    });
  };
}

bool TCalibrationDlg::GetCalibrationTimesAtNode(int displayNodeId, double& minTime, double& maxTime,
                                                bool& selected) const {
  if (!FCalibrations) return false;
  // The list takes the selected flag between the two times, while this method has it last, so the
  // arguments change places here.
  return FCalibrations->GetTimesAtDisplayNode(displayNodeId, minTime, selected, maxTime);
}

// ---- Import and export ----

void TCalibrationDlg::LoadDataActionExecute() {
  if (!isVisible()) return;
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Import Calibration Data"), QDir::currentPath(),
                                   QStringLiteral("Text Files (*.txt);;All Files (*)"));
  if (!file.isEmpty()) LoadCalibrationFile(file.toStdString());
}

bool TCalibrationDlg::LoadCalibrationFile(const std::string& fileName) {
  try {
    return ImportCalibrations(LoadCalibrationFileLines(fileName), false, nullptr, fileName);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An error occurred while parsing calibration data: ") + e.what());
    return false;
  }
}

// Reads calibration lines into the model and brings the window up to date. The importer sees only
// the host structure, whose functions refer to local variables, so it must not be kept beyond this
// call. LoadCalibrationFile passes null for taken, so a caller that needs no count may do the
// same.
bool TCalibrationDlg::ImportCalibrations(const TStringList& lines, bool fromSearch, int* taken,
                                         const std::string& fileName) {
  // Noted now because the progress calls during the import overwrite the status text.
  const QString noted = StatusBar->currentMessage();
  const bool hadCalibrations = FCalibrations->Count() > 0;
  TCalibrationImportHost host;
  host.Kind = FCalibrationType;
  host.TreeList = FCalibrations->GetTreeList();
  host.NumTaxa = [this] { return NumTaxa(); };
  // Without a tree box the host's Finalize stays unset, as there is no tree to bind the
  // calibrations to.
  if (FTreeBox) host.Finalize = [this](TCalibrationTime& c) { return Finalize(c); };
  const TStringList names = TaxonNames();
  host.TaxonNames = &names;
  host.Progress = [this](int p, const std::string& s) { ShowProgress(p, s); };
  QElapsedTimer clock;
  clock.start();
  host.Clock = [&clock] { return static_cast<int64_t>(clock.elapsed()); };
  host.FileName = fileName;
  const bool result = ImportCalibrationLines(*FCalibrations, lines, fromSearch, host, FSavedToFile, taken);
  // The rows are rebuilt whatever the result was, so the list matches the model even after an
  // import that reports failure.
  RebuildRows();
  StatusBar->showMessage(noted);
  ProgressBar->setValue(0);
  if (FTreeBox) RefreshMarkers(false);
  if (ActiveList()->count() > 0) {
    ActiveList()->setCurrentRow(0);
    // The fields are loaded from the first calibration only if the list was empty before the
    // import; otherwise just the current row moves.
    if (!hadCalibrations) SelectCalibration(0);
  }
  UpdateEditorActions();
  return result;
}

// Writes the calibrations to a file chosen by the user, with "\n" as line end. The text is built
// before the dialog opens, so a failure there is reported without asking for a name.
bool TCalibrationDlg::SaveCalibrationsToFile() {
  try {
    TStringList lines;
    FCalibrations->SaveToStrings(lines);
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save Calibrations"),
                                     QDir::current().filePath(QStringLiteral("calibrations.txt")),
                                     QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (file.isEmpty()) return false;
    lines.SaveToFile(file.toStdString(), "\n");
    // Reached only when the write did not throw, so a failed save still leaves the question open
    // at the end.
    FSavedToFile = true;
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An error occurred when saving calibration data to a file: ") + e.what());
    return false;
  }
}

void TCalibrationDlg::ExportCalibrationDataActionExecute() {
  if (!isVisible()) return;
  try {
    // Opens the text in an editor window and leaves FSavedToFile as it is, so exporting this way
    // does not replace the save that a finish in save-to-file mode asks for.
    TStringList lines;
    FCalibrations->SaveToStrings(lines);
    OpenStringListInEditor(&lines, "Calibrations Export");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An error occurred when saving calibration data to a file: ") + e.what());
  }
}

void TCalibrationDlg::ExportSelectedCalibrations() {
  // A visible editor has its fields checked first and stops at the first fault; a hidden one
  // exports the ticked calibrations as they are.
  if (isVisible() && !Prevalidate()) return;
  try {
    TStringList lines;
    FCalibrations->SaveSelectedToStrings(lines);
    OpenStringListInEditor(&lines, "Calibrations Export");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("An application error occurred when saving calibration data to a file: ") +
                     e.what());
  }
}

void TCalibrationDlg::ParseTipDatesActionExecute() {
  try {
    // The finder and the names are declared before the dialog, which holds pointers to them, so
    // they are destroyed after it. The finder also carries the dates out of the dialog.
    TTipDatesFinder finder;
    const TStringList names = TaxonNames();
    TParseTipDatesForm dlg(this);
    dlg.SetFinder(&finder);
    dlg.SetLabels(&names);
    if (dlg.exec() != QDialog::Accepted) return;
    // The dates come back as lines of calibration text and take the same way through
    // ImportCalibrations as a file does.
    const TStringList result = finder.TipDatesAsCalibrations();
    if (result.Count() == 0)
      UI().ShowMessage("No tip dates were inferred from the taxa names");
    else
      ImportCalibrations(result, false);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application Error: ") + e.what());
  }
}

void TCalibrationDlg::AskToSearchTipDates() {
  if (UI().MessageDlg(
          "Search for Tip Dates?",
          "If sample times are encoded in taxa names, Kest can extract those dates. Do you want Kest to "
          "search for tip dates in taxa names?",
          mtInformation, {mbYes, mbNo}, mbYes) == mrYes)
    ParseTipDatesActionExecute();
}

void TCalibrationDlg::ShowTipDatesInferredNotice() {
  UI().ShowMessage(
      "Sample times have been automatically inferred by Kest. Please carefully check that the inferred "
      "sample "
      "times are correct");
}

// ---- Tree side ----

void TCalibrationDlg::UpdateTreePopupStates() {
  // Gathers what is focused, mapped and calibrated into plain facts and leaves the rules to
  // CalibrationTreeMenuStates. Without a tree box the facts keep their default values.
  TCalibrationTreeFacts f;
  if (FTreeBox) {
    f.NodeFocused = FTreeBox->NodeFocused && FTreeBox->FocusIndex > 0;
    f.BranchFocused = FTreeBox->BranchFocused && FTreeBox->FocusIndex > 0;
    f.NameFocused = FTreeBox->IsNameFocused();
    f.TipFocused = FTreeBox->FocusIndex >= 1 && FTreeBox->FocusIndex <= FTreeBox->NoOfOTUs();
    f.RootFocused = FTreeBox->IsRootFocused();
    const int tip = FocusedTaxon();
    // The focused taxon is numbered from 1 and NameMapping takes an index from 0. The range is
    // tested first, so a node that is not a tip does not reach the lookup.
    f.FocusedTipMapped = tip >= 1 && tip <= FTreeBox->NoOfOTUs() && NameMapping(tip - 1);
    f.FocusedNodeCalibrated = std::find(FCalibratedNodeIds.begin(), FCalibratedNodeIds.end(),
                                        FTreeBox->FocusIndex) != FCalibratedNodeIds.end();
  }
  f.DivergenceTimes = FCalibrationType == ctDivergenceTimes;
  f.AnyNameMapped = HasNameMappings();
  const TCalibrationTreeMenuStates s = CalibrationTreeMenuStates(f);
  ShowInfoMenuItem->setEnabled(s.ShowInfo);
  CalibrateNodePopupItem->setEnabled(s.CalibrateNode);
  CalibrateNodePopupItem->menuAction()->setEnabled(s.CalibrateNode);
  QuarvestNameSearchItem->setEnabled(s.NameSearch);
  QuarvestTimeSearchItem->setEnabled(s.TimeSearch);
  QuarvestClearNameItem->setEnabled(s.ClearName);
  QuarvestClearAllNamesItem->setEnabled(s.ClearAllNames);
  EditCalibrationPopupItem->setEnabled(s.EditCalibration);
  DeleteCalibrationPopupItem->setEnabled(s.DeleteCalibration);
}

// Double-clicking an inner node edits its calibration if it has one and otherwise opens the tree
// popup to create one. Tips are passed over, as their indices run up to NoOfOTUs: with 5 tips,
// node 5 is ignored and node 6 handled. The root gets a message, since it cannot be calibrated.
void TCalibrationDlg::TreeNodeDoubleClick() {
  if (!isVisible() || !FTreeBox || !FTreeBox->NodeFocused || FTreeBox->FocusIndex <= FTreeBox->NoOfOTUs())
    return;
  if (FTreeBox->IsRootFocused()) {
    UI().ShowMessage("Calibrations are only supported for ingroup nodes");
    return;
  }
  if (FCalibrations->FindByDisplayNodeId(FTreeBox->FocusIndex)) {
    SelectCalibrationAtNode(FTreeBox->FocusIndex);
    EditCalibration();
    return;
  }
  // The popup is opened from code here, so its entries are brought up to date for the focused node
  // first.
  UpdateTreePopupStates();
  FTypeMenuOrigin = NewCalibrationFromSelectedNodeButton;
  TreePopupMenu->popup(QCursor::pos());
}

void TCalibrationDlg::AutoSizeActionExecute() {
  if (!FTreeBox || FTreeBox->NoOfOTUs() == 0 || !FTreeViewForm) return;
  FTreeViewForm->AutoSizeTree(true);
}

void TCalibrationDlg::AutoSizeHorizOrVert(bool horizontal) {
  if (!FTreeBox || !FTreeViewForm) return;
  // A non-empty text is the reason why the present tree style cannot be fitted in one direction;
  // it is shown instead of running the host's command.
  const std::string refusal = AutoFitRefusal(FTreeBox->TreeStyle());
  if (!refusal.empty()) {
    UI().ShowMessage(refusal);
    return;
  }
  FTreeViewForm->Action(horizontal ? "ActionHorizAutoSize" : "ActionVertAutoSize")->trigger();
}

void TCalibrationDlg::FirstTimeUserActionExecute() {
  // One help window is enough: if it is open it is brought to the front and no second one is made.
  if (FQuickHelpDlg) {
    FQuickHelpDlg->raise();
    return;
  }
  const std::string text =
      "To create calibrations manually:\r\n"
      "    \u2022 Right-click an internal node and select a calibration type from the \"Create Calibration\" "
      "menu.\r\n"
      "\r\n"
      "To get time estimates from the Quarvest database:\r\n"
      "    \u2022 Right-click on taxa names to use the \"Map NCBI ID\" action to associate taxa names with "
      "NCBI "
      "identifiers.\r\n"
      "    \u2022 Right-click on internal nodes to use the \"Fetch Time from Quarvest\" action to retrieve "
      "divergence "
      "time estimates.\r\n"
      "\r\n"
      "Note: before using the \"Fetch Time from Quarvest\" action for a given node, you must first associate "
      "at "
      "least 2 taxa names (whose MRCA is the target node) with NCBI identifiers";
  // The window goes 20 pixels left of the editor and below its toolbars: with a toolbar 30 high, 3
  // * 30 + 20 = 110 pixels down.
  const QPoint at = mapToGlobal(QPoint(-20, 3 * ToolBar1->height() + 20));
  FQuickHelpDlg = ShowNonModalMessage(text, "Calibrations Quick Help", at);
  // When the help window is destroyed the pointer is reset, so the next click opens a new one and
  // CloseSearchWindows does not call close on a deleted object.
  connect(FQuickHelpDlg, &QObject::destroyed, this, [this] { FQuickHelpDlg = nullptr; });
}

}  // namespace kest
