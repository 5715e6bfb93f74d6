/*
 * Serves a grid with text from a matrix and view state owned elsewhere, holding only references to
 * their owning pointers. The row and column counts stay zero until both exist and the view state
 * is initialized, which keeps views from asking for cells too early. Cell text passes through the
 * blank test, the matrix lookup and the rounding, in that order. Refresh announces changed
 * contents, Reset a changed shape.
 */
#include "results/ui/DisplayMatrixModel.h"

#include <cmath>

#include "results/D_DisplayMatrix.h"

namespace kest {

TDisplayMatrixModel::TDisplayMatrixModel(QObject* parent, const std::unique_ptr<TD_DisplayMatrix>& matrix,
                                         const std::unique_ptr<TVS_DisplayMatrix>& viewState,
                                         TRowLabel rowLabel)
    : QAbstractTableModel(parent), FMatrix(matrix), FViewState(viewState), FRowLabel(std::move(rowLabel)) {}

int TDisplayMatrixModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !FMatrix || !FViewState || !FViewState->Initialized ? 0 : FMatrix->NoOfRows;
}

int TDisplayMatrixModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !FMatrix || !FViewState || !FViewState->Initialized ? 0 : FMatrix->NoOfCols;
}

// With isDataLowerLeft and NoStdErr set, cell (2,0) shows a value while (0,2) is blank. A matrix
// that isn't square keeps its second values in column 1 instead.
bool TDisplayMatrixModel::IsBlank(int row, int col) const {
  const TD_DisplayMatrix& m = *FMatrix;
  if (!m.IsSquare()) return col == 1 && m.NoStdErr;
  if (row == col) return true;
  const bool se = m.isDataLowerLeft ? col > row : col < row;
  return se && m.NoStdErr;
}

QString TDisplayMatrixModel::CellText(int row, int col, bool& invalid, bool& se, double& value) const {
  invalid = false;
  se = false;
  value = 0;
  if (IsBlank(row, col)) return {};
  const TD_DisplayMatrix& m = *FMatrix;
  value = m.GetValue(row + 1, col + 1, invalid, se);
  if (invalid) return QStringLiteral("n/c");
  double shown = value;
  // Only the text loses its sign; the value handed back keeps it.
  if (m.IsTestResult && !m.AllowNegative) shown = std::fabs(shown);
  const int p = FViewState->Precision;
  // By default nearbyint rounds halves to even, so 2.5 gives "2 ".
  if (p == 0) return QString::number(static_cast<qlonglong>(std::nearbyint(shown))) + QLatin1Char(' ');
  return QString::number(shown, 'f', p) + QLatin1Char(' ');
}

QVariant TDisplayMatrixModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  bool invalid = false, se = false;
  double v = 0;
  return CellText(index.row(), index.column(), invalid, se, v);
}

QVariant TDisplayMatrixModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || !FMatrix) return {};
  if (o == Qt::Horizontal) return QString::fromStdString(FMatrix->GetColumnName(section));
  return QString::fromStdString(FRowLabel(section + 1, true));
}

void TDisplayMatrixModel::Refresh() {
  // An empty grid has no last cell, and the ranges below would end at -1.
  if (rowCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TDisplayMatrixModel::Reset() {
  beginResetModel();
  endResetModel();
}

}  // namespace kest
