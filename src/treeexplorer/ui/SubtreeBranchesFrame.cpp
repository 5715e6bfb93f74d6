/*
 * Builds the branch line form and moves its values between the pickers and a TNodeAttrib. Picking
 * a line option or a colour raises the change event directly, while picking a style or a width
 * first runs a rule that may move the other picker, so both agree before the owner hears of it.
 * Loading notes in two flags whether the style or width has no matching item, and saving leaves
 * such a field as it was.
 */
#include "treeexplorer/ui/SubtreeBranchesFrame.h"

#include <QGridLayout>
#include <QSignalBlocker>

#include "core/ui/DrawingStylesQt.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/SubtreeFrameRules.h"
#include "treeexplorer/ui/SubtreeStylePickers.h"

namespace kest {

TSubtreeBranchesFrame::TSubtreeBranchesFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Branch Drawing")) {
  setObjectName(QStringLiteral("SubtreeBranchesFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  BranchOptionCmbBx = new TStylePicker(spkBranchOption, p);
  BranchOptionCmbBx->setCurrentIndex(0);
  BranchStyleCmbBx = new TStylePicker(spkBranchStyle, p);
  BranchStyleCmbBx->setCurrentIndex(0);
  BranchWidthCmbBx = new TStylePicker(spkBranchWidth, p);
  BranchWidthCmbBx->setCurrentIndex(kOnePointWidthItem);
  ColorCmbBx = new TColorButton(p);
  AddFormRow(g, QStringLiteral("Lines"), BranchOptionCmbBx);
  AddFormRow(g, QStringLiteral("Style"), BranchStyleCmbBx);
  AddFormRow(g, QStringLiteral("Width"), BranchWidthCmbBx);
  AddFormRow(g, QStringLiteral("Color"), ColorCmbBx);
  ChangeOn(BranchOptionCmbBx, &QComboBox::activated);
  ChangeOn(ColorCmbBx, &TColorButton::ColorChanged);
  connect(BranchStyleCmbBx, &QComboBox::activated, this, [this] { BranchStyleCmbBxChange(); });
  connect(BranchWidthCmbBx, &QComboBox::activated, this, [this] { BranchWidthCmbBxChange(); });
  FitHeight();
}

// The owner's handler may save at once, so the flags and both pickers are settled before
// RaiseChange. An unlisted width stays marked unless the rule moves the width picker.
void TSubtreeBranchesFrame::BranchStyleCmbBxChange() {
  FStyleUnlisted = false;
  const int width =
      WidthItemAfterStyleChange(BranchStyleCmbBx->currentIndex(), BranchWidthCmbBx->currentIndex());
  if (width != BranchWidthCmbBx->currentIndex()) {
    // Silences the forced move until the block ends, so one pick by the user gives one change
    // event, sent for the style.
    const QSignalBlocker block(BranchWidthCmbBx);
    BranchWidthCmbBx->setCurrentIndex(width);
    FWidthUnlisted = false;
  }
  RaiseChange(BranchStyleCmbBx);
}

void TSubtreeBranchesFrame::BranchWidthCmbBxChange() {
  FWidthUnlisted = false;
  const int style =
      StyleItemAfterWidthChange(BranchWidthCmbBx->currentIndex(), BranchStyleCmbBx->currentIndex());
  if (style != BranchStyleCmbBx->currentIndex()) {
    const QSignalBlocker block(BranchStyleCmbBx);
    BranchStyleCmbBx->setCurrentIndex(style);
    FStyleUnlisted = false;
  }
  RaiseChange(BranchWidthCmbBx);
}

void TSubtreeBranchesFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  TUpdating updating(FUpdating);
  ColorCmbBx->SetColor(ToQColor(a.LineColor()));
  // LinePen.Width is an item number, not a point size: 7 selects "8 pt". A value such as -1 sets
  // the flag and leaves the picker where it was.
  FWidthUnlisted = a.LinePen.Width < 0 || a.LinePen.Width >= kLineWidthItems;
  if (!FWidthUnlisted) BranchWidthCmbBx->setCurrentIndex(a.LinePen.Width);
  const int style = LineStyleItemOfPenStyle(a.LinePen.Style);
  FStyleUnlisted = style < 0;
  if (!FStyleUnlisted) BranchStyleCmbBx->setCurrentIndex(style);
  if (a.BranchOption >= 0 && a.BranchOption < BranchOptionCmbBx->count())
    BranchOptionCmbBx->setCurrentIndex(a.BranchOption);
}

void TSubtreeBranchesFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  a.SetLineColor(ToColor(ColorCmbBx->Color()));
  if (!FWidthUnlisted && BranchWidthCmbBx->currentIndex() >= 0)
    a.LinePen.Width = BranchWidthCmbBx->currentIndex();
  if (!FStyleUnlisted && BranchStyleCmbBx->currentIndex() >= 0)
    a.LinePen.Style = PenStyleOfLineStyleItem(BranchStyleCmbBx->currentIndex());
  if (BranchOptionCmbBx->currentIndex() >= 0)
    a.BranchOption = static_cast<TBranchOption>(BranchOptionCmbBx->currentIndex());
}

}  // namespace kest
