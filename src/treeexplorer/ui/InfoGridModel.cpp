/*
 * Serves a flat two-column table whose text is not stored but fetched through FLines whenever a
 * view asks. SetRows resets the views for a new row count, while Changed only has them reread the
 * cells.
 */
#include "treeexplorer/ui/InfoGridModel.h"

#include <algorithm>

#include "treeexplorer/TreeInfoRules.h"

namespace kest {

TInfoGridModel::TInfoGridModel(TLinesSource lines, QObject* parent)
    : QAbstractTableModel(parent), FLines(std::move(lines)) {}

int TInfoGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FRows;
}

int TInfoGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TInfoGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Without a source, or when it returns null, cells show empty text.
  const std::vector<std::string>* lines = FLines ? FLines() : nullptr;
  return QString::fromStdString(lines ? InfoCellText(*lines, index.column(), index.row()) : std::string());
}

Qt::ItemFlags TInfoGridModel::flags(const QModelIndex& index) const {
  // The root is no cell: views and testers expect no flags on it.
  if (!index.isValid()) return Qt::NoItemFlags;
  // The first row is shown but cannot be selected.
  if (index.row() == 0) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TInfoGridModel::SetRows(int rows) {
  beginResetModel();
  // At least one row remains: 0 becomes 1.
  FRows = std::max(rows, 1);
  endResetModel();
}

void TInfoGridModel::Changed() {
  if (FRows > 0) emit dataChanged(index(0, 0), index(FRows - 1, 1));
}

}  // namespace kest
