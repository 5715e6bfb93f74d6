/*
 * Provides the collapsible side frames and the code that fills and drives them. TCollapsibleFrame
 * stacks a header over a body and keeps its own fixed height, remembering the open height while
 * collapsed. TFrameUtils tags headers, arrows and labels with a role property and serves them from
 * one event filter, which toggles frames or triggers actions. Rows added through it enlarge the
 * frame by their height, so a row needs its final height before AddRow. The free functions build
 * form controls, and actions without an icon get a drawn glyph.
 */
#include "treeexplorer/ui/FrameUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/KestErrors.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// Side-panel buttons are a few pixels wide: an action without an image gets a drawn glyph rather than
// its clipped caption.
void ArrowHead(QPainter& p, QPointF tip, QPointF from) {
  const QPointF d = tip - from;
  const double len = std::hypot(d.x(), d.y());
  // Equal points give no direction, and the division below would be by zero.
  if (len <= 0) return;
  // u points along the arrow and n across it. For an arrow from (10, 3) to (10, 17), u is (0, 1)
  // and n is (-1, 0), so the head has the corners (10, 17), (7, 13) and (13, 13).
  const QPointF u = d / len, n(-u.y(), u.x());
  QPolygonF head;
  head << tip << tip - 4 * u + 3 * n << tip - 4 * u - 3 * n;
  p.drawPolygon(head);
}

void Arrow(QPainter& p, QPointF a, QPointF b, bool both) {
  p.drawLine(a, b);
  ArrowHead(p, b, a);
  // Swapping the ends turns the second head the other way.
  if (both) ArrowHead(p, a, b);
}

// A small rooted tree of three tips, right-facing, in a 20 x 20 box.
void LittleTree(QPainter& p, bool equalLengths) {
  // Only the middle tip moves: at 17 it lines up with the other two, at 13 its branch ends short.
  const double x2 = equalLengths ? 17 : 13;
  p.drawLine(QPointF(3, 10), QPointF(3, 4.5));
  p.drawLine(QPointF(3, 4.5), QPointF(17, 4.5));
  p.drawLine(QPointF(3, 10), QPointF(3, 14));
  p.drawLine(QPointF(3, 14), QPointF(9, 14));
  p.drawLine(QPointF(9, 11), QPointF(9, 17));
  p.drawLine(QPointF(9, 11), QPointF(x2, 11));
  p.drawLine(QPointF(9, 17), QPointF(17, 17));
}

