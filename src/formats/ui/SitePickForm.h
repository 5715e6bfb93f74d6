#pragma once
// TSitePickForm: picks the first or last site of a gene or domain by pointing at it in a grid of the
// sequences (one row per taxon, one column per site), and refuses a site that would make records overlap.
#include <QDialog>
#include <cstdint>

class QAction;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTableView;
class QToolBar;

namespace kest {

class TD_InputSeqData;
class TDomainInfo;
class TSitePickModel;

class TSitePickForm : public QDialog {
  Q_OBJECT

 public:
  // Bound to the data's taxa, sites and per-site marks; the data outlive the window.
  explicit TSitePickForm(TD_InputSeqData* data, QWidget* parent = nullptr);

  // The record being edited (its marks and its parent gene count as its own) and its present bounds, which
  // the picked site must join without crossing another record.
  void SetDomainInfo(const TDomainInfo* record, int32_t fromSite, int32_t toSite, bool pickingStart);
  // 0-based; a negative site places the grid on the first site. Unticks "Leave Domain Undefined".
  void SetSite(int32_t site);
  // -1 while "Leave Domain Undefined" is ticked.
  int32_t GetSite() const;

  void OkBtnClick();
  void CancelBtnClick();
  void SiteNumSEChange();

  QTableView* SeqGrid;
  QSpinBox* SiteNumSE;
  QCheckBox* UndefinedChkBx;
  QLabel* SeqNamePanel;
  QLabel* GeneDomainPanel;
  QToolBar* ToolBar1;
  QAction* OkAction;
  QAction* CancelAction;

  const TDomainInfo* Record() const { return FRecord; }
  // The record that marks the site, or null.
  const TDomainInfo* MarkOf(int32_t site) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CurrentCellChanged();
  TD_InputSeqData* FData;
  TSitePickModel* FModel;
  const TDomainInfo* FRecord = nullptr;
  int32_t FFromSite = -1;
  int32_t FToSite = -1;
  bool FPickingStart = true;
  bool FMovingGrid = false;
};

}  // namespace kest
