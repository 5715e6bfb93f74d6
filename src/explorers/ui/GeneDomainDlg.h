#pragma once
// TGeneDomainDlg: the modal dialog in which the user organises the genes and domains of the active
// sequence data (a grid of genes with their domains and the pool of independent sites, with check images
// for their use, coding flags and codon starts), searches them by name, and labels single sites on its
// Site Labels page. It works on the data set's records at once; the explorer applies the changes after it.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "explorers/GeneDomainModel.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableView;
class QToolButton;

namespace kest {

class TD_InputSeqData;
class TDomainInfo;
class TDomainInfoSearch;
class TGenesDomainsPropertiesEditor;
class TGeneDomainColumnResizer;
class TGeneDomainTableModel;
class TSiteRowGrid;

class TGeneDomainDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TGeneDomainDlg(TD_InputSeqData* data, QWidget* parent = nullptr);
  ~TGeneDomainDlg() override;
  static constexpr int kHelpContext = 3055;

  void LoadGenesDomains();
  void AddDomainInfo(TDomainInfo* record);
  void RemoveDomainInfo(TDomainInfo* record);
  std::string NextGeneName() const { return Model.NextGeneName(); }
  std::string NextDomainName() const { return Model.NextDomainName(); }
  void ShowSiteLabelsHint();
  void HideSiteLabelsHint();
  void ShowSiteLabelsPage();
  // The one properties editor of the data, made on first use.
  TGenesDomainsPropertiesEditor* PropertiesEditor();
  // The handler of the Site Labels page's Apply button (the opener's).
  void SetAutoLabelHandler(std::function<void()> handler) { FAutoLabel = std::move(handler); }
  // The site attribute chosen in the attribute box (the explorer's highlight codes).
  int32_t AutoLabelAttribute() const;

  // Commands, as the buttons, menus and grid run them.
  void AddGeneAtEnd();
  void InsertGene();
  void AddDomain();
  void InsertDomain();
  void AddDomainToGene();
  void DeleteSelected();
  void FindFirst();
  void FindNext();
  void FindPrevious();
  void ClearSearch();
  // A click released in a grid cell (row counts the header as row 0), x from the cell's left edge.
  void GridCellClick(int row, int col, int x);
  void UpdateSiteView(int32_t site);
  void SiteLabelKey(char key);
  void UpdateActionStates();
  void RefreshGrid();

  // The selected record's list index; Count() for the Independents row.
  int SelectedIndex() const;
  void SelectIndex(int index);
  int ColumnCount() const;
  bool IsMatch(int index) const;
  const TDomainInfo* SearchRecord() const;
  QWidget* LabelGrid() const;
  QWidget* SequenceGrid() const;
  int32_t CurrentSite() const { return FLastSite; }
  TD_InputSeqData* Data() const { return D; }

  TGeneDomainModel Model;
  QTabWidget* Pages = nullptr;
  QTableView* GenesDomainsDrawGrid = nullptr;
  QToolButton* AddGeneBtn = nullptr;
  QToolButton* AddDomainBtn = nullptr;
  QToolButton* DeleteBtn = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QLabel* SearchResultLabel = nullptr;
  QLabel* CountLabel = nullptr;
  QSlider* GenomeTrackBar = nullptr;
  QLineEdit* SiteNumEdit = nullptr;
  QLabel* GeneDomainNameSText = nullptr;
  QComboBox* AutoHighlightComboBox = nullptr;
  QPushButton* AutoLabelBtn = nullptr;
  QLabel* SiteLabelsHint = nullptr;
  QAction* AddGeneAction = nullptr;
  QAction* InsertGeneAction = nullptr;
  QAction* AddDomainAction = nullptr;
  QAction* InsertDomainAction = nullptr;
  QAction* AddDomainToGeneAction = nullptr;
  QAction* DeleteAction = nullptr;
  QAction* FindFirstAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* FindPreviousAction = nullptr;
  QAction* OkAction = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGenesPage(QWidget* page);
  void BuildSiteLabelsPage(QWidget* page);
  void SetUpSiteLabelsPage();
  void ShowFound(const TDomainInfo* record);
  void AddRecord(bool gene, bool insert);
  // A new search of the box's text; false (said in the result label) for a blank one.
  bool StartSearch();
  void EndNewSearch(const TDomainInfo* found);
  bool EditRecord(TDomainInfo* record);
  void PageChanged(int index);
  // Each column as wide as its widest text (header or cell) and image; the last one takes the rest.
  void SizeColumns();
  TD_InputSeqData* D;
  std::unique_ptr<TGeneDomainColumnResizer> FColumnResizer;
  TGeneDomainTableModel* FTable = nullptr;
  TSiteRowGrid* FLabelGrid = nullptr;
  TSiteRowGrid* FSeqGrid = nullptr;
  std::unique_ptr<TDomainInfoSearch> FSearch;
  TGenesDomainsPropertiesEditor* FEditor = nullptr;
  std::function<void()> FAutoLabel;
  bool FUpdatingSiteView = false;
  int32_t FLastSite = 0;
};

// Registers the dialog as the object the openers create beside new sequence data.
void RegisterGeneDomainDlg();
// The dialog of the active data, or null.
TGeneDomainDlg* GeneDomainDlg();

}  // namespace kest
