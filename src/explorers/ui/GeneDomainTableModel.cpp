#include "explorers/ui/GeneDomainTableModel.h"

#include <algorithm>

#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"
#include "data/SiteAttributes.h"
#include "explorers/GeneDomainModel.h"

namespace kest {

TGeneDomainTableModel::TGeneDomainTableModel(QObject* parent, const TGeneDomainModel& model,
                                             std::function<int()> columnCount)
    : QAbstractTableModel(parent), FModel(model), FColumnCount(std::move(columnCount)) {}

int TGeneDomainTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FModel.Count() + 1;
}

int TGeneDomainTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FColumnCount();
}

QVariant TGeneDomainTableModel::headerData(int section, Qt::Orientation o, int role) const {
  static const char* const headers[] = {"Gene",   "Domain",    "From",        "To",
                                        "#Sites", "Is Coding", "Codon Start", ""};
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 7) return {};
  if (FColumnCount() == 7 && section >= 5) return QString();
  return QString(headers[section]);
}

QVariant TGeneDomainTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  return Cell(index.row(), index.column()).Text;
}

void TGeneDomainTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

TGeneDomainTableModel::TCell TGeneDomainTableModel::Cell(int index, int col) const {
  TCell c;
  const TGeneDomainModel& m = FModel;
  const bool nuc = FColumnCount() == 9;
  if (index == m.Count()) {
    if (col == 0) {
      const bool used = !m.Data->DomainMarks || m.Data->DomainMarks->UnassignedSitesUsed;
      c.Image = imDomain + (used ? csChecked : csUnchecked);
      c.Text = "Independents";
    } else if (col == 4) {
      c.Text = QString::number(m.NoOfIndependentSites);
      c.Align = Qt::AlignRight;
    } else if (col == 5 && nuc) {
      c.Image = imCoding + m.IndependentCodingState;
    }
    return c;
  }
  const TDomainInfo* d = m.Row(index);
  if (!d) return c;
  const bool child = !d->IsGene && d->ParentGene;
  const auto site = [](int32_t s) { return s < 0 ? QString("?") : QString::number(s + 1); };
  switch (col) {
    case 0:
      if (d->IsGene || !child) {
        c.Image = (d->IsGene ? imGene : imDomain) + DomainUseState(*d);
        c.Text = QString::fromStdString(d->IsGene ? d->GeneName : d->Name);
        c.Name = true;
      }
      break;
    case 1:
      if (child) {
        c.Image = imDomain + DomainUseState(*d);
        c.Text = QString::fromStdString(d->Name);
        c.Name = true;
      }
      break;
    case 2:
      c.Text = site(d->FromSite);
      c.Align = Qt::AlignRight;
      break;
    case 3:
      c.Text = site(d->ToSite);
      c.Align = Qt::AlignRight;
      break;
    case 4:
      c.Text = QString::number(std::max(d->NoOfSites(), 0));
      c.Align = Qt::AlignRight;
      break;
    case 5:
      if (nuc)
        c.Image = imCoding + (d->IsGene ? DomainCodingState(*d) : (d->IsCoding ? csChecked : csUnchecked));
      else if (!d->IsGene)
        c.Image = imEdit;
      break;
    case 6:
      if (!d->IsGene) c.Text = QString::fromStdString(CodonStartText(*d));
      c.Align = Qt::AlignHCenter;
      break;
    case 7:
      c.Image = imEdit;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace kest
