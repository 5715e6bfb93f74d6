/*
 * Builds the panel for one label character and its list of sites, leaving the buttons and the
 * check box without actions of their own.
 */
#include "data/ui/EditSiteLabelsFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace kest {

// Each child gets the frame as its parent, so Qt deletes them together with it and no destructor
// is needed.
TEditSiteLabelsFrame::TEditSiteLabelsFrame(QWidget* parent)
    : QFrame(parent),
      LabelEdit(new QLineEdit(this)),
      SitesMemo(new QPlainTextEdit(this)),
      Label1(new QLabel(QStringLiteral("Label"), this)),
      Label2(new QLabel(QStringLiteral("Sites (comma separated list)"), this)),
      ApplyBtn(new QPushButton(QStringLiteral("Apply"), this)),
      CloseBtn(new QToolButton(this)),
      HighlighLabelledSitesCBox(new QCheckBox(QStringLiteral("Highlight Labelled Sites"), this)) {
  setObjectName(QStringLiteral("EditSiteLabelsFrame"));
  LabelEdit->setObjectName(QStringLiteral("LabelEdit"));
  SitesMemo->setObjectName(QStringLiteral("SitesMemo"));
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  HighlighLabelledSitesCBox->setObjectName(QStringLiteral("HighlighLabelledSitesCBox"));
  // A label is a single character, and the field enforces this as the user types.
  LabelEdit->setMaxLength(1);
  LabelEdit->setMaximumWidth(48);
  CloseBtn->setText(QStringLiteral("X"));
  CloseBtn->setAutoRaise(true);
  CloseBtn->setToolTip(QStringLiteral("Close"));
  Label1->setBuddy(LabelEdit);
  Label2->setBuddy(SitesMemo);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(LabelEdit, 0, 1);
  grid->addWidget(CloseBtn, 0, 3, Qt::AlignRight);
  grid->addWidget(Label2, 1, 0, 1, 4);
  grid->addWidget(SitesMemo, 2, 0, 1, 4);
  grid->addWidget(HighlighLabelledSitesCBox, 3, 0, 1, 2);
  grid->addWidget(ApplyBtn, 3, 3);
  // Column 2 holds no widget of its own and takes the spare width, which keeps the Close and Apply
  // buttons at the right edge.
  grid->setColumnStretch(2, 1);
}

// The highlight check box keeps its state.
void TEditSiteLabelsFrame::Clear() {
  LabelEdit->clear();
  SitesMemo->clear();
}

}  // namespace kest
