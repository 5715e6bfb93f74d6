/*
 * Builds the "Tree" option panel: a stack of three pages for the rectangular, circular and
 * radiation layouts, each with a drawn preview above its controls. The setters push the tree's
 * current values into the controls and hold FUpdating true while they do, so the two change
 * handlers can tell such a refresh from a user's edit. A user's edit of taxon separation or tree
 * width in the spin box moves the slider below it. Options found on both the circular and the
 * radiation page are set on both together.
 */
#include "treeexplorer/ui/TreeOptionsFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "treedraw/TreeCustomControl.h"

namespace kest {

namespace {

// The rectangular drawing uses fixed pixel coordinates that reach x = 260 and y = 155, so a
// smaller size here would clip it. The other two drawings start from the centre but have fixed
// radii, up to 75.
constexpr int kPreviewWidth = 310, kPreviewHeight = 170;

// A small drawing of each layout: rectangular, circular and radiation.
QPixmap Preview(int style) {
  QPixmap p(kPreviewWidth, kPreviewHeight);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(40, 40, 40), 2));
  if (style == 0) {
    const int ys[] = {20, 50, 80, 110, 140};
    g.drawLine(40, 35, 40, 125);
    g.drawLine(40, 35, 90, 35);
    g.drawLine(40, 125, 120, 125);
    g.drawLine(90, 20, 90, 50);
    g.drawLine(120, 95, 120, 155);
    g.drawLine(90, ys[0], 260, ys[0]);
    g.drawLine(90, ys[1], 220, ys[1]);
    g.drawLine(120, 95, 240, 95);
    g.drawLine(120, 155, 200, 155);
    g.drawLine(10, 80, 40, 80);
  } else {
    const QPointF c(kPreviewWidth / 2.0, kPreviewHeight / 2.0);
    for (int i = 0; i < 8; ++i) {
      const double a = i * 3.14159265 / 4;
      // Circular spokes run from the edge of the 25 pixel hole to 75. Radiation spokes start at
      // the centre and alternate in length: 40 for even i, 70 for odd i.
      const double r0 = style == 1 ? 25 : 0, r1 = style == 1 ? 75 : 40 + 30 * (i % 2);
      g.drawLine(c + QPointF(r0 * std::cos(a), r0 * std::sin(a)),
                 c + QPointF(r1 * std::cos(a), r1 * std::sin(a)));
    }
    if (style == 1) g.drawEllipse(c, 25, 25);
  }
  return p;
}

// Shows the picture at its own size, or scaled with kept proportions when stretched.
class TPreviewLabel : public QLabel {
 public:
  TPreviewLabel(int style, QWidget* parent) : QLabel(parent), FPicture(Preview(style)) {
    setMinimumHeight(kPreviewHeight / 2);
  }
  bool Stretch = false;
  QSize sizeHint() const override { return FPicture.size(); }

 protected:
  // Replaces QLabel's own painting entirely, so text or a pixmap set on the label would not
  // appear. When stretched, the picture is centred in the space left over: in a 400 x 170 label it
  // stays 310 x 170 and starts at x = 45.
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    if (!Stretch) {
      g.drawPixmap(0, 0, FPicture);
      return;
    }
    const QPixmap s = FPicture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    g.drawPixmap((width() - s.width()) / 2, (height() - s.height()) / 2, s);
  }

 private:
  QPixmap FPicture;
};

// Holds the flag true until the end of the block, on early returns too. It ends by writing false,
// not the earlier value, so scopes on one flag must not nest: the inner one would clear it for the
// outer.
struct TUpdatingScope {
  explicit TUpdatingScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TUpdatingScope() { Flag = false; }
  bool& Flag;
};

QSlider* NewTrackBar(QWidget* parent, int minimum, int maximum, int page, int position) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  // The range goes first because QSlider clamps a value to the range in force, 0 to 99 by default;
  // a position of 120 would otherwise be cut to 99.
  s->setRange(minimum, maximum);
  s->setPageStep(page);
  s->setTickPosition(QSlider::NoTicks);
  s->setValue(position);
  return s;
}

}  // namespace

