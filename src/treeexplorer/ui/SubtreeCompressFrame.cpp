/*
 * Edits whether a subtree is compressed and how its shape is filled, together with the vertical
 * unit. The first two travel in the node attribute through loading and saving. The unit belongs to
 * the whole tree, so it has its own getter and setter, which the code in SubtreeFormatting.cpp
 * calls next to the attribute methods.
 */
#include "treeexplorer/ui/SubtreeCompressFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "core/UIServices.h"
#include "treedraw/NodeAttrib.h"
#include "treeexplorer/SubtreeFrameRules.h"
#include "treeexplorer/ui/SubtreeStylePickers.h"

namespace kest {

TSubtreeCompressFrame::TSubtreeCompressFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Compress Subtree")) {
  setObjectName(QStringLiteral("SubtreeCompressFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  CompressSubtreeCBx = new QCheckBox(QStringLiteral("Compress"), p);
  PixelsPerGroupSEdit = NewSpinEdit(p, 0, 10, 0);
  FillStyleCmbBx = new TStylePicker(spkFillStyle, p);
  FillStyleCmbBx->setCurrentIndex(0);
  AddFormRow(g, {}, CompressSubtreeCBx);
  AddFormRow(g, QStringLiteral("Vertical Unit"),
             NewControlRow(p, {PixelsPerGroupSEdit, new QLabel(QStringLiteral("Pixels/Taxon"), p)}));
  AddFormRow(g, QStringLiteral("Fill Pattern"), FillStyleCmbBx);
  ChangeOn(CompressSubtreeCBx, &QCheckBox::toggled);
  ChangeOn(PixelsPerGroupSEdit, &QSpinBox::valueChanged);
  ChangeOn(FillStyleCmbBx, &QComboBox::activated);
  FitHeight();
}

int TSubtreeCompressFrame::PixelsPerGroup() const {
  return PixelsPerGroupSEdit->value();
}

void TSubtreeCompressFrame::SetPixelsPerGroup(int value) {
  // setValue emits valueChanged when the number changes, which raises the change event. The flag
  // lets ApplySubtreeFormatting see that the frame is being filled and skip its SaveToNodeAttrib.
  TUpdating updating(FUpdating);
  PixelsPerGroupSEdit->setValue(value);
}

void TSubtreeCompressFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  if (FUpdating) return;
  TUpdating updating(FUpdating);
  CompressSubtreeCBx->setChecked(a.ManualCompressed);
  // A brush style without an item gives a negative number; the user is told and the picker keeps
  // its earlier item.
  const int item = FillItemOfBrushStyle(a.Brush.Style);
  if (item < 0)
    UI().ShowMessage("missing fill pattern handler");
  else
    FillStyleCmbBx->setCurrentIndex(item);
}

void TSubtreeCompressFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  // With nothing selected the index is -1, and the attribute keeps the brush style it came with.
  if (FillStyleCmbBx->currentIndex() >= 0)
    a.Brush.Style = BrushStyleOfFillItem(FillStyleCmbBx->currentIndex());
  a.ManualCompressed = CompressSubtreeCBx->isChecked();
}

}  // namespace kest
