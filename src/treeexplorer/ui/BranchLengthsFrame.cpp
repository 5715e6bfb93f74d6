/*
 * Builds the form that sets how branch lengths are shown: visibility, font, size, precision,
 * placement, a lower limit and the line width. The code here creates the controls and their
 * starting values and connects no signals, so the public members are how other code reads and
 * follows them.
 */
#include "treeexplorer/ui/BranchLengthsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>

namespace kest {

TBranchLengthsFrame::TBranchLengthsFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Branch")) {
  setObjectName(QStringLiteral("BranchLengthsFrame"));
  QGridLayout* g = AddFormSection(this);
  // The controls get the grid's widget as parent, so Qt deletes them with it and the raw member
  // pointers need no delete.
  QWidget* p = g->parentWidget();
  BLensCheckBx = new QCheckBox(QStringLiteral("Show Branch Lengths"), p);
  BLensCheckBx->setChecked(true);
  BLensFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  BlensFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 11);
  BLensPrecisionSpinEdit = NewSpinEdit(p, 0, 12, 3);
  BLensPlacementComboBx = NewDropDownList(p, PlacementItems());
  BLensHideIfShorterCheckBx = new QCheckBox(QStringLiteral("Hide if Shorter Than"), p);
  BLensHideIfShorterSpinEdit = NewFloatSpinEdit(p, 0, 1e9, 0.005, 4, 0.1);
  LineWidthComboBox = NewDropDownList(p, LinePointItems());
  AddFormRow(g, {}, BLensCheckBx);
  AddFormRow(g, {}, BLensFontBtn);
  AddFormRow(g, QStringLiteral("Font Size"), BlensFontSizeSpinEdit);
  AddFormRow(g, QStringLiteral("Precision"), BLensPrecisionSpinEdit);
  AddFormRow(g, QStringLiteral("Placement"), BLensPlacementComboBx);
  AddFormRow(g, {}, BLensHideIfShorterCheckBx);
  AddFormRow(g, {}, BLensHideIfShorterSpinEdit);
  AddFormRow(g, QStringLiteral("Line Width"), LineWidthComboBox);
  FitHeight();
}

}  // namespace kest
