/*
 * Edits a subtree's caption text, its visibility and its font, plus a vertical alignment setting
 * that goes through its own accessors. Edits raise the change event, and the owner then reads the
 * frame back with SaveToNodeAttrib. The font has no control that holds it, so it lives in
 * CaptionFont between loading, the font dialog and saving.
 */
#include "treeexplorer/ui/SubtreeCaptionFrame.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "treedraw/NodeAttrib.h"
#include "treedraw/ui/TreeQtCanvas.h"

namespace kest {

TSubtreeCaptionFrame::TSubtreeCaptionFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Subtree Caption")) {
  setObjectName(QStringLiteral("SubtreeCaptionFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  NameEditBx = new QLineEdit(p);
  NameEditBxButton = new QPushButton(QStringLiteral("Font..."), p);
  NameEditBxButton->setFixedWidth(60);
  QWidget* name = NewControlRow(p, {NameEditBx, NameEditBxButton}, NameEditBx);
  ShowCaptionCBx = new QCheckBox(QStringLiteral("Display Caption"), p);
  AlignVerticallyCheckbox = new QCheckBox(QStringLiteral("Align Vertically"), p);
  AddFormRow(g, {}, new QLabel(QStringLiteral("Name/Caption"), p));
  AddFormRow(g, {}, name);
  AddFormRow(g, {}, ShowCaptionCBx);
  AddFormRow(g, {}, AlignVerticallyCheckbox);
  // The argument is both the starting font and the result. It is overwritten only after OK, and
  // the return value tells the caller whether to use it.
  ChooseFont = [this](QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok) font = chosen;
    return ok;
  };
  ChangeOn(NameEditBx, &QLineEdit::editingFinished);
  ChangeOn(ShowCaptionCBx, &QCheckBox::toggled);
  ChangeOn(AlignVerticallyCheckbox, &QCheckBox::toggled);
  connect(NameEditBxButton, &QPushButton::clicked, this, &TSubtreeCaptionFrame::NameEditBxButtonClick);
  FitHeight();
}

bool TSubtreeCaptionFrame::AlignVertically() const {
  return AlignVerticallyCheckbox->isChecked();
}

void TSubtreeCaptionFrame::SetAlignVertically(bool value) {
  AlignVerticallyCheckbox->setChecked(value);
}

void TSubtreeCaptionFrame::NameEditBxButtonClick() {
  QFont font = TreeDialogFont(CaptionFont);
  // A cancelled dialog, or no dialog function at all, keeps CaptionFont and raises no change.
  if (!ChooseFont || !ChooseFont(font)) return;
  CaptionFont = TreeFontFromDialog(font, CaptionFont);
  RaiseChange(NameEditBxButton);
}

void TSubtreeCaptionFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  // setChecked below can emit toggled and so reach the owner's handler in the middle of a load. If
  // that handler loads this frame again, the nested call ends here.
  if (FUpdating) return;
  TUpdating updating(FUpdating);
  ShowCaptionCBx->setChecked(a.ShowCaption);
  NameEditBx->setText(QString::fromStdString(a.Name));
  CaptionFont = a.CaptionFont;
}

// The alignment is not stored here because it belongs to the whole tree; ApplySubtreeFormatting
// copies it to the box.
void TSubtreeCaptionFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  a.Name = NameEditBx->text().toStdString();
  a.ShowCaption = ShowCaptionCBx->isChecked();
  a.CaptionFont = CaptionFont;
}

}  // namespace kest
