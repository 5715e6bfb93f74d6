// The main window's bottom panel (help toolbar, run-mode and help pictures, links, logo), the hover
// pictures of its image buttons and the preview of a tray button's window.
#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

#include "app/ImageForm.h"
#include "app/KestMainForm.h"
#include "app/MainFormImages.h"
#include "core/AppFlags.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/KestWindowInfo.h"
#include "shell/ActiveData.h"
#include "shell/ui/BrowserWindows.h"

namespace kest {

namespace {

// Marks the buttons whose Enter and Leave events PanelEvent passes to ShowHoverPicture.
// InstallHoverHandlers sets it on buttons alone, which the cast in PanelEvent relies on.
constexpr const char* kHoverProperty = "kestHoverImage";
constexpr int kPanelMargin = 8;

}  // namespace

void TKestForm::BuildLinks(QWidget* parent, QVBoxLayout* column) {
  // The table holds the addresses of the form's label fields, so the loop can fill the fields
  // themselves. PanelEvent later tells the links apart by comparing against those fields.
  const struct {
    QLabel** Label;
    const char* Name;
    const char* Text;
  } links[] = {{&FPublicationsLink, "PublicationsLink", "RECENT PUBLICATIONS"},
               {&FKestAssistantLink, "KestAssistantLink", "ASK Kest Assistant"},
               {&FFeedbackLink, "FeedbackLink", "FEEDBACK"}};
  for (const auto& l : links) {
    *l.Label = new QLabel(QString::fromLatin1(l.Text), parent);
    (*l.Label)->setObjectName(QString::fromLatin1(l.Name));
    (*l.Label)->setCursor(Qt::PointingHandCursor);
    (*l.Label)->installEventFilter(this);
    column->addWidget(*l.Label, 0, Qt::AlignRight);
  }
  FPublicationsPopupMenu = new QMenu(this);
  FPublicationsPopupMenu->setObjectName(QStringLiteral("PublicationsPopupMenu"));
  FPublicationsPopupMenu->addAction(Action("KestPubAction"));
  FPublicationsPopupMenu->addAction(Action("KestPubStoryAction"));
}

QWidget* TKestForm::BuildBottomPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("BottomPanel"));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  // The toolbar must exist before this call. LayoutBottomPanel and PanelEvent find the panel as
  // the toolbar's parent, so the new parent matters for more than drawing.
  FBottomToolbar->setParent(panel);
  row->addWidget(FBottomToolbar, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addStretch(1);
  // The pictures and links are placed by LayoutBottomPanel beside the toolbar.
  const QSize modeSize(32, 32);
  FPrototypeBtn = new QPushButton(QStringLiteral("Prototype"), panel);
  FPrototypeBtn->setObjectName(QStringLiteral("PrototypeBtn"));
  FAnalyzeBtn = new QPushButton(QStringLiteral("Analyze"), panel);
  FAnalyzeBtn->setObjectName(QStringLiteral("AnalyzeBtn"));
  const struct {
    QPushButton* Button;
    const char* Picture;
  } modes[] = {{FPrototypeBtn, "icon_prototype"}, {FAnalyzeBtn, "icon_analyze"}};
  for (const auto& m : modes) {
    m.Button->setIconSize(modeSize);
    m.Button->setCheckable(true);
    // The run-mode lists give the pictures (ApplyImageLists); the source is kept for them.
    const QIcon normal(RenderResourceImage(QString::fromLatin1(m.Picture), modeSize));
    m.Button->setProperty("sourcePicture", normal);
    // Filling every picture here, the idle one included, is what sets the run-mode buttons apart:
    // ShowHoverPicture takes an empty Idle to mean a button without modes.
    FHoverPictures.push_back({m.Button, normal, normal, normal});
    m.Button->setIcon(normal);
  }
  connect(FPrototypeBtn, &QPushButton::clicked, this, [this] { PrototypeBtnClick(); });
  connect(FAnalyzeBtn, &QPushButton::clicked, this, [this] { AnalyzeBtnClick(); });
  FProtoHelpImage = new QToolButton(panel);
  FProtoHelpImage->setObjectName(QStringLiteral("ProtoHelpImage"));
  FProtoHelpImage->setAutoRaise(true);
  FProtoHelpImage->setIconSize(modeSize);
  FProtoHelpImage->setToolTip(QStringLiteral("Analyze and prototype modes"));
  FProtoHelpImage->setIcon(QIcon(ImageForm().GetHelpIcons().Image(0)));
  connect(FProtoHelpImage, &QToolButton::clicked, this, [this] { ProtoHelpImageClick(); });
  auto* logo = new QLabel(panel);
  logo->setObjectName(QStringLiteral("KestLogoImg"));
  logo->setPixmap(ImageForm().GetLogoImages().Image(0));
  logo->setAlignment(Qt::AlignCenter);
  logo->adjustSize();
  // Room for the pictures and the logo right of the toolbar, which shrinks behind its extension button
  // when the window is narrow.
  int room = 4 * kPanelMargin + logo->width();
  for (QWidget* w : {static_cast<QWidget*>(FPrototypeBtn), static_cast<QWidget*>(FAnalyzeBtn),
                     static_cast<QWidget*>(FProtoHelpImage)}) {
    w->adjustSize();
    room += w->width() + kPanelMargin;
  }
  // The spacing reserves width for widgets the row does not manage. With a logo 120 wide and
  // buttons of 90, 80 and 40, it is 32 + 120 + 98 + 88 + 48 = 386 pixels.
  row->addSpacing(room);
  // The pictures follow the panel's own layout, which may settle after the window's resize and without an
  // activation (a question asked while the window first shows takes it).
  panel->installEventFilter(this);
  FBottomToolbar->installEventFilter(this);
  // The logo is outside the row as well, so its height must be counted here or a low toolbar would
  // let the panel cut it off.
  panel->setMinimumHeight(std::max(FBottomToolbar->sizeHint().height(), logo->height()) + 4);
  return panel;
}

