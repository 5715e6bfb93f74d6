#pragma once
// "Node": which information is written at the nodes, its font and placement, and the node names.
#include <QFont>
#include <functional>

#include "treeexplorer/ui/StatsFrame.h"

namespace kest {

class TNodeStatsFrame : public TStatsFrame {
  Q_OBJECT
 public:
  explicit TNodeStatsFrame(QWidget* owner);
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

  void SelectStatType(const QString& name);
  void SetShowNodeLabels(bool value);
  void LabelFontBtnClick();
};

}  // namespace kest