// Picks the drawing by the action's object name, so renaming an action changes its picture to the
// letter at the end of the chain.
QIcon GlyphIcon(const QString& name, const QString& caption) {
  QPixmap pix(40, 40);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing code works in a 20 x 20 box while the pixmap has twice the pixels, which keeps the
  // glyph sharper on dense screens.
  p.scale(2, 2);
  const QColor ink(0x30, 0x30, 0x30);
  p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
  // The solid brush fills arrow heads; branches that draw outlines switch it off first.
  p.setBrush(ink);
  if (name == QLatin1String("ActionVertAutoSize")) {
    Arrow(p, {10, 3}, {10, 17}, true);
  } else if (name == QLatin1String("ActionHorizAutoSize")) {
    Arrow(p, {3, 10}, {17, 10}, true);
  } else if (name == QLatin1String("ActionAutoSize")) {
    Arrow(p, {10, 2.5}, {10, 17.5}, true);
    Arrow(p, {2.5, 10}, {17.5, 10}, true);
  } else if (name == QLatin1String("ActionResize")) {
    Arrow(p, {4, 16}, {16, 4}, true);
  } else if (name == QLatin1String("ActionTopology")) {
    p.setBrush(Qt::NoBrush);
    LittleTree(p, true);
  } else if (name == QLatin1String("ActionFlip")) {
    Arrow(p, {7, 16}, {7, 4}, false);
    Arrow(p, {13, 4}, {13, 16}, false);
  } else if (name == QLatin1String("ActionSwap")) {
    Arrow(p, {16, 7}, {4, 7}, false);
    Arrow(p, {4, 13}, {16, 13}, false);
  } else if (name == QLatin1String("ActionCompress")) {
    p.drawLine(QPointF(2, 10), QPointF(7, 10));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 4), QPointF(17, 16)}));
  } else if (name == QLatin1String("ActionPoint")) {
    p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(5, 16), QPointF(8.5, 12.5), QPointF(11, 17.5),
                             QPointF(13, 16.5), QPointF(10.5, 11.5), QPointF(15, 11.5)}));
  } else if (name.startsWith(QLatin1String("ActionRoot"))) {
    // Shared by every name that begins with ActionRoot. The green dot lies on the left end of the
    // little tree, at (3, 10).
    p.setBrush(Qt::NoBrush);
    LittleTree(p, false);
    p.setBrush(QColor(0x1a, 0x8a, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(3, 10), 2.6, 2.6);
  } else if (name == QLatin1String("CaptionZoomInAction") || name == QLatin1String("CaptionZoomOutAction")) {
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
    p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
    // Both zoom glyphs have the lens and a horizontal stroke; the vertical one turns the minus
    // into a plus.
    if (name == QLatin1String("CaptionZoomInAction")) p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
  } else if (name == QLatin1String("ActionDisplaySeparately") ||
             name == QLatin1String("CaptionShowInNewWindowAction")) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 5, 14, 11));
    p.drawLine(QPointF(3, 8), QPointF(17, 8));
  } else if (name == QLatin1String("CaptionCopyToClipboardAction")) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 9, 11));
    // White filling covers the part of the back page that lies behind the front one.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 7, 9, 11));
  } else if (name == QLatin1String("CaptionPrintAction")) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 3, 8, 5));
    p.drawRect(QRectF(3, 8, 14, 6));
    p.drawRect(QRectF(6, 12, 8, 5));
  } else if (name == QLatin1String("CaptionSaveToTextAction")) {
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 3.5, 13, 13));
    p.drawRect(QRectF(6.5, 3.5, 7, 4.5));
    p.drawLine(QPointF(6, 12), QPointF(14, 12));
  } else {
    // An action nobody drew a glyph for: its caption's first letter.
    QString letter = caption;
    // Drops the shortcut mark, so that "&Base Font" gives B and not an ampersand.
    letter.remove(QLatin1Char('&'));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, letter.left(1).toUpper());
  }
  // Painting must be finished before the pixmap is handed to the icon.
  p.end();
  return QIcon(pix);
}

const QColor kHeaderColor(0xCC, 0xCC, 0xCC);
const QColor kHeaderHoverColor(0xDD, 0xDD, 0xDD);
// Property naming how eventFilter treats an object: "header", "image" or "label". Objects without
// it are ignored.
const char* const kRole = "frameUtilsRole";
// Property set by MarkBottomAligned and read by AddRow.
const char* const kAlignBottom = "alignBottom";

// A static inside the function is created on first use, so it does not depend on the order in
// which globals are set up.
TArrowPicturesSource& ArrowSource() {
  static TArrowPicturesSource source;
  return source;
}

QPixmap DrawnArrow(int index) {
  QPixmap p(12, 12);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 60));
  // Index 0 is the downward arrow of an open frame; any other index gives the right-pointing one
  // of a collapsed frame.
  if (index == 0)
    painter.drawPolygon(QPolygon({QPoint(1, 3), QPoint(11, 3), QPoint(6, 9)}));
  else
    painter.drawPolygon(QPolygon({QPoint(3, 1), QPoint(9, 6), QPoint(3, 11)}));
  return p;
}

void SetPanelColor(QWidget* panel, const QColor& color) {
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, color);
  pal.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(pal);
  // Without this a plain child widget does not paint its palette background, and the colour would
  // not show.
  panel->setAutoFillBackground(true);
  panel->update();
}

