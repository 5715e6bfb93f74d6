/*
 * Builds the subtree command section and its drawing-options panel. The command labels are created
 * hidden and only supply their texts here. The "Drawing Options..." label, made clickable by an
 * event filter, and the "Format Subtree" menu entry both end in the OnDrawingOptions callback. The
 * check boxes and the tool button are created without any connection, so their behaviour has to be
 * attached by the owner.
 */
#include "treeexplorer/ui/SubtreeFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kest {

namespace {
// A label that reports clicks and underlines itself on hover.
class TLinkFilter : public QObject {
 public:
  // The label is the QObject parent, so the filter is deleted together with it.
  TLinkFilter(QLabel* label, std::function<void()> click) : QObject(label), FClick(std::move(click)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // The cast is unchecked: install this filter on a QLabel only.
    auto* label = static_cast<QLabel*>(o);
    // Hover events fall through to the final return false, so the label still handles them itself.
    // A release that runs the click is consumed by returning true.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
      QFont f = label->font();
      f.setUnderline(e->type() == QEvent::Enter);
      label->setFont(f);
    } else if (e->type() == QEvent::MouseButtonRelease && FClick) {
      FClick();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> FClick;
};
}  // namespace

TSubtreeFrame::TSubtreeFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Subtree")) {
  setObjectName(QStringLiteral("SubtreeFrame"));
  CompressLabel = new QLabel(QStringLiteral("Compress/Expand Subtree"), Panel2);
  FlipLabel = new QLabel(QStringLiteral("Flip Subtree"), Panel2);
  SwapLabel = new QLabel(QStringLiteral("Swap Subtree"), Panel2);
  RootTreeLabel = new QLabel(QStringLiteral("Root Tree"), Panel2);
  PointerLabel = new QLabel(QStringLiteral("Activate Pointer"), Panel2);
  DisplayTreeSeparatelyLabel = new QLabel(QStringLiteral("Display Subtree in New Window"), Panel2);
  for (QLabel* l :
       {CompressLabel, FlipLabel, SwapLabel, RootTreeLabel, PointerLabel, DisplayTreeSeparatelyLabel})
    l->hide();
  DrawingOptionsPanel = NewPanel(this);
  DrawingOptionsPanel->hide();
  auto* v = new QVBoxLayout(DrawingOptionsPanel);
  v->setContentsMargins(16, 4, 8, 4);
  DrawingOptionsLabel = new QLabel(QStringLiteral("Drawing Options..."), DrawingOptionsPanel);
  DrawingOptionsLabel->installEventFilter(new TLinkFilter(DrawingOptionsLabel, [this] {
    // The callback is tested at click time, so the owner may assign or replace it after
    // construction.
    if (OnDrawingOptions) OnDrawingOptions();
  }));
  UseSubtreeOptionsCheckBx = new QCheckBox(QStringLiteral("Use Subtree Options"), DrawingOptionsPanel);
  UseGroupOptionsCheckBx = new QCheckBox(QStringLiteral("Use Group Options"), DrawingOptionsPanel);
  ToolBar1 = new QToolBar(DrawingOptionsPanel);
  FormatSubtreeBtn = new QToolButton(ToolBar1);
  ToolBar1->addWidget(FormatSubtreeBtn);
  DrawingOptionsPopup = new QMenu(this);
  FormatSubtreeItem = DrawingOptionsPopup->addAction(QStringLiteral("Format Subtree"));
  // QAction has no property of this name, so Qt stores it as a dynamic one; readers must ask for
  // exactly the same name.
  FormatSubtreeItem->setProperty("imageIndex", 98);
  connect(FormatSubtreeItem, &QAction::triggered, this, [this] {
    if (OnDrawingOptions) OnDrawingOptions();
  });
  DrawingOptionsLabel->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives a point in the label's coordinates, while popup needs screen coordinates.
  connect(DrawingOptionsLabel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DrawingOptionsPopup->popup(DrawingOptionsLabel->mapToGlobal(at)); });
  v->addWidget(DrawingOptionsLabel);
  v->addWidget(UseSubtreeOptionsCheckBx);
  v->addWidget(UseGroupOptionsCheckBx);
  v->addWidget(ToolBar1);
  FitHeight();
}

}  // namespace kest
