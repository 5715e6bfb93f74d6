/*
 * Adds a threshold row to the statistics section of its base class and ties it to the kind of
 * statistic shown. SelectStatType picks a kind from code and ticks the show box only for the two
 * known kinds, so another name clears it. StatTypeChange reads the list back and leaves the
 * threshold usable for "Frequency" alone.
 */
#include "treeexplorer/ui/BootstrapFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <climits>

namespace kest {

TBootstrapFrame::TBootstrapFrame(QWidget* owner)
    : TStatsFrame(owner, QStringLiteral("Bootstraps"), QStringLiteral("BootstrapFrame"),
                  QStringLiteral("Show Bootstrap Values"), {"Frequency", "Range"}) {
  QGridLayout* g = Form();
  QWidget* p = g->parentWidget();
  StatsHideIfLowerThanCheckBx = new QCheckBox(QStringLiteral("Hide Values Lower Than"), p);
  StatsHideIfLowerThanSpinEdit = NewSpinEdit(p, INT_MIN, INT_MAX, 50);
  AddFormRow(g, {}, StatsHideIfLowerThanCheckBx);
  auto* hide = new QWidget(p);
  auto* hl = new QHBoxLayout(hide);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(StatsHideIfLowerThanSpinEdit, 1);
  hl->addWidget(new QLabel(QStringLiteral("%"), hide));
  // rowCount() is one past the last row in use, so the box and its percent sign take a new row.
  g->addWidget(hide, g->rowCount(), 1);
  FitHeight();
}

void TBootstrapFrame::SelectStatType(const QString& name) {
  SelectKindItem(StatTypeComboBox, name);
  ShowStatsCheckBx->setChecked(name == QLatin1String("Frequency") || name == QLatin1String("Range"));
}

void TBootstrapFrame::StatTypeChange() {
  const bool frequency = StatTypeComboBox->currentText() == QLatin1String("Frequency");
  StatsHideIfLowerThanCheckBx->setEnabled(frequency);
  StatsHideIfLowerThanSpinEdit->setEnabled(frequency);
}

}  // namespace kest
