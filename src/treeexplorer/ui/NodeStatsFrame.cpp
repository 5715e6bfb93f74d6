/*
 * Adds the node-name controls below the rows built by TStatsFrame. Setting a kind also switches
 * the display check, and a confirmed font is stored before it is announced.
 */
#include "treeexplorer/ui/NodeStatsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QPushButton>

namespace kest {

TNodeStatsFrame::TNodeStatsFrame(QWidget* owner)
    : TStatsFrame(owner, QStringLiteral("Node"), QStringLiteral("NodeStatsFrame"),
                  QStringLiteral("Show Info"), {"Site Coverage", "Node IDs"}) {
  QGridLayout* g = Form();
  QWidget* p = g->parentWidget();
  DisplayNodeLabelsChBox = new QCheckBox(QStringLiteral("Show Node Names"), p);
  AutoNameNodesBtn = new QPushButton(QStringLiteral("Auto-name Nodes"), p);
  LabelFontBtn = new QPushButton(QStringLiteral("Name Font..."), p);
  ClearNodeLabelsBtn = new QPushButton(QStringLiteral("Clear Node Names"), p);
  AddFormRow(g, {}, DisplayNodeLabelsChBox);
  AddFormRow(g, {}, AutoNameNodesBtn);
  AddFormRow(g, {}, LabelFontBtn);
  AddFormRow(g, {}, ClearNodeLabelsBtn);
  // Writes to font only when the user confirms; a replacement must likewise return true only for
  // an accepted font.
  ChooseFont = [this](QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok) font = chosen;
    return ok;
  };
  connect(LabelFontBtn, &QPushButton::clicked, this, &TNodeStatsFrame::LabelFontBtnClick);
  FitHeight();
}

// "nothing" clears the check, and "Site Coverage" and "Node IDs" set it. Any other name leaves the
// check as it was.
void TNodeStatsFrame::SelectStatType(const QString& name) {
  SelectKindItem(StatTypeComboBox, name);
  if (name == QLatin1String("nothing"))
    ShowStatsCheckBx->setChecked(false);
  else if (name == QLatin1String("Site Coverage") || name == QLatin1String("Node IDs"))
    ShowStatsCheckBx->setChecked(true);
}

// A real change emits toggled, but not clicked.
void TNodeStatsFrame::SetShowNodeLabels(bool value) {
  if (DisplayNodeLabelsChBox->isChecked() != value) DisplayNodeLabelsChBox->setChecked(value);
}

// Works on a copy, so cancelling leaves NameFont untouched. NameFont is set before the callback,
// which can therefore read the new font.
void TNodeStatsFrame::LabelFontBtnClick() {
  QFont font = NameFont;
  if (!ChooseFont || !ChooseFont(font)) return;
  NameFont = font;
  if (OnNameFontChange) OnNameFontChange(LabelFontBtn);
}

}  // namespace kest