// QLabel derives from QFrame, so labels have to be ruled out explicitly.
bool IsPanel(const QObject* o) {
  return o && qobject_cast<const QFrame*>(o) && !qobject_cast<const QLabel*>(o);
}

// Throws for null and for anything but a panel, naming the class it got. When called from
// eventFilter, the exception ends as an error message there.
QFrame* AsPanel(QObject* sender) {
  if (!IsPanel(sender))
    throw EKestError(std::string("invalid class passed to TFrameUtils: ") +
                     (sender ? sender->metaObject()->className() : "nil"));
  return static_cast<QFrame*>(sender);
}

// The counterpart of AsPanel for the arrow image, with the same error.
QLabel* AsImage(QObject* sender) {
  auto* image = qobject_cast<QLabel*>(sender);
  if (!image)
    throw EKestError(std::string("invalid class passed to TFrameUtils: ") +
                     (sender ? sender->metaObject()->className() : "nil"));
  return image;
}

// The header must be a direct child of its frame. dynamic_cast is needed to get from the QObject
// parent to the interface, and a null panel or another parent throws.
ICollapsibleFrame* OwnerFrame(QObject* panel) {
  auto* frame = panel ? dynamic_cast<ICollapsibleFrame*>(panel->parent()) : nullptr;
  if (!frame) throw EKestError("invalid class owner passed to TFrameUtils");
  return frame;
}

void SetArrow(QLabel* image, int index) {
  image->setPixmap(SideFrameArrow(index));
  // A pixmap does not tell which arrow it is, so the index is stored beside it for ArrowIndexOf.
  image->setProperty("arrowIndex", index);
  image->update();
}

void Repaint(QWidget* w) {
  if (w) w->update();
}

}  // namespace

// Returns the former source, so a caller can put it back later. Arrows already set keep their
// picture until SetArrow runs for them again.
TArrowPicturesSource SetSideFrameArrowSource(TArrowPicturesSource source) {
  TArrowPicturesSource old = std::move(ArrowSource());
  ArrowSource() = std::move(source);
  return old;
}

// Falls back to the drawn arrow when there is no source, when its list is too short for the index,
// or when the picture is null.
QPixmap SideFrameArrow(int index) {
  if (ArrowSource()) {
    const QVector<QPixmap> pictures = ArrowSource()();
    if (index >= 0 && index < pictures.size() && !pictures[index].isNull()) return pictures[index];
  }
  return DrawnArrow(index);
}

int ArrowIndexOf(const QLabel* image) {
  bool ok = false;
  const int i = image->property("arrowIndex").toInt(&ok);
  // A label that SetArrow has not touched has no such property, and the result is -1.
  return ok ? i : -1;
}

// Mark a panel before tool rows are added; rows already placed are not moved.
void MarkBottomAligned(QWidget* panel) {
  panel->setProperty(kAlignBottom, true);
}

QFrame* NewPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

// The section widget is a child of the body and owns the grid. Callers reach it through
// grid->parentWidget() to create their controls with the right parent.
QGridLayout* AddFormSection(TCollapsibleFrame* frame) {
  auto* section = new QWidget(frame->Panel2);
  auto* grid = new QGridLayout(section);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(4);
  frame->BodyLayout()->addWidget(section);
  return grid;
}

void AddFormRow(QGridLayout* grid, const QString& label, QWidget* control) {
  // The next free row. An empty QGridLayout already reports one row, so the first form row lands
  // in row 1 and row 0 stays empty.
  const int row = grid->rowCount();
  // A control without a label spans both columns.
  if (label.isEmpty()) {
    grid->addWidget(control, row, 0, 1, 2);
  } else {
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
    grid->addWidget(control, row, 1);
  }
}

QWidget* NewControlRow(QWidget* parent, std::initializer_list<QWidget*> controls, QWidget* stretched) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretched control takes the spare width; if null or not in the list, no control is
  // favoured.
  for (QWidget* c : controls) layout->addWidget(c, c == stretched ? 1 : 0);
  return row;
}

