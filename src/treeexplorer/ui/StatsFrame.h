#pragma once
// What the "Bootstraps" and "Node" frames share: a check that shows the values, the kind shown, and their
// font, size and placement beside the node.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QGridLayout;
class QPushButton;

namespace kest {

class TStatsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  QCheckBox* ShowStatsCheckBx;
  QComboBox* StatTypeComboBox;
  QPushButton* StatsFontBtn;
  QSpinBox* StatsFontSizeSpinEdit;
  QComboBox* StatsPlacementComboBox;
  QSpinBox* StatsHorizDistanceSpinEdit;
  QSpinBox* StatsVertDistanceSpinEdit;

  void AddStatType(const QString& name);
  void RemoveStatType(const QString& name);
  QString GetStatType() const;

 protected:
  // The shared rows under the frame's caption; the frame adds its own rows to Form() and then fits its
  // height.
  TStatsFrame(QWidget* owner, const QString& caption, const QString& name, const QString& showCaption,
              const QStringList& kinds);
  QGridLayout* Form() const { return FForm; }

 private:
  QGridLayout* FForm;
};

}  // namespace kest