TTreeOptionsFrame::TTreeOptionsFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Tree"), 20, false) {
  setObjectName(QStringLiteral("TreeOptionsFrame"));
  PageControl1 = new QStackedWidget(Panel2);
  // Makes one page and returns the grid for its controls; the grid's parentWidget() is the widget
  // those controls belong to. The page widget is handed back through w, which sets the frame's
  // member. Pages enter the stack in call order, so the stack index equals the preview style.
  auto page = [this](int style, QWidget*& w) {
    w = new QWidget(PageControl1);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(4, 4, 4, 4);
    auto* preview = new TPreviewLabel(style, w);
    FPreviews << preview;
    v->addWidget(preview);
    auto* controls = new QWidget(w);
    auto* g = new QGridLayout(controls);
    g->setContentsMargins(4, 0, 4, 0);
    v->addWidget(controls);
    PageControl1->addWidget(w);
    return g;
  };
  QGridLayout* r = page(0, RectangularPage);
  RectangularPage->setObjectName(QStringLiteral("Rectangular Tree"));
  QWidget* p = r->parentWidget();
  TaxonSeparationSpinEdit = NewSpinEdit(p, 1, 144, 80, 5);
  TaxonSeparationTrackBar = NewTrackBar(p, 1, 144, 5, 80);
  TreeWidthSpinEdit = NewSpinEdit(p, 0, 8192, 75, 10);
  TreeWidthTrackBar = NewTrackBar(p, 1, 2048, 10, 1);
  r->addWidget(new QLabel(QStringLiteral("Taxon Separation"), p), 0, 0);
  r->addWidget(TaxonSeparationSpinEdit, 0, 1);
  r->addWidget(TaxonSeparationTrackBar, 1, 0, 1, 2);
  r->addWidget(new QLabel(QStringLiteral("Tree Width"), p), 2, 0);
  r->addWidget(TreeWidthSpinEdit, 2, 1);
  r->addWidget(TreeWidthTrackBar, 3, 0, 1, 2);

  QGridLayout* c = page(1, CircularPage);
  CircularPage->setObjectName(QStringLiteral("Circular Tree"));
  p = c->parentWidget();
  StartAngleSpinEdit = NewSpinEdit(p, 0, 11, 1);
  RadiusSpinEdit = NewSpinEdit(p, 1, 8192, 1);
  CenterHoleSpinEdit = NewSpinEdit(p, 20, 80, 20);
  HorizNamesChBox = new QCheckBox(QStringLiteral("Display Taxa Names Horizontally"), p);
  const std::pair<const char*, const char*> circular[] = {
      {"Start Angle", "O'Clock"}, {"Radius", "Pixels"}, {"Center Hole", "%"}};
  QSpinBox* edits[] = {StartAngleSpinEdit, RadiusSpinEdit, CenterHoleSpinEdit};
  for (int i = 0; i < 3; ++i) {
    c->addWidget(new QLabel(QString::fromLatin1(circular[i].first), p), i, 0);
    c->addWidget(edits[i], i, 1);
    c->addWidget(new QLabel(QString::fromLatin1(circular[i].second), p), i, 2);
  }
  c->addWidget(HorizNamesChBox, 3, 0, 1, 3);

  QGridLayout* d = page(2, RadialPage);
  RadialPage->setObjectName(QStringLiteral("Radiation Tree"));
  p = d->parentWidget();
  RadiationBranchLengthSpinEdit = NewSpinEdit(p, 0, 8192, 1);
  BlensFactorLabel = new QLabel(QStringLiteral("Pixels"), p);
  RadiationStartAngleSpinEdit = NewSpinEdit(p, 0, 11, 1);
  RadiationHorizNamesChBox = new QCheckBox(QStringLiteral("Display Taxa Names Horizontally"), p);
  d->addWidget(new QLabel(QStringLiteral("Branch Length"), p), 0, 0);
  d->addWidget(RadiationBranchLengthSpinEdit, 0, 1);
  d->addWidget(BlensFactorLabel, 0, 2);
  d->addWidget(new QLabel(QStringLiteral("Start Angle"), p), 1, 0);
  d->addWidget(RadiationStartAngleSpinEdit, 1, 1);
  d->addWidget(new QLabel(QStringLiteral("O'Clock"), p), 1, 2);
  d->addWidget(RadiationHorizNamesChBox, 2, 0, 1, 3);
  BodyLayout()->addWidget(PageControl1);
  // Connected only after the starting values are set, so building the frame runs neither handler.
  connect(TaxonSeparationSpinEdit, &QSpinBox::valueChanged, this,
          [this] { TaxonSeparationSpinEditChange(); });
  connect(TreeWidthSpinEdit, &QSpinBox::valueChanged, this, [this] { TreeWidthSpinEditChange(); });
  FitHeight();
}