QSpinBox* NewSpinEdit(QWidget* parent, int minimum, int maximum, int value, int step) {
  auto* s = new QSpinBox(parent);
  // The range comes before the value, as a new QSpinBox allows 0 to 99 and would cut a larger
  // value down.
  s->setRange(minimum, maximum);
  s->setSingleStep(step);
  s->setValue(value);
  return s;
}

QDoubleSpinBox* NewFloatSpinEdit(QWidget* parent, double minimum, double maximum, double value, int decimals,
                                 double step) {
  auto* s = new QDoubleSpinBox(parent);
  // Decimals come first because the box rounds its range and value to them; with the default of
  // two places, 0.125 would lose its last digit.
  s->setDecimals(decimals);
  s->setRange(minimum, maximum);
  s->setSingleStep(step);
  s->setValue(value);
  return s;
}

QComboBox* NewDropDownList(QWidget* parent, const QStringList& items, int selected) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  c->setCurrentIndex(selected);
  return c;
}

QStringList LinePointItems() {
  return {"1 pt", "2 pt", "3 pt", "4 pt", "5 pt"};
}

QStringList PlacementItems() {
  return {"Automatic", "Above Branch", "Below Branch"};
}

namespace {
std::vector<std::string> ItemsOf(const QComboBox* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
  return items;
}
}  // namespace

// Relies on AddKind to decide whether the name is new: if the copied list did not grow, the combo
// box stays untouched.
void AddKindItem(QComboBox* list, const QString& name) {
  std::vector<std::string> items = ItemsOf(list);
  AddKind(items, name.toStdString());
  if (static_cast<int>(items.size()) == list->count()) return;
  // The first item added to an empty combo box becomes current, which would otherwise be signalled
  // like a user's choice.
  const QSignalBlocker block(list);
  list->addItem(name);
}

// An unknown name changes nothing. The index is taken before the removal and goes through
// RemoveKind.
void RemoveKindItem(QComboBox* list, const QString& name) {
  std::vector<std::string> items = ItemsOf(list);
  int selected = list->currentIndex();
  const int found = list->findText(name);
  if (found < 0) return;
  RemoveKind(items, selected, name.toStdString());
  const QSignalBlocker block(list);
  list->removeItem(found);
  // Set explicitly, since removeItem may itself move the selection when the current item or one
  // before it goes. Signals are still blocked.
  list->setCurrentIndex(selected);
}

// Selects from code without signalling a change; an unknown name leaves the selection as it was.
void SelectKindItem(QComboBox* list, const QString& name) {
  const int i = list->findText(name);
  if (i < 0 || i == list->currentIndex()) return;
  const QSignalBlocker block(list);
  list->setCurrentIndex(i);
}

QString SelectedKind(const QComboBox* list) {
  // Without a selection the result is an empty string.
  return list->currentIndex() >= 0 ? list->currentText() : QString();
}

// ---- TCollapsibleFrame ----

TCollapsibleFrame::TCollapsibleFrame(QWidget* owner, const QString& title, int headerHeight,
                                     bool collapseOnDisable)
    : QFrame(owner), FCollapseOnDisable(collapseOnDisable) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Header and body must touch, because FitHeight adds just their two heights.
  layout->setSpacing(0);
  Panel1 = NewPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(headerHeight);
  SetPanelColor(Panel1, kHeaderColor);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(5, 5, 9, 9);
  Image1->setScaledContents(true);
  TitleLabel = new QLabel(title, Panel1);
  TitleLabel->adjustSize();
  // Centres the title: a 14-pixel label in a 20-pixel header sits at y = 3. Starting at x = 20
  // clears the arrow, which covers 5 to 14.
  TitleLabel->move(20, (headerHeight - TitleLabel->height()) / 2);
  Panel2 = NewPanel(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  FBodyLayout = new QVBoxLayout(Panel2);
  FBodyLayout->setContentsMargins(0, 0, 0, 0);
  FBodyLayout->setSpacing(0);
  // Keeps the rows together at the top if the body is taller than they need.
  FBodyLayout->setAlignment(Qt::AlignTop);
  layout->addWidget(Panel1);
  layout->addWidget(Panel2, 1);
  resize(kDesignWidth, headerHeight);
  // Held by the header, so that a body whose controls need more widens the frame through its layout.
  Panel1->setMinimumWidth(kDesignWidth);
  // The body has no content yet. A derived constructor has to fit the height after adding its
  // controls, or the frame shows nothing but its header.
  SetFrameHeight(headerHeight);
}

