/*
 * Holds two pages of similar controls in one body, one for a distance scale and one for a time
 * scale. The constructor fills both and hides the time scale, so the frame starts on the distance
 * page. Switching goes through ShowPage, which also refits the frame height, as the pages differ
 * in their number of rows. Which page is active is not stored separately but read from the hidden
 * state of the time scale panel.
 */
#include "treeexplorer/ui/DistanceScaleFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace kest {

namespace {
// Gives a page panel its grid, with the margins and spacing that AddFormSection uses for other
// frames.
QGridLayout* Page(QFrame* panel) {
  auto* g = new QGridLayout(panel);
  g->setContentsMargins(8, 6, 8, 6);
  g->setVerticalSpacing(4);
  return g;
}
}  // namespace

TDistanceScaleFrame::TDistanceScaleFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Scale Bar")) {
  setObjectName(QStringLiteral("DistanceScaleFrame"));
  DistScalePanel = NewPanel(Panel2);
  QGridLayout* d = Page(DistScalePanel);
  // The parent of the controls that follow; it is moved to TimescalePanel before the second page
  // is built, so that those controls belong to, and hide with, that page.
  QWidget* p = DistScalePanel;
  DistanceScaleCheckBx = new QCheckBox(QStringLiteral("Show Scale"), p);
  // Checked at the start, unlike its counterpart on the time scale page.
  DistanceScaleCheckBx->setChecked(true);
  DistScaleLengthSpinEdit = NewFloatSpinEdit(p, 0, 1e9, 0.05, 4, 0.01);
  DistScaleTickIntervalSpinEdit = NewSpinEdit(p, 0, 1000000, 1);
  DistScaleFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 9);
  DistScaleFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  CaptionEdit = new QLineEdit(p);
  LineWidthComboBx = NewDropDownList(p, LinePointItems());
  DistScalePrecisionSpinEdit = NewSpinEdit(p, 0, 16, 3);
  AddFormRow(d, {}, DistanceScaleCheckBx);
  AddFormRow(d, QStringLiteral("Scale Length"), DistScaleLengthSpinEdit);
  AddFormRow(d, QStringLiteral("Tick Interval"), DistScaleTickIntervalSpinEdit);
  AddFormRow(d, QStringLiteral("Font Size"), DistScaleFontSizeSpinEdit);
  AddFormRow(d, {}, DistScaleFontBtn);
  AddFormRow(d, QStringLiteral("Caption"), CaptionEdit);
  AddFormRow(d, QStringLiteral("Line Width"), LineWidthComboBx);
  AddFormRow(d, QStringLiteral("Precision"), DistScalePrecisionSpinEdit);

  TimescalePanel = NewPanel(Panel2);
  QGridLayout* t = Page(TimescalePanel);
  p = TimescalePanel;
  TimescaleCheckBx = new QCheckBox(QStringLiteral("Show Scale"), p);
  TimeMajorTickSpinEdit = NewFloatSpinEdit(p, 0, 1e9, 0.05, 4, 0.01);
  TimescaleMinorTickSpinEdit = NewFloatSpinEdit(p, 0, 1e9, 1, 4, 0.01);
  TimescaleFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 9);
  TimescaleFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  TimescaleCaptionEdit = new QLineEdit(p);
  TimeScaleLineWidthComboBox = NewDropDownList(p, LinePointItems());
  TimescalePrecisionSpinEdit = NewSpinEdit(p, 0, 16, 2);
  AddFormRow(t, {}, TimescaleCheckBx);
  AddFormRow(t, QStringLiteral("Major Tick"), TimeMajorTickSpinEdit);
  AddFormRow(t, QStringLiteral("Minor Tick"), TimescaleMinorTickSpinEdit);
  AddFormRow(t, QStringLiteral("Font Size"), TimescaleFontSizeSpinEdit);
  AddFormRow(t, {}, TimescaleFontBtn);
  AddFormRow(t, QStringLiteral("Caption"), TimescaleCaptionEdit);
  AddFormRow(t, QStringLiteral("Line Width"), TimeScaleLineWidthComboBox);
  AddFormRow(t, QStringLiteral("Precision"), TimescalePrecisionSpinEdit);
  BodyLayout()->addWidget(DistScalePanel);
  BodyLayout()->addWidget(TimescalePanel);
  // Must come before FitHeight: a layout counts no space for a hidden widget, so the height fits
  // the distance page alone.
  TimescalePanel->hide();
  FitHeight();
}

// Hides the old page first, so the two are not shown together, then refits. While the frame is
// collapsed, FitHeight just stores the new height, which is used when the body opens again.
void TDistanceScaleFrame::ShowPage(QFrame* shown, QFrame* hidden) {
  hidden->hide();
  shown->show();
  FitHeight();
}

void TDistanceScaleFrame::ShowDistanceScale() {
  ShowPage(DistScalePanel, TimescalePanel);
}

void TDistanceScaleFrame::ShowTimescale() {
  ShowPage(TimescalePanel, DistScalePanel);
}

bool TDistanceScaleFrame::ShowsTimescale() const {
  // Asks for the panel's own hidden flag. isVisible would also be false while the frame is
  // collapsed or its window is not shown.
  return !TimescalePanel->isHidden();
}

}  // namespace kest
