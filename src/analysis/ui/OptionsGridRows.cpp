/*
 * Answers a Qt view's questions about the tool options from a TOptionsGridModel that it refers to
 * but does not own. Table rows are shifted by one on the way, since the model's row 0 is the
 * header. No row is cached here, so Reset has to follow a change of the model's rows.
 */
#include "analysis/ui/OptionsGridRows.h"

#include "analysis/OptionsGridModel.h"
#include "core/PascalRtl.h"

namespace kest {

TOptionsGridRows::TOptionsGridRows(TOptionsGridModel& model, QObject* parent)
    : QAbstractTableModel(parent), FModel(model) {}

bool TOptionsGridRows::IsSection(const TAnalysisSetting& s) {
  return s.GetStringValue() == "Analysis" || TOptionsGridModel::IsHeaderValue(s);
}

int TOptionsGridRows::rowCount(const QModelIndex& parent) const {
  // Twelve model rows, header included, give 11 table rows. A valid parent has no children, as
  // this is a flat table.
  return parent.isValid() ? 0 : FModel.RowCount() - 1;
}

int TOptionsGridRows::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

QVariant TOptionsGridRows::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Option") : section == 2 ? QStringLiteral("Setting") : QString();
}

QVariant TOptionsGridRows::data(const QModelIndex& index, int role) const {
  const TAnalysisSetting* s = FModel.SettingAt(index.row() + 1);
  // Tool tips are answered before the switch row is looked at and in whatever column the mouse is.
  if (role == Qt::ToolTipRole) return s && !s->FHint.empty() ? QString::fromStdString(s->FHint) : QVariant();
  if (role != Qt::DisplayRole) return {};
  if (FModel.IsSwitchRow(index.row() + 1))
    return index.column() == 0 ? QString::fromLatin1(ShowAdvancedCaption) : QVariant();
  if (!s) return {};
  if (index.column() == 0) {
    const std::string name = s->GetIndentedDisplayName();
    return QString::fromStdString((IsSection(*s) ? UpperCase(name) : name) + "  ");
  }
  if (index.column() == 2)
    return TOptionsGridModel::IsHeaderValue(*s) ? QString() : QString::fromStdString(FModel.DisplayValue(*s));
  return {};
}

Qt::ItemFlags TOptionsGridRows::flags(const QModelIndex& index) const {
  // The root is no cell: views and testers expect no flags on it.
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A cell can be edited exactly when the model names an editor for it.
  if (FModel.EditorFor(index.row() + 1, index.column()) != gekNone) f |= Qt::ItemIsEditable;
  return f;
}

void TOptionsGridRows::Reset() {
  beginResetModel();
  endResetModel();
}

}  // namespace kest