bool TCollapsibleFrame::IsExpanded() const {
  // Tests the body's own hidden flag, so a frame whose window is not on screen yet still counts as
  // expanded.
  return !Panel2->isHidden();
}

void TCollapsibleFrame::SetFrameHeight(int h) {
  // A fixed height keeps the surrounding layout from stretching or squeezing the frame.
  setFixedHeight(h);
}

// Measures the content anew. With a header of 20 and a body of 130 an open frame becomes 150 high;
// a collapsed one keeps its size and just remembers 150.
void TCollapsibleFrame::FitHeight() {
  // Brings the layout up to date, so that the size hint covers widgets added, shown or hidden just
  // before.
  FBodyLayout->activate();
  const int h = Panel1->height() + FBodyLayout->sizeHint().height();
  if (IsExpanded())
    SetFrameHeight(h);
  else
    FExpandedHeight = h;
}

// Adds to the height without measuring: an open frame of 150 given a 28-pixel row becomes 178. In
// a collapsed frame the gain goes to the remembered height and shows on the next opening.
void TCollapsibleFrame::BodyGrew(int pixels) {
  if (IsExpanded())
    SetFrameHeight(height() + pixels);
  else
    FExpandedHeight += pixels;
}

void TCollapsibleFrame::ToggleCollapsed() {
  const bool wasVisible = IsExpanded();
  // Must be saved before SetFrameHeight replaces it. A frame of 150 with a header of 20 goes to
  // 20, and the next call brings back 150.
  if (wasVisible) FExpandedHeight = height();
  Panel2->setVisible(!wasVisible);
  SetFrameHeight(wasVisible ? Panel1->height() : FExpandedHeight);
}

// Adds the frame to the parent's layout if that is a box layout; otherwise the frame is just a
// child. A null parent leaves it without one.
void TCollapsibleFrame::SetFrameParent(QWidget* parent) {
  setParent(parent);
  if (parent)
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) box->addWidget(this);
  // After this, enabling the frame does not reopen a body that an earlier disabling had closed.
  FCollapsedByDisable = false;
  // Changing the parent hides a widget, so it has to be shown again.
  show();
}

void TCollapsibleFrame::SetFrameAlign(TFrameAlign align) {
  QWidget* parent = parentWidget();
  auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
  // Lifts the fixed height so that the frame can fill its parent. A later SetFrameHeight, as from
  // a toggle or FitHeight, fixes it again.
  if (align == alClient) {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (box) box->setStretchFactor(this, 1);
  } else if (box) {
    box->setAlignment(this, Qt::AlignTop);
  }
}

void TCollapsibleFrame::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() != QEvent::EnabledChange || !FCollapseOnDisable) return;
  // Disabling closes an open body and notes that it did so. Enabling reopens the body only with
  // that note set, so a frame collapsed by a click beforehand stays collapsed.
  if (!isEnabled() && IsExpanded()) {
    ToggleCollapsed();
    FCollapsedByDisable = true;
  } else if (isEnabled() && !IsExpanded() && FCollapsedByDisable) {
    ToggleCollapsed();
    FCollapsedByDisable = false;
  }
}

// ---- TActionLabelPair ----

void TActionLabelPair::UpdateEnabled() {
  // Compares first, so a label already in the right state is not touched; a missing action or
  // label is skipped.
  if (Action && LabelControl && LabelControl->isEnabled() != Action->isEnabled())
    LabelControl->setEnabled(Action->isEnabled());
}

// ---- TFrameUtils ----

