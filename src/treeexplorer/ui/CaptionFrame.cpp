/*
 * Builds the caption frame in its constructor. The checkbox row goes into the body layout, while
 * the command labels are only children of the body panel, waiting to be placed in rows.
 */
#include "treeexplorer/ui/CaptionFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kest {

TCaptionFrame::TCaptionFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Caption")) {
  setObjectName(QStringLiteral("CaptionFrame"));
  Panel3 = NewPanel(Panel2);
  Panel3->setFixedHeight(33);
  auto* l = new QHBoxLayout(Panel3);
  l->setContentsMargins(16, 0, 8, 0);
  DisplayCaptionCheckBox = new QCheckBox(QStringLiteral("Display Caption"), Panel3);
  l->addWidget(DisplayCaptionCheckBox);
  BodyLayout()->addWidget(Panel3);
  ZoomInLabel = new QLabel(QStringLiteral("Zoom In"), Panel2);
  ZoomOutLabel = new QLabel(QStringLiteral("Zoom Out"), Panel2);
  PrintLabel = new QLabel(QStringLiteral("Print Caption"), Panel2);
  ClipboardLabel = new QLabel(QStringLiteral("Copy to Clipboard"), Panel2);
  SaveToTextLabel = new QLabel(QStringLiteral("Save to Text File"), Panel2);
  ShowInNewWindowLabel = new QLabel(QStringLiteral("Display Caption in New Window"), Panel2);
  // In no layout, these labels would pile up in the body's corner if shown;
  // TFrameUtils::AddToolbarRow moves a label into its row and shows it.
  for (QLabel* label :
       {ZoomInLabel, ZoomOutLabel, PrintLabel, ClipboardLabel, SaveToTextLabel, ShowInNewWindowLabel})
    label->hide();
  // Comes last because it measures the body layout with the checkbox row in it.
  FitHeight();
}

}  // namespace kest
