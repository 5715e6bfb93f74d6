#pragma once
// The mutation explorer's predictions table over its record list: row 0 of the grid is the header, so model
// row i is record i. Column 0 marks the selection's top row.
#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace kest {

class TMutationDiagnosis;
class TMutationExplorerForm;

class TPredictionsModel : public QAbstractTableModel {
 public:
  explicit TPredictionsModel(TMutationExplorerForm* form);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset();
  // Moves the records to the end of the form's list (records is left empty).
  void Append(std::vector<std::unique_ptr<TMutationDiagnosis>>& records);

 private:
  TMutationExplorerForm* FForm;
};

}  // namespace kest
