#pragma once
// "Node": which information is written at the nodes, its font and placement, and the node names.
#include <QFont>
#include <functional>

#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;

namespace kest {

class TNodeStatsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TNodeStatsFrame(QWidget* owner);
  QCheckBox* ShowStatsCheckBx;
  QComboBox* StatTypeComboBox;
  QPushButton* StatsFontBtn;
  QSpinBox* StatsFontSizeSpinEdit;
  QComboBox* StatsPlacementComboBox;
  QSpinBox* StatsHorizDistanceSpinEdit;
  QSpinBox* StatsVertDistanceSpinEdit;
  QCheckBox* DisplayNodeLabelsChBox;
  QPushButton* AutoNameNodesBtn;
  QPushButton* LabelFontBtn;
  QPushButton* ClearNodeLabelsBtn;
  // FontDialog1's font: the window loads the node-name font into it.
  QFont NameFont;
  // The name-font dialog; the default opens the platform's (tests replace it).
  std::function<bool(QFont&)> ChooseFont;
  // Raised after the user confirmed the name-font dialog.
  std::function<void(QObject* sender)> OnNameFontChange;

  void AddStatType(const QString& name);
  void RemoveStatType(const QString& name);
  void SelectStatType(const QString& name);
  QString GetStatType() const;
  void SetShowNodeLabels(bool value);
  void LabelFontBtnClick();
};

}  // namespace kest
