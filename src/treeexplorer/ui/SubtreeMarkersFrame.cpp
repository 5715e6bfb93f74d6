/*
 * Edits the marker of a subtree: its shape, its colour and whether it also applies to the taxa
 * markers. Each control raises the change event, and the owner reads the values back through
 * SaveToNodeAttrib. The picker's item numbers serve directly as TMarkerShape values, so the items
 * and the enumeration must keep the same order.
 */
#include "treeexplorer/ui/SubtreeMarkersFrame.h"

#include <QCheckBox>
#include <QGridLayout>

#include "core/ui/DrawingStylesQt.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/ui/SubtreeStylePickers.h"

namespace kest {

TSubtreeMarkersFrame::TSubtreeMarkersFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Marker")) {
  setObjectName(QStringLiteral("SubtreeMarkersFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  MarkerShapeCmbBx = new TStylePicker(spkMarkerShape, p);
  MarkerShapeCmbBx->setCurrentIndex(0);
  MarkerColorCmbBx = new TColorButton(p);
  OverwriteMarkerCkBx = new QCheckBox(QStringLiteral("Apply to Taxa Markers"), p);
  AddFormRow(g, QStringLiteral("Shape"), MarkerShapeCmbBx);
  AddFormRow(g, QStringLiteral("Color"), MarkerColorCmbBx);
  AddFormRow(g, {}, OverwriteMarkerCkBx);
  ChangeOn(MarkerShapeCmbBx, &QComboBox::activated);
  ChangeOn(MarkerColorCmbBx, &TColorButton::ColorChanged);
  ChangeOn(OverwriteMarkerCkBx, &QCheckBox::toggled);
  FitHeight();
}

void TSubtreeMarkersFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  // setChecked can raise the change event during loading; the flag makes ApplySubtreeFormatting
  // skip this frame while its controls are only partly filled.
  TUpdating updating(FUpdating);
  OverwriteMarkerCkBx->setChecked(a.OverwriteMarker);
  // A shape outside the picker's items leaves the selection alone. Shape 3 selects item 3, which
  // the picker draws as a hollow square.
  if (a.Marker.Shape >= 0 && a.Marker.Shape < MarkerShapeCmbBx->count())
    MarkerShapeCmbBx->setCurrentIndex(a.Marker.Shape);
  MarkerColorCmbBx->SetColor(ToQColor(a.Marker.Color));
}

void TSubtreeMarkersFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  if (MarkerShapeCmbBx->currentIndex() >= 0)
    a.Marker.Shape = static_cast<TMarkerShape>(MarkerShapeCmbBx->currentIndex());
  a.Marker.Color = ToColor(MarkerColorCmbBx->Color());
  a.OverwriteMarker = OverwriteMarkerCkBx->isChecked();
}

}  // namespace kest
