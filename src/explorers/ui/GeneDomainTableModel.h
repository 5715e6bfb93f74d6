#pragma once
// The genes and domains grid: one row per gene or domain and the Independents row. Its delegate paints the
// cells from Cell(); the texts are also the display role's.
#include <QAbstractTableModel>
#include <QPixmap>
#include <array>
#include <functional>

namespace kest {

class TGeneDomainModel;

class TGeneDomainTableModel : public QAbstractTableModel {
 public:
  // The images: three gene states, three domain states, three coding states (each checked, unchecked,
  // partly checked) and the edit button.
  enum TImage { imGene = 0, imDomain = 3, imCoding = 6, imEdit = 9, imNone = -1 };
  struct TCell {
    int Image = imNone;
    QString Text;
    Qt::Alignment Align = Qt::AlignLeft;
    bool Name = false;  // a gene or domain name (drawn in magenta when it matches the search)
  };

  // columnCount: 9 for nucleotide data (codon columns), 7 else.
  TGeneDomainTableModel(QObject* parent, const TGeneDomainModel& model, std::function<int()> columnCount);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Reset();
  TCell Cell(int index, int col) const;

  const TGeneDomainModel& FModel;
  std::function<int()> FColumnCount;
  std::array<QPixmap, 10> Images;
};

}  // namespace kest
