/*
 * Serves a table of text cells whose size is set from outside and whose content is fetched on
 * demand from a callback, so no text is stored here.
 */
#include "tumour/ui/AlleleFreqGridModel.h"

namespace kest {

TAlleleFreqGridModel::TAlleleFreqGridModel(QObject* parent, TCellText cellText)
    : QAbstractTableModel(parent), FCellText(std::move(cellText)) {}

int TAlleleFreqGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows;
}

int TAlleleFreqGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Columns;
}

QVariant TAlleleFreqGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(FCellText(index.column(), index.row()));
}

// The counts change between the begin and end calls, which make attached views drop their old
// indexes.
void TAlleleFreqGridModel::Resize(int columns, int rows) {
  beginResetModel();
  Columns = columns;
  Rows = rows;
  endResetModel();
}

}  // namespace kest
