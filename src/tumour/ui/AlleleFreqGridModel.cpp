#include "tumour/ui/AlleleFreqGridModel.h"

#include "tumour/ui/AlleleFreqViewer.h"

namespace kest {

TAlleleFreqGridModel::TAlleleFreqGridModel(TAlleleFreqDispForm* form)
    : QAbstractTableModel(form), FForm(form) {}

int TAlleleFreqGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows;
}

int TAlleleFreqGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Columns;
}

QVariant TAlleleFreqGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return QString::fromStdString(FForm->CellText(index.column(), index.row()));
}

void TAlleleFreqGridModel::Resize(int columns, int rows) {
  beginResetModel();
  Columns = columns;
  Rows = rows;
  endResetModel();
}

}  // namespace kest
