#pragma once
// The genes and domains grid: one row per gene or domain and the Independents row. Its delegate paints the
// cells from Cell(); the texts are also the display role's.
#include <QAbstractTableModel>
#include <QPixmap>
#include <array>

namespace kest {

class TGeneDomainDlg;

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

  explicit TGeneDomainTableModel(TGeneDomainDlg* dlg);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Reset();
  TCell Cell(int index, int col) const;

  TGeneDomainDlg* Dlg;
  std::array<QPixmap, 10> Images;
};

}  // namespace kest