TFrameUtils::TFrameUtils(int toolbarHeight, int margin, int rowSpacing, QObject* parent)
    : QObject(parent), ToolbarHeight(toolbarHeight), Margin(margin), RowSpacing(rowSpacing) {}

TFrameUtils::~TFrameUtils() = default;

// Attaches a frame to its parent, makes its header and arrow clickable and sets the starting
// state. Expects a frame whose body is open: a collapsed start is reached by toggling, which would
// open a closed one.
void TFrameUtils::InitFrame(ICollapsibleFrame* frame, QWidget* parent, bool expanded) {
  frame->SetFrameParent(parent);
  frame->SetFrameAlign(alTop);
  QFrame* header = frame->GetHeaderPanel();
  QLabel* image = frame->GetHeaderImage();
  // eventFilter reads these roles to tell header and arrow apart; the installed filter has no
  // effect without them.
  header->setProperty(kRole, QStringLiteral("header"));
  image->setProperty(kRole, QStringLiteral("image"));
  header->installEventFilter(this);
  image->installEventFilter(this);
  SetPanelColor(header, kHeaderColor);
  frame->GetBodyPanel()->setAutoFillBackground(false);
  if (expanded)
    SetArrow(image, 0);
  else
    ToggleFrame(frame);
  image->update();
}

void TFrameUtils::ToggleFrame(ICollapsibleFrame* frame) {
  // The callback runs while the body is still closed, so it can prepare the content before it
  // appears. It is not called on collapsing.
  if (frame->GetBodyPanel()->isHidden() && OnFrameExpanding) OnFrameExpanding(dynamic_cast<QWidget*>(frame));
  frame->ToggleCollapsed();
  // Reads the state after the toggle instead of assuming it, so a frame that refuses to collapse
  // keeps its open arrow.
  SetArrow(frame->GetHeaderImage(), frame->GetBodyPanel()->isHidden() ? 1 : 0);
}

void TFrameUtils::AddRow(ICollapsibleFrame* frame, QFrame* row) {
  // Rows stack below the top-aligned content and above panels the frame keeps at the bottom.
  if (auto* layout = qobject_cast<QBoxLayout*>(frame->GetBodyPanel()->layout())) {
    // Stays at the end when no panel is marked. With a form section followed by two marked panels,
    // the first new row goes to index 1 and the next to index 2, so rows keep the order in which
    // they were added.
    int at = layout->count();
    for (int i = 0; i < layout->count(); ++i)
      if (QWidget* w = layout->itemAt(i)->widget(); w && w->property(kAlignBottom).toBool()) {
        at = i;
        break;
      }
    layout->insertWidget(at, row);
  }
  row->show();
  // Uses the row's height as it is now, so the caller must have fixed it before.
  if (auto* f = dynamic_cast<TCollapsibleFrame*>(frame)) f->BodyGrew(row->height());
}

