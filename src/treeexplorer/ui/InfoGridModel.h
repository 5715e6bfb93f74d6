#pragma once
// One tab of the tree information frame as a two-column table: row 0 is the fixed header row and the
// name and value lines fill the rows below it. The lines stay with their owner, read through a call.
#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

namespace kest {

class TInfoGridModel : public QAbstractTableModel {
 public:
  // lines gives the tab's lines, or null before they exist (every cell is then empty).
  using TLinesSource = std::function<const std::vector<std::string>*()>;
  TInfoGridModel(TLinesSource lines, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The header row is always there, so at least one row is kept.
  void SetRows(int rows);
  // The lines changed in place: every cell is read again.
  void Changed();

 private:
  TLinesSource FLines;
  int FRows = 1;
};

}  // namespace kest
