/*
 * Builds the frame's controls on the form grid in its body and answers which kind of name is
 * chosen. The two radio buttons share one parent, so Qt keeps them exclusive and checking one
 * clears the other; sequence names are the initial choice.
 */
#include "treeexplorer/ui/GeneDuplicationsFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace kest {

TGeneDuplicationsFrame::TGeneDuplicationsFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Gene Duplications/Speciations"), 30) {
  setObjectName(QStringLiteral("GeneDuplicationsFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowGeneDupsChbx = new QCheckBox(QStringLiteral("Display Gene Duplications"), p);
  ShowGeneDupsChbx->setChecked(true);
  ShowSpeciationsChbx = new QCheckBox(QStringLiteral("Display Speciation Events"), p);
  ShowSpeciationsChbx->setChecked(true);
  DisplaySequenceNamesBtn = new QRadioButton(QStringLiteral("Sequence Names"), p);
  DisplaySequenceNamesBtn->setChecked(true);
  DisplaySpeciesNamesBtn = new QRadioButton(QStringLiteral("Species Names"), p);
  SearchBtn = new QToolButton(p);
  SearchBtn->setFixedSize(30, 30);
  SearchBtn->setText(QStringLiteral("..."));
  SearchBtn->setProperty("imageIndex", 93);
  AddFormRow(g, {}, ShowGeneDupsChbx);
  AddFormRow(g, {}, ShowSpeciationsChbx);
  AddFormRow(g, {}, new QLabel(QStringLiteral("Display Name"), p));
  AddFormRow(g, {}, DisplaySequenceNamesBtn);
  AddFormRow(g, {}, DisplaySpeciesNamesBtn);
  // rowCount() is one past the last grid row, so the button and its caption share a fresh row
  // beneath the others. AddFormRow would put the text in column 0, whereas here the button leads.
  const int row = g->rowCount();
  g->addWidget(SearchBtn, row, 0);
  g->addWidget(new QLabel(QStringLiteral("Find Duplications/Speciations..."), p), row, 1);
  // Comes last because the height is fitted to the body's content.
  FitHeight();
}

bool TGeneDuplicationsFrame::SequenceNamesSelected() const {
  return DisplaySequenceNamesBtn->isChecked();
}

bool TGeneDuplicationsFrame::SpeciesNamesSelected() const {
  return DisplaySpeciesNamesBtn->isChecked();
}

}  // namespace kest
