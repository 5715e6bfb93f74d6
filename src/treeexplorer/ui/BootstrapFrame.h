#pragma once
// "Bootstraps": the display of node statistics, the kind shown and where.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;

namespace kest {

class TBootstrapFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TBootstrapFrame(QWidget* owner);
  QCheckBox* ShowStatsCheckBx;
  QComboBox* StatTypeComboBox;
  QPushButton* StatsFontBtn;
  QSpinBox* StatsFontSizeSpinEdit;
  QComboBox* StatsPlacementComboBox;
  QSpinBox* StatsHorizDistanceSpinEdit;
  QSpinBox* StatsVertDistanceSpinEdit;
  QCheckBox* StatsHideIfLowerThanCheckBx;
  QSpinBox* StatsHideIfLowerThanSpinEdit;

  void AddStatType(const QString& name);
  void RemoveStatType(const QString& name);
  void SelectStatType(const QString& name);
  QString GetStatType() const;
  void StatTypeChange();
};

}  // namespace kest
