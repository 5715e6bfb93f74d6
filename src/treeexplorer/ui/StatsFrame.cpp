/*
 * Builds the rows common to the frames that write values beside nodes, and passes changes to the
 * list of kinds on to the shared combo box helpers. A derived frame appends its rows to the same
 * form.
 */
#include "treeexplorer/ui/StatsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace kest {

TStatsFrame::TStatsFrame(QWidget* owner, const QString& caption, const QString& name,
                         const QString& showCaption, const QStringList& kinds)
    : TCollapsibleFrame(owner, caption) {
  setObjectName(name);
  // Comes first because the form's parent widget becomes the parent of the controls below.
  FForm = AddFormSection(this);
  QWidget* p = FForm->parentWidget();
  ShowStatsCheckBx = new QCheckBox(showCaption, p);
  // The given kinds are only the starting list; AddStatType and RemoveStatType change it later.
  StatTypeComboBox = NewDropDownList(p, kinds);
  StatsFontBtn = new QPushButton(QStringLiteral("Font..."), p);
  StatsFontSizeSpinEdit = NewSpinEdit(p, 0, 96, 9);
  StatsPlacementComboBox = NewDropDownList(p, PlacementItems());
  StatsHorizDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 12);
  StatsVertDistanceSpinEdit = NewSpinEdit(p, 0, 1000, 4);
  AddFormRow(FForm, {}, ShowStatsCheckBx);
  AddFormRow(FForm, {}, StatTypeComboBox);
  AddFormRow(FForm, {}, StatsFontBtn);
  AddFormRow(FForm, QStringLiteral("Font Size"), StatsFontSizeSpinEdit);
  AddFormRow(FForm, QStringLiteral("Placement"), StatsPlacementComboBox);
  AddFormRow(FForm, {}, new QLabel(QStringLiteral("Distance From Node (Pixels)"), p));
  AddFormRow(FForm, QStringLiteral("Horizontal"), StatsHorizDistanceSpinEdit);
  // The height is not fitted here, because a derived frame may still add rows; it calls FitHeight
  // after its last one.
  AddFormRow(FForm, QStringLiteral("Vertical"), StatsVertDistanceSpinEdit);
}

void TStatsFrame::AddStatType(const QString& name) {
  AddKindItem(StatTypeComboBox, name);
}

void TStatsFrame::RemoveStatType(const QString& name) {
  RemoveKindItem(StatTypeComboBox, name);
}

QString TStatsFrame::GetStatType() const {
  return SelectedKind(StatTypeComboBox);
}

}  // namespace kest
