#pragma once
// The distance explorer's grid over its window's matrix: values and second values with the window's
// precision, blanks on the diagonal and where a triangle has no second values.
#include <QAbstractTableModel>

namespace kest {

class TDisplayMatrixDlg;

class TDisplayMatrixModel : public QAbstractTableModel {
 public:
  explicit TDisplayMatrixModel(TDisplayMatrixDlg* dlg);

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
  TDisplayMatrixDlg* D;
};

}  // namespace kest