void TKestForm::WatchHoverImage(QAbstractButton* button) {
  // The pictures stay empty until the first hover, when ShowHoverPicture can take them from the
  // button's current icon.
  FHoverPictures.push_back({button, {}, {}, {}});
}

// Runs after BuildBottomPanel, which creates FProtoHelpImage and enters the run-mode buttons in
// FHoverPictures. A side button that is not found is skipped.
void TKestForm::InstallHoverHandlers() {
  for (const char* name : {"QuarvestBtn", "DatamonkeyBtn", "IQTreeBtn", "VelmoraBtn"})
    if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name))) WatchHoverImage(b);
  WatchHoverImage(FProtoHelpImage);
  for (auto& p : FHoverPictures) {
    p.Button->setProperty(kHoverProperty, true);
    p.Button->installEventFilter(this);
  }
}

void TKestForm::ShowHoverPicture(QAbstractButton* button, bool hover) {
  for (auto& p : FHoverPictures) {
    if (p.Button != button) continue;
    // A picture that no list holds (the help picture, a button showing its action): its hovered one is drawn
    // from it as it is now.
    if (!p.FromLists && hover) {
      // The icon is read again at each Enter, since the button may have changed it since the last
      // one. The copy in Normal is also what Leave puts back.
      p.Normal = button->icon();
      p.Hover = QIcon(HoverPicture(p.Normal, button->iconSize()));
    }
    if (hover) {
      button->setIcon(p.Hover);
      return;
    }
    // No idle picture means no run mode to consider: the normal icon returns, or the button is
    // left alone if it has never been hovered.
    if (p.Idle.isNull()) {
      if (!p.Normal.isNull()) button->setIcon(p.Normal);
      return;
    }
    // The run-mode buttons rest on the picture of the mode they stand for.
    const bool idleMode = (button == FPrototypeBtn) != IsPrototyperMode();
    // In prototype mode the Prototype button gives true != true, so it shows Normal, and the
    // Analyze button gives false != true, so it shows Idle. In analyze mode the two swap.
    button->setIcon(idleMode ? p.Idle : p.Normal);
    return;
  }
}

// Places the logo at the panel's right edge and the buttons in a line after the toolbar, all
// centred on the toolbar's middle. It works from the toolbar's current geometry, so PanelEvent
// calls it again whenever the toolbar or the panel moves or changes size.
void TKestForm::LayoutBottomPanel() {
  QWidget* panel = FBottomToolbar->parentWidget();
  auto* logo = panel->findChild<QLabel*>(QStringLiteral("KestLogoImg"), Qt::FindDirectChildrenOnly);
  if (!logo) return;
  const int centre = FBottomToolbar->geometry().center().y();
  const int margin = kPanelMargin;
  logo->move(panel->width() - logo->width() - margin, centre - logo->height() / 2);
  int x = FBottomToolbar->geometry().right() + 3 * margin;
  for (QWidget* w : {static_cast<QWidget*>(FPrototypeBtn), static_cast<QWidget*>(FAnalyzeBtn),
                     static_cast<QWidget*>(FProtoHelpImage)}) {
    // The width is brought up to date before it is used, because the next button's position
    // depends on it.
    w->adjustSize();
    w->move(x, centre - w->height() / 2);
    x += w->width() + margin;
  }
}