// The spin box signals while FUpdating is set, so its handler leaves the slider alone and the
// slider is set here directly. Signals are not blocked, so other receivers still get them.
void TTreeOptionsFrame::SetTaxonSeparation(int value) {
  TUpdatingScope scope(FUpdating);
  if (TaxonSeparationSpinEdit->value() != value) TaxonSeparationSpinEdit->setValue(value);
  if (TaxonSeparationTrackBar->value() != value) TaxonSeparationTrackBar->setValue(value);
}

void TTreeOptionsFrame::UpdateTreeWidth(const TTreeCustomControl* tree) {
  if (!tree) return;
  TUpdatingScope scope(FUpdating);
  const int w = tree->TreeWidth();
  if (TreeWidthSpinEdit->value() != w) TreeWidthSpinEdit->setValue(w);
  // The slider ends at 2048: a width of 3000 leaves it at 2048, and a width of 0 at 1.
  if (TreeWidthTrackBar->value() != w) TreeWidthTrackBar->setValue(w);
}

void TTreeOptionsFrame::SetRadiationBranchLength(int value, int maxValue, const QString& unitCaption) {
  TUpdatingScope scope(FUpdating);
  BlensFactorLabel->setText(unitCaption);
  // The maximum must change before the value. With an old maximum of 100, setting 500 first would
  // store 100, and raising the maximum afterwards would not bring 500 back.
  RadiationBranchLengthSpinEdit->setMaximum(maxValue);
  if (RadiationBranchLengthSpinEdit->value() != value) RadiationBranchLengthSpinEdit->setValue(value);
}

void TTreeOptionsFrame::SetHorizTaxonNames(bool value) {
  TUpdatingScope scope(FUpdating);
  HorizNamesChBox->setChecked(value);
  RadiationHorizNamesChBox->setChecked(value);
}

void TTreeOptionsFrame::SetStartAngle(int value) {
  TUpdatingScope scope(FUpdating);
  StartAngleSpinEdit->setValue(value);
  RadiationStartAngleSpinEdit->setValue(value);
}

void TTreeOptionsFrame::SetCenterHole(int value) {
  TUpdatingScope scope(FUpdating);
  CenterHoleSpinEdit->setValue(value);
}

void TTreeOptionsFrame::SetRadius(int value) {
  TUpdatingScope scope(FUpdating);
  RadiusSpinEdit->setValue(value);
}

void TTreeOptionsFrame::SetPreviewStretch(bool stretch) {
  FStretch = stretch;
  for (QLabel* l : FPreviews) {
    // The cast holds because the constructor's page helper fills FPreviews with TPreviewLabel
    // objects; another kind of label must not be added to the list. Stretch is a plain field, so
    // the repaint has to be requested.
    static_cast<TPreviewLabel*>(l)->Stretch = stretch;
    l->update();
  }
}

// Carries a user's edit to the slider. During SetTaxonSeparation it does nothing, as that method
// sets both controls itself.
void TTreeOptionsFrame::TaxonSeparationSpinEditChange() {
  if (!FUpdating) TaxonSeparationTrackBar->setValue(TaxonSeparationSpinEdit->value());
}

void TTreeOptionsFrame::TreeWidthSpinEditChange() {
  if (!FUpdating) TreeWidthTrackBar->setValue(TreeWidthSpinEdit->value());
}

}  // namespace kest
