/*
 * Gives the toolbars of small dialogs their pictures and keeps them centred in a panel that has no
 * layout. Each action carries a picture index as a property, and applying the pictures looks that
 * index up in the lists delivered by an installed source, falling back to captions. One event
 * filter recentres the toolbar when the panel or the toolbar changes, and another fetches the
 * pictures anew on each show of the dialog. Both filters are children of the toolbar and go away
 * with it.
 */
#include "core/ui/DlgToolbar.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <cmath>

namespace kest {

namespace {
// Not "imageIndex": the main window gives every action below it with that property its own pictures.
constexpr const char* kDlgImageProperty = "dlgImageIndex";
// Installed on both the panel and the toolbar, so it ignores which of them sent the event and
// always works from the toolbar's current size hint.
class TToolbarCentrer : public QObject {
 public:
  TToolbarCentrer(QToolBar* toolbar, int margin, bool fitWidth)
      : QObject(toolbar), FToolbar(toolbar), FMargin(margin), FFitWidth(fitWidth) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::LayoutRequest) {
      // The flag stops the events caused by the resizing and moving below from entering here
      // again.
      if (FBusy || FToolbar->isHidden()) return false;
      FBusy = true;
      QWidget* panel = FToolbar->parentWidget();
      const QSize hint = FToolbar->sizeHint();
      // The minimum is set only when it differs, which avoids needless layout events. A hint 30
      // high with a margin of 10 gives a panel at least 40 high.
      if (panel->minimumHeight() != hint.height() + FMargin) panel->setMinimumHeight(hint.height() + FMargin);
      // The panel has no layout: without this the dialog may open narrower than its buttons.
      if (FFitWidth && panel->minimumWidth() != hint.width() + FMargin)
        panel->setMinimumWidth(hint.width() + FMargin);
      CentreToolbar(FToolbar);
      // CentreToolbar handles only the horizontal place; this adds the vertical one, 5 from the
      // top for a height of 30 in 40.
      FToolbar->move(FToolbar->x(), (panel->height() - FToolbar->height()) / 2);
      FBusy = false;
    }
    return false;
  }

 private:
  QToolBar* FToolbar;
  int FMargin;
  bool FFitWidth;
  bool FBusy = false;  // moving and resizing the toolbar sends events of its own
};

// The pictures can change between two showings (the screen's scale), so they are taken at each.
class TPicturesOnShow : public QObject {
 public:
  explicit TPicturesOnShow(QToolBar* toolbar) : QObject(toolbar), FToolbar(toolbar) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ApplyDlgButtonPictures(FToolbar);
    return false;
  }

 private:
  QToolBar* FToolbar;
};

TDlgButtonPicturesSource& Source() {
  // Created at first use, so it is ready whichever static object asks for it first.
  static TDlgButtonPicturesSource source;
  return source;
}
}  // namespace

TDlgButtonPicturesSource SetDlgButtonPicturesSource(TDlgButtonPicturesSource source) {
  // After the swap the parameter holds the former source, which the caller can install again
  // later.
  std::swap(Source(), source);
  return source;
}

void SetDlgImageIndex(QAction* action, int index) {
  action->setProperty(kDlgImageProperty, index);
}

int DlgImageIndex(const QAction* action) {
  // The flag tells a missing property from index 0, which is a real picture.
  bool ok = false;
  const int index = action->property(kDlgImageProperty).toInt(&ok);
  return ok ? index : -1;
}

