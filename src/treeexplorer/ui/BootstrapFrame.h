#pragma once
// "Bootstraps": the display of node statistics, the kind shown and where.
#include "treeexplorer/ui/StatsFrame.h"

namespace kest {

class TBootstrapFrame : public TStatsFrame {
  Q_OBJECT
 public:
  explicit TBootstrapFrame(QWidget* owner);
  QCheckBox* StatsHideIfLowerThanCheckBx;
  QSpinBox* StatsHideIfLowerThanSpinEdit;

  void SelectStatType(const QString& name);
  void StatTypeChange();
};

}  // namespace kest
