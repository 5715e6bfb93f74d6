#pragma once
// The allele frequency viewer's grid: its window gives each cell's text and paints it.
#include <QAbstractTableModel>

namespace kest {

class TAlleleFreqDispForm;

class TAlleleFreqGridModel : public QAbstractTableModel {
 public:
  explicit TAlleleFreqGridModel(TAlleleFreqDispForm* form);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Resize(int columns, int rows);
  int Columns = 0, Rows = 0;

 private:
  TAlleleFreqDispForm* FForm;
};

}  // namespace kest
