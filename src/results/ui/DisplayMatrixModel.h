#pragma once
// The distance explorer's grid over its window's matrix: values and second values with the window's
// precision, blanks on the diagonal and where a triangle has no second values.
#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <string>

namespace kest {

class TD_DisplayMatrix;
class TVS_DisplayMatrix;

class TDisplayMatrixModel : public QAbstractTableModel {
 public:
  // The window's matrix and view state, which it may replace; rowLabel(row from 1, with its number).
  using TRowLabel = std::function<std::string(int, bool)>;
  TDisplayMatrixModel(QObject* parent, const std::unique_ptr<TD_DisplayMatrix>& matrix,
                      const std::unique_ptr<TVS_DisplayMatrix>& viewState, TRowLabel rowLabel);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

  // Blank cells: the diagonal, and the second triangle without second values.
  bool IsBlank(int row, int col) const;
  // The shown text; invalid, se and value say what the cell holds, for its colours.
  QString CellText(int row, int col, bool& invalid, bool& se, double& value) const;
  // Values or labels changed in place.
  void Refresh();
  // The matrix or its shape changed.
  void Reset();

 private:
  const std::unique_ptr<TD_DisplayMatrix>& FMatrix;
  const std::unique_ptr<TVS_DisplayMatrix>& FViewState;
  TRowLabel FRowLabel;
};

}  // namespace kest
