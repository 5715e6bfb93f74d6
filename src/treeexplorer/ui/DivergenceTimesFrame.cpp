/*
 * Builds the divergence time form inside a scroll area rather than straight in the frame body. The
 * form is filled first and measured afterwards, so that the frame opens tall enough to show it
 * whole.
 */
#include "treeexplorer/ui/DivergenceTimesFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kest {

TDivergenceTimesFrame::TDivergenceTimesFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Times")) {
  setObjectName(QStringLiteral("DivergenceTimesFrame"));
  auto* scroll = new QScrollArea(Panel2);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the form follow the width of the scroll area instead of staying at its own size.
  scroll->setWidgetResizable(true);
  auto* box = new QWidget(scroll);
  auto* g = new QGridLayout(box);
  g->setContentsMargins(8, 6, 8, 6);
  DivTimesDisplayCheckBx = new QCheckBox(QStringLiteral("Show Times"), box);
  FontBtn = new QPushButton(QStringLiteral("Font..."), box);
  DivTimesFontSizeSpinEdit = NewSpinEdit(box, 0, 96, 9);
  DivTimesPrecisionSpinEdit = NewSpinEdit(box, 0, 12, 2);
  HideOverlappingDivTimesCheckBx = new QCheckBox(QStringLiteral("Hide Overlapping Divergence Times"), box);
  HideOverlappingDivTimesCheckBx->setChecked(true);
  ShowNodeHeightErrBarsCheckBx = new QCheckBox(QStringLiteral("Show Confidence Intervals (2SE)"), box);
  AddFormRow(g, {}, DivTimesDisplayCheckBx);
  AddFormRow(g, {}, FontBtn);
  AddFormRow(g, QStringLiteral("Font Size"), DivTimesFontSizeSpinEdit);
  AddFormRow(g, {}, new QLabel(QStringLiteral("Precision (Decimal Places)"), box));
  // The spin box gets a row of its own, under the long label, which spans both columns.
  g->addWidget(DivTimesPrecisionSpinEdit, g->rowCount(), 1);
  AddFormRow(g, {}, HideOverlappingDivTimesCheckBx);
  AddFormRow(g, {}, ShowNodeHeightErrBarsCheckBx);
  scroll->setWidget(box);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Must follow the rows above, as it measures them. The minimum makes FitHeight count the full
  // form; the frame width is added for the top and bottom edges. A form of 180 pixels without a
  // frame gives 180.
  scroll->setMinimumHeight(box->sizeHint().height() + 2 * scroll->frameWidth());
  BodyLayout()->addWidget(scroll);
  FitHeight();
}

}  // namespace kest
