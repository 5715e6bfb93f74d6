#include "tumour/ui/RendererGridModel.h"

#include "tumour/ui/OstrivaneGridRenderers.h"

namespace kest {

QVariant TRendererGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || !FRenderer || !Enabled) return {};
  return QString::fromStdString(FRenderer->GetCellText(index.column(), index.row()));
}

void TRendererGridModel::SetSize(int cols, int rows) {
  beginResetModel();
  FCols = cols;
  FRows = rows;
  endResetModel();
}

}  // namespace kest
