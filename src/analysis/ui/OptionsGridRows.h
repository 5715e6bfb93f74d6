#pragma once
// The external tool options grid as a table: table row t shows grid row t + 1, the grid's header row being
// the view's header. Columns: option, check, setting, and a spare.
#include <QAbstractTableModel>

namespace kest {

class TAnalysisSetting;
class TOptionsGridModel;

class TOptionsGridRows : public QAbstractTableModel {
 public:
  TOptionsGridRows(TOptionsGridModel& model, QObject* parent);
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reset();
  // A section's row: its name is shown in capitals on the section colour.
  static bool IsSection(const TAnalysisSetting& s);

 private:
  TOptionsGridModel& FModel;
};

}  // namespace kest
