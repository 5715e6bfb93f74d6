/*
 * Edits the bracket settings of a subtree: LoadFromNodeAttrib copies them into the controls and
 * SaveToNodeAttrib copies them back. User changes are reported through ChangeOn.
 */
#include "treeexplorer/ui/SubtreeBracketFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpinBox>

#include "core/ui/DrawingStylesQt.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/ui/SubtreeStylePickers.h"

namespace kest {

TSubtreeBracketFrame::TSubtreeBracketFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Bracket")) {
  setObjectName(QStringLiteral("SubtreeBracketFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowBracketCBx = new QCheckBox(QStringLiteral("Display Bracket"), p);
  BracketStyleCmbBx = new TStylePicker(spkBracketStyle, p);
  BracketStyleCmbBx->setCurrentIndex(2);
  BracketColorCmbBx = new TColorButton(p);
  BracketWidthSEdit = NewSpinEdit(p, 1, 10, 1);
  AddFormRow(g, {}, ShowBracketCBx);
  AddFormRow(g, QStringLiteral("Style"), BracketStyleCmbBx);
  AddFormRow(g, QStringLiteral("Color"), BracketColorCmbBx);
  AddFormRow(g, QStringLiteral("Line Width"), BracketWidthSEdit);
  // Connected after the starting values are set, so those are not reported as changes.
  ChangeOn(ShowBracketCBx, &QCheckBox::toggled);
  ChangeOn(BracketStyleCmbBx, &QComboBox::activated);
  ChangeOn(BracketColorCmbBx, &TColorButton::ColorChanged);
  ChangeOn(BracketWidthSEdit, &QSpinBox::valueChanged);
  FitHeight();
}

void TSubtreeBracketFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  // Setting the check and the width emits the same signals as a user's edit, so FUpdating marks
  // the whole load.
  TUpdating updating(FUpdating);
  ShowBracketCBx->setChecked(a.ShowBracket);
  if (a.BracketStyle >= 0 && a.BracketStyle < BracketStyleCmbBx->count())
    BracketStyleCmbBx->setCurrentIndex(a.BracketStyle);
  BracketColorCmbBx->SetColor(ToQColor(a.BracketPen.Color));
  // A width outside the edit's range is not clamped: with 1 to 10, a width of 12 leaves the edit
  // unchanged.
  if (a.BracketPen.Width >= BracketWidthSEdit->minimum() &&
      a.BracketPen.Width <= BracketWidthSEdit->maximum())
    BracketWidthSEdit->setValue(a.BracketPen.Width);
}

// Writes only the bracket fields and leaves the rest of the attributes alone. The row number is
// stored as the style, so the picker's order must match TBracketStyle; with no row selected the
// style is kept.
void TSubtreeBracketFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  a.ShowBracket = ShowBracketCBx->isChecked();
  if (BracketStyleCmbBx->currentIndex() >= 0)
    a.BracketStyle = static_cast<TBracketStyle>(BracketStyleCmbBx->currentIndex());
  a.BracketPen.Color = ToColor(BracketColorCmbBx->Color());
  a.BracketPen.Width = BracketWidthSEdit->value();
}

}  // namespace kest
