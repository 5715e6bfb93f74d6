/*
 * Serves the sequences to the grid straight from the input data without a copy, with sizes falling
 * to zero when the data are absent.
 */
#include "formats/ui/SitePickModel.h"

#include <algorithm>

#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"

namespace kest {

TSitePickModel::TSitePickModel(TD_InputSeqData* data, QObject* parent)
    : QAbstractTableModel(parent), FData(data) {}

int TSitePickModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !FData || !FData->OtuInfos ? 0 : std::max(FData->NoOfTaxa, 0);
}

int TSitePickModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !FData ? 0 : std::max(FData->NoOfSites, 0);
}

// Needs the data and their OtuInfos. rowCount is 0 without either, so a valid index implies both.
const TOtuInfo* TSitePickModel::Taxon(int row) const {
  return FData->OtuInfos->GetInfo(row);
}

QVariant TSitePickModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const TOtuInfo* o = Taxon(index.row());
  // A taxon without a sequence gives blank cells. The sequence must reach the last column, as its
  // length is not tested here.
  const char* seq = o ? o->Sequence() : nullptr;
  return seq ? QVariant(QString(QLatin1Char(seq[index.column()]))) : QVariant();
}

QVariant TSitePickModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section + 1;
  const TOtuInfo* o = Taxon(section);
  return o ? QString::fromStdString(o->Name) : QString();
}

}  // namespace kest
