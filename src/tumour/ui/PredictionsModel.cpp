/*
 * Presents the form's Predictions list to a table view without keeping a copy. Texts, headers and
 * alignment come from the form, and Append and Reset tell the views when the list has changed.
 */
#include "tumour/ui/PredictionsModel.h"

#include "tumour/ui/MutationExplorerForm.h"

namespace kest {

// The form is both the data source and the QObject parent, which deletes the model with it.
TPredictionsModel::TPredictionsModel(TMutationExplorerForm* form) : QAbstractTableModel(form), FForm(form) {}

int TPredictionsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FForm->Predictions.size());
}

int TPredictionsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 19;
}

QVariant TPredictionsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int gridRow = index.row() + 1;
  if (role == Qt::DisplayRole) {
    // SelectionTop counts grid rows, with the header as row 0, so model row 4 is compared as grid
    // row 5.
    if (index.column() == 0) return gridRow == FForm->SelectionTop() ? QStringLiteral(">") : QString();
    std::string text =
        FForm->GetCellText(*FForm->Predictions[static_cast<size_t>(index.row())], index.column());
    if (TMutationExplorerForm::GetColumnAlignment(index.column()) & Qt::AlignRight) text += "  ";
    return QString::fromStdString(text);
  }
  if (role == Qt::TextAlignmentRole)
    return static_cast<int>(TMutationExplorerForm::GetColumnAlignment(index.column()) | Qt::AlignVCenter);
  return {};
}

QVariant TPredictionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return QString::fromStdString(TMutationExplorerForm::GetColumnHeader(section));
  return {};
}

// Changes no data itself; views drop what they know and read the list again.
void TPredictionsModel::Reset() {
  beginResetModel();
  endResetModel();
}

// The early return matters because an empty insert would announce a last row before the first.
// With 10 records held and 3 added, rows 10 to 12 are announced.
void TPredictionsModel::Append(std::vector<std::unique_ptr<TMutationDiagnosis>>& records) {
  if (records.empty()) return;
  auto& list = FForm->Predictions;
  const int first = static_cast<int>(list.size());
  // The view learns of the rows before they are there, so that it counts them as new.
  beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
  for (auto& r : records) list.push_back(std::move(r));
  records.clear();
  endInsertRows();
}

}  // namespace kest
