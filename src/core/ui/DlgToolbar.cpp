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
class TToolbarCentrer : public QObject {
 public:
  TToolbarCentrer(QToolBar* toolbar, int margin) : QObject(toolbar), FToolbar(toolbar), FMargin(margin) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::LayoutRequest) {
      if (FBusy || FToolbar->isHidden()) return false;
      FBusy = true;
      QWidget* panel = FToolbar->parentWidget();
      const int height = FToolbar->sizeHint().height();
      if (panel->minimumHeight() != height + FMargin) panel->setMinimumHeight(height + FMargin);
      CentreToolbar(FToolbar);
      FToolbar->move(FToolbar->x(), (panel->height() - FToolbar->height()) / 2);
      FBusy = false;
    }
    return false;
  }

 private:
  QToolBar* FToolbar;
  int FMargin;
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
  static TDlgButtonPicturesSource source;
  return source;
}
}  // namespace

TDlgButtonPicturesSource SetDlgButtonPicturesSource(TDlgButtonPicturesSource source) {
  std::swap(Source(), source);
  return source;
}

void SetDlgImageIndex(QAction* action, int index) {
  action->setProperty(kDlgImageProperty, index);
}

int DlgImageIndex(const QAction* action) {
  bool ok = false;
  const int index = action->property(kDlgImageProperty).toInt(&ok);
  return ok ? index : -1;
}

void ApplyButtonPictures(QToolBar* toolbar, const QVector<QPixmap>& normal, const QVector<QPixmap>& hover) {
  if (!toolbar) return;
  QSize size;
  for (QAction* action : toolbar->actions()) {
    const int index = DlgImageIndex(action);
    if (index < 0 || index >= normal.size()) {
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
  toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ApplyDlgButtonPictures(QToolBar* toolbar) {
  const TDlgButtonPictures pictures = Source() ? Source()() : TDlgButtonPictures{};
  ApplyButtonPictures(toolbar, pictures.Normal, pictures.Hover);
}

void CentreToolbar(QToolBar* toolbar) {
  if (!toolbar || !toolbar->parentWidget()) return;
  toolbar->adjustSize();
  const int panel = toolbar->parentWidget()->width();
  const int width = toolbar->sizeHint().width();
  if (panel > width) {
    toolbar->resize(width, toolbar->sizeHint().height());
    toolbar->move(static_cast<int>(std::lround((panel - width) / 2.0)), toolbar->y());
  }
}

void KeepToolbarCentred(QToolBar* toolbar, int margin) {
  if (!toolbar || !toolbar->parentWidget()) return;
  toolbar->parentWidget()->setMinimumHeight(toolbar->sizeHint().height() + margin);
  auto* centrer = new TToolbarCentrer(toolbar, margin);
  toolbar->parentWidget()->installEventFilter(centrer);
  // New pictures change the toolbar's own size.
  toolbar->installEventFilter(centrer);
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
  const TDlgActions actions{toolbar, action("HelpAction", "&Help", QKeySequence(Qt::Key_F1), kDlgImageHelp),
                            action("CancelAction", "&Cancel", QKeySequence(Qt::Key_Escape), kDlgImageCancel),
                            action("OkAction", "&Ok", QKeySequence(QStringLiteral("Ctrl+S")), kDlgImageOk)};
  KeepToolbarCentred(toolbar, 10);
  dialog->installEventFilter(new TPicturesOnShow(toolbar));
  into->addWidget(panel);
  return actions;
}

}  // namespace kest
