#pragma once
// The analysis preferences grid: one row per shown setting, its name and its value.
#include <QAbstractTableModel>

namespace kest {

class TAnalysisPrefModel;
class TAnalysisSetting;

class TPrefGridModel : public QAbstractTableModel {
 public:
  TPrefGridModel(TAnalysisPrefModel& model, QObject* parent);
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reset();
  // The shown setting at the row, or null outside the rows.
  TAnalysisSetting* SettingAt(int row) const;
  // A section's row: its name is shown in capitals and it has no value.
  static bool IsSectionRow(const TAnalysisSetting& s);

 private:
  TAnalysisPrefModel& FModel;
};

}  // namespace kest
