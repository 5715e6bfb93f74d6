/*
 * Builds the taxon name and marker options as one form section: each control is created on the
 * section's widget and then added as a row of its grid, so the order of the row calls is the order
 * on screen. The constructor connects no signals and only sets starting states, and the controls
 * are public members for other code to read and wire up.
 */
#include "treeexplorer/ui/TaxaNamesFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kest {

TTaxaNamesFrame::TTaxaNamesFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Tip Labels")) {
  setObjectName(QStringLiteral("TaxaNamesFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowTaxaNamesCheckBx = new QCheckBox(QStringLiteral("Show Taxa Names"), p);
  ShowTaxaNamesCheckBx->setChecked(true);
  TaxaNameFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  TaxaFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 11);
  HideOverlappingTaxaCheckBx = new QCheckBox(QStringLiteral("Hide Overlapping Taxa"), p);
  HideOverlappingTaxaCheckBx->setChecked(true);
  ShowNodeMarkersCheckBx = new QCheckBox(QStringLiteral("Show Taxon Markers"), p);
  EditMarkersBtn = new QPushButton(QStringLiteral("Edit Markers..."), p);
  auto* arrange = new QGroupBox(QStringLiteral("Arrange Taxa"), p);
  auto* al = new QVBoxLayout(arrange);
  // Sharing the group box as parent makes the two radio buttons exclude each other, so checking
  // one clears the other.
  InputOrderRadioBtn = new QRadioButton(QStringLiteral("By Input Order"), arrange);
  BalancedShapeRadioBtn = new QRadioButton(QStringLiteral("For Balanced Shape"), arrange);
  BalancedShapeRadioBtn->setChecked(true);
  al->addWidget(InputOrderRadioBtn);
  al->addWidget(BalancedShapeRadioBtn);
  AddFormRow(g, {}, ShowTaxaNamesCheckBx);
  AddFormRow(g, {}, TaxaNameFontBtn);
  AddFormRow(g, QStringLiteral("Font Size"), TaxaFontSizeSpinEdit);
  AddFormRow(g, {}, HideOverlappingTaxaCheckBx);
  AddFormRow(g, {}, ShowNodeMarkersCheckBx);
  AddFormRow(g, {}, EditMarkersBtn);
  AddFormRow(g, {}, arrange);
  // Comes last, once all the rows are in the section.
  FitHeight();
}

}  // namespace kest