// Wraps the toolbar and its optional label in a new row panel and adds that to the body. The row
// has no layout: both are placed at positions computed by ToolbarRowGeometry, so the row does not
// rearrange them when the frame widens.
QToolBar* TFrameUtils::AddToolbarRow(ICollapsibleFrame* frame, QToolBar* toolbar, TToolbarPlacement placement,
                                     QLabel* label, const QList<QAction*>& actions) {
  QFrame* body = frame->GetBodyPanel();
  QFrame* row = NewPanel(body);
  toolbar->setParent(row);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setStyleSheet(
      QStringLiteral("QToolBar { border: 1px solid #b0b0b0; spacing: 2px; padding: 0px; }"));
  if (toolbar->layout()) {
    toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    toolbar->layout()->setSpacing(2);
  }
  auto* owner = dynamic_cast<QWidget*>(frame);
  // A frame that is not a widget has no width of its own, so the body's is used.
  const int bodyWidth = owner ? owner->width() : body->width();
  const TToolbarRowGeometry g =
      ToolbarRowGeometry(ToolbarHeight, Margin, RowSpacing, bodyWidth, static_cast<int>(actions.size()),
                         placement, label ? label->sizeHint().height() : 0, toolbar->x());
  // Leaves 2 pixels between icon and button edge on each side.
  toolbar->setIconSize(QSize(g.ButtonWidth - 4, g.ButtonHeight - 4));
  for (QAction* a : actions) {
    // The glyph becomes the action's own icon, so it also appears wherever else the action is
    // shown, and a second row with this action finds it set.
    if (a->icon().isNull()) a->setIcon(GlyphIcon(a->objectName(), a->text()));
    toolbar->addAction(a);
    if (QWidget* button = toolbar->widgetForAction(a)) button->setFixedSize(g.ButtonWidth, g.ButtonHeight);
  }
  toolbar->setFixedSize(g.ToolbarWidth, g.ToolbarHeight);
  toolbar->move(g.ToolbarLeft, g.ToolbarTop);
  row->setFixedHeight(g.RowHeight);
  if (label) {
    label->setParent(row);
    label->adjustSize();
    label->move(g.LabelLeft, g.LabelTop);
    label->show();
    // A label can stand for a button only if there is exactly one. It then becomes clickable, and
    // the stored pair tells eventFilter which action to trigger and UpdateActionLabels which state
    // to copy.
    if (actions.size() == 1) {
      label->setProperty(kRole, QStringLiteral("label"));
      label->installEventFilter(this);
      FPairs.push_back(std::make_unique<TActionLabelPair>(actions.front(), label));
    }
  }
  // Reparenting hid the toolbar, as it did the label above.
  toolbar->show();
  AddRow(frame, row);
  return toolbar;
}

QToolBar* TFrameUtils::AddCaptionedToolbarRow(ICollapsibleFrame* frame, const QList<QAction*>& actions,
                                              const QString& caption, TToolbarPlacement placement) {
  QFrame* body = frame->GetBodyPanel();
  auto* toolbar = new QToolBar(body);
  QLabel* label = nullptr;
  // A QLabel without a buddy would show the ampersand as text. An empty caption gives a row
  // without a label.
  if (!caption.isEmpty()) label = new QLabel(QString(caption).remove(QLatin1Char('&')), body);
  return AddToolbarRow(frame, toolbar, placement, label, actions);
}

// For labels that already exist, such as the hidden ones of the caption frame; the label is moved
// into the new row.
QToolBar* TFrameUtils::AddLabelledToolbarRow(ICollapsibleFrame* frame, const QList<QAction*>& actions,
                                             QLabel* label, TToolbarPlacement placement) {
  auto* toolbar = new QToolBar(frame->GetBodyPanel());
  return AddToolbarRow(frame, toolbar, placement, label, actions);
}

// Returns the height, which a caller can add up for a frame that needs the total of its rows.
int TFrameUtils::AddSpacerRow(ICollapsibleFrame* frame) {
  QFrame* row = NewPanel(frame->GetBodyPanel());
  row->setFixedHeight(10);
  AddRow(frame, row);
  return row->height();
}

int TFrameUtils::AddPanelRow(ICollapsibleFrame* frame, QFrame* panel) {
  panel->setParent(frame->GetBodyPanel());
  panel->setFrameShape(QFrame::NoFrame);
  // Equal, nonzero limits mean that the panel's height was fixed by its maker. A panel fixed at 33
  // keeps 33; one without limits is pinned to its size hint. Either way the height is final before
  // AddRow reads it.
  const bool fixed = panel->minimumHeight() == panel->maximumHeight() && panel->minimumHeight() > 0;
  panel->setFixedHeight(fixed ? panel->height() : panel->sizeHint().height());
  AddRow(frame, panel);
  return panel->height();
}

// Labels do not follow their actions by themselves here, so call this after actions were enabled
// or disabled.
void TFrameUtils::UpdateActionLabels() {
  for (auto& pair : FPairs) pair->UpdateEnabled();
}

void TFrameUtils::HeaderMouseEnter(QObject* sender) {
  SetPanelColor(AsPanel(sender), kHeaderHoverColor);
}