void TKestForm::ProtoHelpImageClick() {
  ShowHelpPage(HelpTopicForContext(6017));
}

void TKestForm::PublicationsLinkClick() {
  QMenu* menu = FPublicationsPopupMenu;
  const QList<QAction*> items = menu->actions();
  // The first item's height stands for all of them; an empty menu has no first item, so it counts
  // as 0.
  const int itemHeight = items.isEmpty() ? 0 : menu->actionGeometry(items.first()).height();
  const auto* help = findChild<QToolButton*>(QStringLiteral("HelpBtn"));
  // The position is counted up from the window's bottom edge. In a window 700 high with a help
  // button of 40 and two items of 24, y is 700 - 40 - 48 - 10 = 602.
  const int y = height() - (help ? help->height() : 0) - static_cast<int>(items.size()) * itemHeight - 10;
  const QPoint corner = FPublicationsLink->parentWidget()->mapTo(this, FPublicationsLink->pos());
  menu->popup(mapToGlobal(QPoint(corner.x(), y)));
}

void TKestForm::KestAssistantLinkClick() {
  Action("AskKestAssistantAction")->trigger();
}

void TKestForm::FeedbackLinkClick() {
  BugReportBtnClick();
}

void TKestForm::BuildPreviewPanel(QWidget* parent) {
  FPreviewPanel = new QFrame(parent);
  FPreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
  FPreviewPanel->setFrameShape(QFrame::StyledPanel);
  FPreviewPanel->setAutoFillBackground(true);
  // The children are placed by fixed coordinates, not by a layout, so these sizes belong together:
  // the picture takes 8 + 216 + 8 = 232 across and ends 8 above the bottom, as 28 + 140 + 8 = 176.
  FPreviewPanel->resize(232, 176);
  FPreviewImage = new QLabel(FPreviewPanel);
  FPreviewImage->setObjectName(QStringLiteral("PreviewImage"));
  FPreviewImage->setGeometry(8, 28, 216, 140);
  FPreviewImage->setAlignment(Qt::AlignCenter);
  FPreviewImage->setCursor(Qt::PointingHandCursor);
  FPreviewImage->installEventFilter(this);
  FPreviewCaption = new QLabel(FPreviewPanel);
  FPreviewCaption->setObjectName(QStringLiteral("PreviewCaption"));
  FPreviewCaption->setGeometry(8, 6, 186, 18);
  FCurExitBtn = new QLabel(FPreviewPanel);
  FCurExitBtn->setObjectName(QStringLiteral("CurExitBtn"));
  FCurExitBtn->setPixmap(RenderResourceImage(QStringLiteral("icon_close"), QSize(20, 20)));
  FCurExitBtn->setToolTip(QStringLiteral("Close this window"));
  FCurExitBtn->resize(20, 20);
  // PanelEvent shifts this label while it is pressed and puts it back at the same coordinates, so
  // a change here must be made there too.
  FCurExitBtn->move(200, 8);
  FCurExitBtn->installEventFilter(this);
  FPreviewPanel->hide();
}

