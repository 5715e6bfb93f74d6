#include "treeexplorer/ui/BootstrapFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <climits>

namespace kest {

TBootstrapFrame::TBootstrapFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Bootstraps")) {
  setObjectName(QStringLiteral("BootstrapFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowStatsCheckBx = new QCheckBox(QStringLiteral("Show Bootstrap Values"), p);
  StatTypeComboBox = NewDropDownList(p, {"Frequency", "Range"});
  StatsFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  StatsFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 9);
  StatsPlacementComboBox = NewDropDownList(p, PlacementItems());
  StatsHorizDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 12);
  StatsVertDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 4);
  StatsHideIfLowerThanCheckBx = new QCheckBox(QStringLiteral("Hide Values Lower Than"), p);
  StatsHideIfLowerThanSpinEdit = NewSpinEdit(p, INT_MIN, INT_MAX, 50);
  AddFormRow(g, {}, ShowStatsCheckBx);
  AddFormRow(g, {}, StatTypeComboBox);
  AddFormRow(g, {}, StatsFontBtn);
  AddFormRow(g, QStringLiteral("Font Size"), StatsFontSizeSpinEdit);
  AddFormRow(g, QStringLiteral("Placement"), StatsPlacementComboBox);
  AddFormRow(g, {}, new QLabel(QStringLiteral("Distance From Node (Pixels)"), p));
  AddFormRow(g, QStringLiteral("Horizontal"), StatsHorizDistanceSpinEdit);
  AddFormRow(g, QStringLiteral("Vertical"), StatsVertDistanceSpinEdit);
  AddFormRow(g, {}, StatsHideIfLowerThanCheckBx);
  auto* hide = new QWidget(p);
  auto* hl = new QHBoxLayout(hide);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(StatsHideIfLowerThanSpinEdit, 1);
  hl->addWidget(new QLabel(QStringLiteral("%"), hide));
  g->addWidget(hide, g->rowCount(), 1);
  FitHeight();
}

void TBootstrapFrame::AddStatType(const QString& name) {
  AddKindItem(StatTypeComboBox, name);
}

void TBootstrapFrame::RemoveStatType(const QString& name) {
  RemoveKindItem(StatTypeComboBox, name);
}

void TBootstrapFrame::SelectStatType(const QString& name) {
  SelectKindItem(StatTypeComboBox, name);
  ShowStatsCheckBx->setChecked(name == QLatin1String("Frequency") || name == QLatin1String("Range"));
}

QString TBootstrapFrame::GetStatType() const {
  return SelectedKind(StatTypeComboBox);
}

void TBootstrapFrame::StatTypeChange() {
  const bool frequency = StatTypeComboBox->currentText() == QLatin1String("Frequency");
  StatsHideIfLowerThanCheckBx->setEnabled(frequency);
  StatsHideIfLowerThanSpinEdit->setEnabled(frequency);
}

}  // namespace kest