void TFrameUtils::HeaderMouseLeave(QObject* sender) {
  SetPanelColor(AsPanel(sender), kHeaderColor);
}

// Toggles the frame that owns the header and repaints its parent too, as the frame's new height
// changes the area around it.
void TFrameUtils::HeaderClick(QObject* sender) {
  QFrame* panel = AsPanel(sender);
  ICollapsibleFrame* frame = OwnerFrame(panel);
  ToggleFrame(frame);
  auto* w = dynamic_cast<QWidget*>(frame);
  Repaint(w);
  if (w) Repaint(w->parentWidget());
}

void TFrameUtils::ImageMouseEnter(QObject* sender) {
  QLabel* image = AsImage(sender);
  // The arrow lies on the header, so the header takes the hover colour. An image on anything but a
  // panel is left alone.
  if (IsPanel(image->parent())) SetPanelColor(static_cast<QWidget*>(image->parent()), kHeaderHoverColor);
}

void TFrameUtils::ImageMouseLeave(QObject* sender) {
  QLabel* image = AsImage(sender);
  if (IsPanel(image->parent())) SetPanelColor(static_cast<QWidget*>(image->parent()), kHeaderColor);
}

void TFrameUtils::ImageClick(QObject* sender) {
  QLabel* image = AsImage(sender);
  // An image outside a panel is ignored, while a sender that is no label at all throws in AsImage.
  if (!IsPanel(image->parent())) return;
  ICollapsibleFrame* frame = OwnerFrame(image->parent());
  ToggleFrame(frame);
  if (auto* w = dynamic_cast<QWidget*>(frame)) Repaint(w->parentWidget());
}

// Underlines the label like a link to show that it can be clicked. The font is copied, changed and
// set again, since font() gives no writable access.
void TFrameUtils::LabelMouseEnter(QObject* sender) {
  if (auto* label = qobject_cast<QLabel*>(sender)) {
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
  }
}

void TFrameUtils::LabelMouseLeave(QObject* sender) {
  if (auto* label = qobject_cast<QLabel*>(sender)) {
    QFont f = label->font();
    f.setUnderline(false);
    label->setFont(f);
  }
}

// Serves every object tagged with a role and passes on anything else. Enter and Leave are acted on
// but not consumed, so the widget still receives them.
bool TFrameUtils::eventFilter(QObject* watched, QEvent* event) {
  const QString role = watched->property(kRole).toString();
  if (role.isEmpty()) return false;
  const QEvent::Type t = event->type();
  // The type is tested before the cast, which is valid for mouse events alone. Other buttons do
  // not count as a click.
  const bool click =
      t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  if (t != QEvent::Enter && t != QEvent::Leave && !click) return false;
  try {
    if (role == QLatin1String("header")) {
      if (t == QEvent::Enter) HeaderMouseEnter(watched);
      if (t == QEvent::Leave) HeaderMouseLeave(watched);
      if (click) HeaderClick(watched);
    } else if (role == QLatin1String("image")) {
      if (t == QEvent::Enter) ImageMouseEnter(watched);
      if (t == QEvent::Leave) ImageMouseLeave(watched);
      if (click) ImageClick(watched);
    } else if (role == QLatin1String("label")) {
      if (t == QEvent::Enter) LabelMouseEnter(watched);
      if (t == QEvent::Leave) LabelMouseLeave(watched);
      // A disabled action is not triggered, even if its label has not been greyed yet.
      if (click)
        for (auto& pair : FPairs)
          if (pair->LabelControl == watched && pair->Action->isEnabled()) pair->Action->trigger();
    }
  } catch (const std::exception& e) {
    // Exceptions must not travel through Qt's event loop, so errors from the handlers or the
    // actions they trigger end here as a message.
    UI().ShowErrorMessage(e.what());
  }
  // A click is consumed. Otherwise one on the arrow could go on to the header beneath and toggle
  // the frame a second time.
  return click;
}

}  // namespace kest
