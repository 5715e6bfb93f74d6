#include "treeexplorer/ui/NodeStatsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace kest {

TNodeStatsFrame::TNodeStatsFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Node")) {
  setObjectName(QStringLiteral("NodeStatsFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowStatsCheckBx = new QCheckBox(QStringLiteral("Show Info"), p);
  StatTypeComboBox = NewDropDownList(p, {"Site Coverage", "Node IDs"});
  StatsFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  StatsFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 9);
  StatsPlacementComboBox = NewDropDownList(p, PlacementItems());
  StatsHorizDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 12);
  StatsVertDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 4);
  DisplayNodeLabelsChBox = new QCheckBox(QStringLiteral("Show Node Names"), p);
  AutoNameNodesBtn = new QPushButton(QStringLiteral("Auto-name Nodes"), p);
  LabelFontBtn = new QPushButton(QStringLiteral("Name Font..."), p);
  ClearNodeLabelsBtn = new QPushButton(QStringLiteral("Clear Node Names"), p);
  AddFormRow(g, {}, ShowStatsCheckBx);
  AddFormRow(g, {}, StatTypeComboBox);
  AddFormRow(g, {}, StatsFontBtn);
  AddFormRow(g, QStringLiteral("Font Size"), StatsFontSizeSpinEdit);
  AddFormRow(g, QStringLiteral("Placement"), StatsPlacementComboBox);
  AddFormRow(g, {}, new QLabel(QStringLiteral("Distance From Node (Pixels)"), p));
  AddFormRow(g, QStringLiteral("Horizontal"), StatsHorizDistanceSpinEdit);
  AddFormRow(g, QStringLiteral("Vertical"), StatsVertDistanceSpinEdit);
  AddFormRow(g, {}, DisplayNodeLabelsChBox);
  AddFormRow(g, {}, AutoNameNodesBtn);
  AddFormRow(g, {}, LabelFontBtn);
  AddFormRow(g, {}, ClearNodeLabelsBtn);
  ChooseFont = [this](QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok) font = chosen;
    return ok;
  };
  connect(LabelFontBtn, &QPushButton::clicked, this, &TNodeStatsFrame::LabelFontBtnClick);
  FitHeight();
}

void TNodeStatsFrame::AddStatType(const QString& name) {
  AddKindItem(StatTypeComboBox, name);
}

void TNodeStatsFrame::RemoveStatType(const QString& name) {
  RemoveKindItem(StatTypeComboBox, name);
}

void TNodeStatsFrame::SelectStatType(const QString& name) {
  SelectKindItem(StatTypeComboBox, name);
  if (name == QLatin1String("nothing"))
    ShowStatsCheckBx->setChecked(false);
  else if (name == QLatin1String("Site Coverage") || name == QLatin1String("Node IDs"))
    ShowStatsCheckBx->setChecked(true);
}

QString TNodeStatsFrame::GetStatType() const {
  return SelectedKind(StatTypeComboBox);
}

void TNodeStatsFrame::SetShowNodeLabels(bool value) {
  if (DisplayNodeLabelsChBox->isChecked() != value) DisplayNodeLabelsChBox->setChecked(value);
}

void TNodeStatsFrame::LabelFontBtnClick() {
  QFont font = NameFont;
  if (!ChooseFont || !ChooseFont(font)) return;
  NameFont = font;
  if (OnNameFontChange) OnNameFontChange(LabelFontBtn);
}

}  // namespace kest