void ApplyButtonPictures(QToolBar* toolbar, const QVector<QPixmap>& normal, const QVector<QPixmap>& hover) {
  if (!toolbar) return;
  // Starts out invalid and grows to the largest width and height seen: 24x24 and 32x20 give 32x24.
  // It stays empty when no action had a picture.
  QSize size;
  for (QAction* action : toolbar->actions()) {
    const int index = DlgImageIndex(action);
    if (index < 0 || index >= normal.size()) {
      // Clears an icon left from an earlier call, so the second loop below sees that this action
      // needs its caption.
      action->setIcon(QIcon());
      continue;
    }
    QIcon icon(normal[index]);
    if (index < hover.size()) icon.addPixmap(hover[index], QIcon::Active);
    action->setIcon(icon);
    size = size.expandedTo(normal[index].size());
  }
  if (size.isEmpty()) {
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return;
  }
  toolbar->setIconSize(size);
  // Must come before the loop below: the toolbar passes its style on to its buttons and would
  // overwrite their own text-only setting.
  toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // An action without a picture of its own (a dialog's extra button) keeps its caption, not a blank button.
  for (QAction* action : toolbar->actions())
    if (action->icon().isNull())
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void ApplyDlgButtonPictures(QToolBar* toolbar) {
  // An empty source gives empty lists, which turn the toolbar to captions.
  const TDlgButtonPictures pictures = Source() ? Source()() : TDlgButtonPictures{};
  ApplyButtonPictures(toolbar, pictures.Normal, pictures.Hover);
}

void CentreToolbar(QToolBar* toolbar) {
  if (!toolbar || !toolbar->parentWidget()) return;
  toolbar->adjustSize();
  const int panel = toolbar->parentWidget()->width();
  const int width = toolbar->sizeHint().width();
  // A toolbar as wide as its panel or wider stays where it is. Otherwise half the free width is
  // rounded away from zero: a panel of 301 and a toolbar of 200 give 50.5, so x is 51.
  if (panel > width) {
    toolbar->resize(width, toolbar->sizeHint().height());
    toolbar->move(static_cast<int>(std::lround((panel - width) / 2.0)), toolbar->y());
  }
}

namespace {
void KeepCentred(QToolBar* toolbar, int margin, bool fitWidth) {
  if (!toolbar || !toolbar->parentWidget()) return;
  // Sets the height at once, so the panel has room before the first event reaches the filter.
  toolbar->parentWidget()->setMinimumHeight(toolbar->sizeHint().height() + margin);
  auto* centrer = new TToolbarCentrer(toolbar, margin, fitWidth);
  toolbar->parentWidget()->installEventFilter(centrer);
  // New pictures change the toolbar's own size.
  toolbar->installEventFilter(centrer);
}
}  // namespace

void KeepToolbarCentred(QToolBar* toolbar, int margin) {
  KeepCentred(toolbar, margin, false);
}

void AddCancelOkActions(QToolBar* toolbar, QAction*& cancel, QAction*& ok, const char* okCaption,
                        bool okShortcut) {
  cancel = toolbar->addAction(QStringLiteral("&Cancel"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  SetDlgImageIndex(cancel, kDlgImageCancel);
  ok = toolbar->addAction(QString::fromLatin1(okCaption));
  if (okShortcut) ok->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  SetDlgImageIndex(ok, kDlgImageOk);
}

TDlgActions AddHelpCancelOkToolbar(QWidget* dialog, QBoxLayout* into) {
  auto* panel = new QWidget(dialog);
  panel->setObjectName(QStringLiteral("ButtonPanel"));
  auto* toolbar = new QToolBar(panel);
  toolbar->setObjectName(QStringLiteral("ToolBar1"));
  auto action = [&](const char* name, const char* caption, const QKeySequence& key, int image) {
    QAction* a = toolbar->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    SetDlgImageIndex(a, image);
    return a;
  };
  // A braced list is evaluated from left to right, so the buttons are added in the order Help,
  // Cancel, OK. Reordering these entries reorders the toolbar, and they must also match the fields
  // of the struct.
  const TDlgActions actions{toolbar, action("HelpAction", "&Help", QKeySequence(Qt::Key_F1), kDlgImageHelp),
                            action("CancelAction", "&Cancel", QKeySequence(Qt::Key_Escape), kDlgImageCancel),
                            action("OkAction", "&Ok", QKeySequence(QStringLiteral("Ctrl+S")), kDlgImageOk)};
  // A dialog is never narrower than its buttons (an extra button and wide pictures could push OK out).
  KeepCentred(toolbar, 10, true);
  // Filters the dialog, not the panel. New pictures change the toolbar's size, and the centring
  // filter on the toolbar then follows.
  dialog->installEventFilter(new TPicturesOnShow(toolbar));
  into->addWidget(panel);
  return actions;
}

}  // namespace kest
