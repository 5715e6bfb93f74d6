#pragma once
// The allele frequency viewer's grid: its window gives each cell's text and paints it.
#include <QAbstractTableModel>
#include <functional>
#include <string>

namespace kest {

class TAlleleFreqGridModel : public QAbstractTableModel {
 public:
  using TCellText = std::function<std::string(int column, int row)>;
  TAlleleFreqGridModel(QObject* parent, TCellText cellText);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Resize(int columns, int rows);
  int Columns = 0, Rows = 0;

 private:
  TCellText FCellText;
};

}  // namespace kest