void TKestForm::ShowPreview(QToolButton* button, QWidget* window) {
  if (!window || !button) return;
  // Kept for the clicks that follow: CurExitBtnClick closes this window and a click on the picture
  // restores it.
  FPreviewWindow = window;
  const QPixmap shot = window->grab();
  // The smaller ratio decides the size. A window of 1000 by 700 has ratios 0.216 and 0.2 to the
  // 216 by 140 label, so the picture becomes 200 by 140.
  FPreviewImage->setPixmap(shot.scaled(FPreviewImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  FPreviewCaption->setText(
      FPreviewCaption->fontMetrics().elidedText(button->text(), Qt::ElideRight, FPreviewCaption->width()));
  QWidget* host = FPreviewPanel->parentWidget();
  // Above the toolbar row that holds the button, so that the button stays in sight.
  const QPoint corner = button->mapTo(host, QPoint(0, 0));
  const int top = button->parentWidget()->mapTo(host, QPoint(0, 0)).y();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. In a host 800 wide the bound is 800 - 232 = 568, so a button at 700 gets its
  // preview at 568.
  const int x = std::clamp(corner.x(), 0, std::max(0, host->width() - FPreviewPanel->width()));
  // Leaves a gap of 2 pixels above the toolbar and stops at the host's top edge when there is too
  // little room.
  FPreviewPanel->move(x, std::max(0, top - FPreviewPanel->height() - 2));
  FPreviewPanel->show();
  FPreviewPanel->raise();
}

void TKestForm::HidePreview() {
  if (FPreviewPanel && FPreviewPanel->isVisible()) {
    FPreviewPanel->hide();
    FPreviewWindow = nullptr;
  }
}

void TKestForm::CurExitBtnClick() {
  // A local copy is needed because HidePreview sets FPreviewWindow to null before the window is
  // closed.
  QWidget* window = FPreviewWindow;
  if (!window) return;
  HidePreview();
  const QString cls = WindowClassName(window);
  // The two data explorers are closed through the close-data action; other windows simply get
  // close().
  if (cls == "TV_SeqDataExplorer" || cls == "TV_DistDataExplorer")
    CloseDataActionExecute();
  else
    window->close();
}

void TKestForm::TrayButtonShowHint(QToolButton* button) {
  QWidget* window = FindTrayWindow(button);
  if (!window) return;
  QString hint;
  int image = -1;
  if (WindowClassName(window) == "TRuntimeProgressDlg") {
    // The caption comes from an interface beside QWidget, so the cast is checked at run time and a
    // window without it leaves the hint empty.
    if (const auto* progress = dynamic_cast<const ITrayCaption*>(window))
      hint = QString::fromStdString(progress->GetTrayCaption());
  } else if (GetWindowTrayInfo(window, image, hint)) {
    const QVariant mode = window->property(kBrowserModeProperty);
    // A browser window in caption mode shows its own title in place of the hint the call above
    // supplied.
    if (mode.isValid() && mode.toInt() == bmCaption)
      hint = QStringLiteral("Caption: (%1)").arg(window->windowTitle());
  }
  hint = hint.trimmed();
  // A blank hint leaves the button's present tool tip in place; the preview is shown either way.
  if (!hint.isEmpty()) button->setToolTip(hint);
  ShowPreview(button, window);
}

// Returns true for the mouse events it uses up itself, which then go no further. Resize, hover and
// tool tip events return false, so the widget still handles them.
bool TKestForm::PanelEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Resize || type == QEvent::Move) && FBottomToolbar &&
      (watched == FBottomToolbar || watched == FBottomToolbar->parentWidget())) {
    LayoutBottomPanel();
    return false;
  }
  // The property is tested before the cast, since the watched object can also be a label, the
  // toolbar or the panel.
  if (watched->property(kHoverProperty).toBool() && (type == QEvent::Enter || type == QEvent::Leave)) {
    ShowHoverPicture(static_cast<QAbstractButton*>(watched), type == QEvent::Enter);
    return false;
  }
  if (auto* label = qobject_cast<QLabel*>(watched);
      label && (label == FPublicationsLink || label == FKestAssistantLink || label == FFeedbackLink)) {
    if (type == QEvent::Enter || type == QEvent::Leave) {
      QFont font = label->font();
      font.setUnderline(type == QEvent::Enter);
      label->setFont(font);
    } else if (type == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      if (label == FPublicationsLink) PublicationsLinkClick();
      if (label == FKestAssistantLink) KestAssistantLinkClick();
      if (label == FFeedbackLink) FeedbackLinkClick();
      return true;
    }
    return false;
  }
  if (watched == FCurExitBtn) {
    // A pressed look: the picture moves by two pixels while the button is down.
    if (type == QEvent::MouseButtonPress) {
      FCurExitBtn->move(202, 10);
      return true;
    }
    if (type == QEvent::MouseButtonRelease) {
      FCurExitBtn->move(200, 8);
      // The click counts only if the button is released over the 20 by 20 label, so dragging off
      // it, say to (25, 5), cancels the close.
      if (FCurExitBtn->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        CurExitBtnClick();
      return true;
    }
    return false;
  }
  if (watched == FPreviewImage && type == QEvent::MouseButtonRelease) {
    RestoreWindowFromSender(FPreviewImage, FPreviewWindow);
    return true;
  }
  // This runs before the button handles the event. As false is returned, the button goes on to
  // show its tool tip, now with the text just set by TrayButtonShowHint.
  if (type == QEvent::ToolTip)
    if (auto* button = qobject_cast<QToolButton*>(watched); button && FindTrayWindow(button))
      TrayButtonShowHint(button);
  return false;
}

// Returns null for a button that has no entry, which callers use to tell tray buttons from the
// others.
QWidget* TKestForm::FindTrayWindow(const QToolButton* button) const {
  for (const auto& entry : FTrayEntries)
    if (entry.Button == button) return entry.Window;
  return nullptr;
}

}  // namespace kest
