#pragma once
// The site picker's grid: one row per taxon, one column per site, each cell the taxon's character there.
#include <QAbstractTableModel>

namespace kest {

class TD_InputSeqData;
class TOtuInfo;

class TSitePickModel : public QAbstractTableModel {
 public:
  // The data outlive the model.
  TSitePickModel(TD_InputSeqData* data, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  const TOtuInfo* Taxon(int row) const;

 private:
  TD_InputSeqData* FData;
};

}  // namespace kest
