#pragma once
// The sequence data explorer: the active sequence data as a grid of taxa by sites with check boxes, names
// and groups, highlighted kinds of sites, the translated view of coding data, the identical symbol, the
// bird's-eye strip of genes and domains, and the status of the current site.
#include <QFont>
#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/D_InputSeqData.h"
#include "data/SeqExportOptions.h"
#include "data/SeqGridColumns.h"
#include "data/SeqMotif.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/SeqExplorerRules.h"
#include "shell/ActiveData.h"
#include "shell/SeqStatsCommands.h"

class QAction;
class QComboBox;
class QPushButton;
class QLabel;
class QMenu;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;

namespace kest {

class TEditSiteLabelsFrame;
class TGeneDomainDlg;
class TKESTThread;
class TOtuInfo;
class TRuntimeProgress;
class TSearchResult;
class TSeqDataGrid;
class TSeqBirdStrip;

// What a restored view state asks of the window, taken before the window's set-up resets the flags.
struct TSeqViewSnapshot {
  bool IsTranslated = false;
  bool UseIdenticalSymbol = false;
  bool DispGroupNames = false;
  bool DispBirdsEyeView = false;
  bool ColorCells = false;
  TSeqHighlightSender Highlight = hsNone;
  int32_t LastSite = -1;
  int32_t LastRow = 1;
  TVS_Font Font;
};

class TV_SeqDataExplorer : public QMainWindow {
  Q_OBJECT

 public:
  TV_SeqDataExplorer(TD_InputSeqData* data, TVS_SeqDataExplorer* view, QWidget* parent = nullptr);
  ~TV_SeqDataExplorer() override;

  // Sets the window up for freshly opened data.
  void Initialize();
  static TSeqViewSnapshot Snapshot(const TVS_SeqDataExplorer& view);
  // Makes the window match a restored view state (after a data session was read).
  void ApplyToExplorer(const TSeqViewSnapshot& saved);
  void ApplyDataChanges();
  void ApplyAttributeDataChanges();
  void UpdateActionStates();
  // The states the menus show when they open.
  void UpdateIdleActionStates();
  void HighlightSitesClick(TSeqHighlightSender sender);
  void ActionTranslateExecute();
  void ActionUseIdenticalSymbolExecute();
  void ActionNextHighlightExecute();
  void ActionPreviousHighlightExecute();
  void ActionDispTaxaNamesExecute();
  void ActionDispGroupNamesExecute();
  void ActionDispBirdsEyeViewExecute();
  void ActionColorCellsExecute();
  void ActionChangeFontExecute();
  void ActionSelectHighlightColorExecute();
  void ActionSelectCodeTableExecute();

  // Choosing taxa by group, naming groups and ordering the taxa.
  void ActionSelectLargestGroupsExecute();
  void ActionSelectOneFromEachGroupExecute();
  void ActionSelectEarliestDatedSeqInEachGroupExecute();
  void ActionUnselectSmallGroupsExecute();
  void ActionUnselectUngroupedExecute();
  // Developer mode: groups the sequences identical at the sites of a minor-allele frequency range.
  void ActionGroupSeqsByIdentityExecute();
  void AlleleFreqsDone(TKESTThread& sender);
  void ActionShowOnlySelectedExecute();
  void ActionAddGroupExecute();
  void ActionAddSpeciesExecute();
  void ActionAddPopulationExecute();
  void ActionSortSequencesExecute(QAction* sender);
  void SetGroupItemClick(int32_t attribute);
  int32_t GetGroupTagIndex() const;
  void CheckGroupTagItem(int32_t index);
  void UpdateGroupTagItems();
  void RebuildGroupSizes();
  const TGroupCountMap* GroupSizes() const { return FGroupSizes.get(); }
  // The context menus of the names and group columns, rebuilt for the grid row they open on.
  QMenu* EditGroupPopup(int32_t row);
  QMenu* NamesColumnPopup(int32_t row);
  void ChangeGroupClick(const std::string& name);
  void MoveToTopItemClick();
  void MoveToBottomItemClick();

  // The search panel and the name and group searches.
  // Ctrl+F opens the panel in motif mode.
  void ActionShowFindExecute(bool motifMode = false);
  void ActionHideFindExecute();
  void ActionFindSeqNameExecute();
  void ActionFindNextExecute(bool forward);
  void ResetSearchControls();
  void FindFirstName(bool groups);
  void FindNameStep(bool forward, bool groups);
  QToolBar* SearchPanel() const { return FSearchPanel; }
  // Motif searches: steps over the displayed sequences, the background count and the grid's marks.
  void ActionFindMotifExecute();
  void FindFirstMotif();
  bool SearchNextSingleMotif(const std::string& motif, int32_t fromTaxon, int32_t fromSite);
  void FindPreviousMotif(bool fromPanel);
  void StartMotifCount(const std::string& motif);
  void ShowMotifCount(const std::string& motif, int64_t count);
  bool IsMotifCell(int32_t row, int32_t site) const;
  QLabel* MotifCountLabel() const { return FMotifCount; }

  // Statistics with the explorer's output and site choices.
  TExportType GetStatOutputType() const;
  void SetStatOutputFormat(TExportType type);
  void ActionSitesChoiceExecute(bool highlighted);
  void RunStatistics(TSeqStatsKind kind);
  void ActionPairFrequenciesExecute(bool directional);
  // Export and the data session; preselect is a format code the dialog starts with (255: its own).
  void ActionExportDataExecute(uint8_t preselect);
  // A workbook name ending in ".xlsx" or ".xls" chooses that kind of workbook (the format changes).
  bool PromptExportFileName(uint8_t& format, std::string& fileName);
  void StartExport(std::unique_ptr<TSeqExportOptions> options, const std::string& fileName);
  void ExportDone(class TExportSeqDataThread& thread, const std::string& fileName, uint8_t format);
  void ActionExportSearchResultsExecute();
  bool DoSaveSession();
  void ActionEditGroupsExecute();
  void ActionExportNamesExecute();
  void DomainInfoSummaryExecute();
  // Every used gene and domain to its own FASTA file in the developer export folder.
  void DeveloperActionExecute();
  const std::string& FoundTaxonName() const { return FFoundTaxonName; }
  void SetCurrentCell(int32_t row, int32_t col);
  void GoToSite(int32_t site);
  void JumpFromSummaryStrip(int32_t x);
  int32_t SiteToCodonIndex(int32_t site) const;
  int32_t NameColumnCount() const;
  int32_t LeadCount() const { return FColumns.VisibleCount(); }
  int32_t DisplayedSites() const;
  // Whether a data session should be offered before the data close.
  TDataExplorerChanges Changes() const { return FChanges; }
  // Saves the data session through the explorer.
  bool SaveSession(const std::string& fileName);

  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const char* name) const;
  QAction* FindAction(const char* name) const;
  QWidget* Grid() const;
  // The grid cell's rectangle in grid coordinates; empty when it is out of view.
  QRect GridCellRect(int32_t col, int32_t row) const;
  QWidget* Strip() const;
  QScrollBar* HorizScrollbar() const { return FHorizScrollbar; }
  QScrollBar* VertScrollbar() const { return FVertScrollbar; }
  QSpinBox* SiteNumSpinEdit() const { return FSiteNum; }
  QToolBar* MainToolbar() const { return FToolbar; }
  QString StatusPanelText(int panel) const;
  TColList& Columns() { return FColumns; }
  TVS_SeqDataExplorer* View() const { return VS; }
  TD_InputSeqData* Data() const { return D; }
  int64_t HighlightCursor() const { return FHighlightCursor; }

  // Genes, domains and site labels (the site popup acts on PopupSite, 0-based).
  void ActionAddGeneExecute();
  void ActionAddDomainExecute();
  void ActionEditDomainExecute();
  void ActionDeleteGeneExecute();
  void ActionDeleteDomainExecute();
  void ActionEditGenesDomainsExecute();
  void ActionAutoLabelSitesExecute();
  void ActionAddSiteLabelListExecute();
  void ApplySiteLabels();
  void CloseSiteLabelsPanel();
  void ActionClearSiteLabelsExecute();
  void ActionToggleUnlabeledSitesExecute();
  void ActionDisableIndependentSitesExecute();
  void ActionLabelSitesUsedForGroupIdentityComparisonExecute();
  void ActionAddDomainsForGroupIdentityComparisonSitesExecute();
  void ActionShowDomainBoundariesExecute();
  void GeneDomainDlgAutoLabel();
  // Sets PopupSite from the column and the items by the site's record; null left of the sites.
  QMenu* AddEditGeneDomainsPopup(int32_t col);
  int32_t PopupSite() const { return FPopupSite; }
  void SetPopupSite(int32_t site) { FPopupSite = site; }
  TEditSiteLabelsFrame* SiteLabelsFrame() const { return FSiteLabelsFrame; }
  void DrawDomainBoundary(QPainter& p, int32_t col, const QRect& headerCell, int bottom);

  // Grid geometry and drawing, used by the grid widget.
  TSeqGridMetrics& Metrics() { return FM; }
  int32_t ColumnWidth(int32_t col) const;
  int32_t RowHeight() const { return FRowHeight; }
  void DrawCell(class QPainter& p, int32_t col, int32_t row, const QRect& rect);
  void CellClicked(int32_t col, int32_t row, const QPoint& inCell, Qt::MouseButton button,
                   Qt::KeyboardModifiers mods);
  void HeaderPressed(int32_t col, const QPoint& inCell);
  void GridKey(int key, Qt::KeyboardModifiers mods);
  void UpdateScrollBars(bool reset);
  void UpdateStatusBar();
  void ShowSiteInfo(int32_t col);
  int32_t CheckBoxSize() const { return 13; }

  // The mouse on the grid beyond clicks: leading-column borders and resizing, row drags and the delayed
  // row hint. Press and release return true when they took the event.
  bool GridMousePress(const QPoint& pos, Qt::MouseButton button);
  void GridMouseMove(const QPoint& pos, Qt::MouseButtons buttons);
  bool GridMouseRelease(const QPoint& pos, Qt::MouseButton button);
  void GridMouseLeave();
  // The taxon of grid row from moves to the list place of the taxon of row to.
  void DataGridColRowMoved(int32_t from, int32_t to);
  // Shows the row hint when the mouse still rests on its row (both hint timers run it).
  void HintTimerTimer();
  QTimer* HintTimer() const { return FHintTimer; }
  QLabel* HintWindow() const { return FHintWin; }
  const QString& HintText() const { return FHintText; }
  // The amino acid of a codon cell's codon; empty for other cells.
  QString CellHint(int32_t col, int32_t row) const;
  // The text of a name or group cell as drawn (the name after its row number).
  QString LeadCellText(int32_t col, int32_t row) const;
  // The motif hit covering a site (0-based) of a displayed row (0-based); null for none.
  const TSearchResult* SearchResultAt(int32_t row, int32_t site) const;
  // The cell under a grid point: (col, row), -1 for none.
  std::pair<int32_t, int32_t> GridCellAt(const QPoint& p) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& key, bool checkable,
                      std::function<void()> run);
  void BuildActionsAndMenus();
  // 0 for the names column, 1 for the group column.
  std::size_t LeadSlot(int32_t col) const;
  int32_t LeadBorderAt(int32_t x) const;
  const QPixmap& Glyph(char c, const QColor& colour, const QSize& size);
  void InitGridMetrics();
  void AdjustColumnWidths();
  void RebuildGrid();
  void SyncHighlightButtons();
  void MoveToSiteColumn(int32_t col, int32_t leftCol);
  void ScrollBarMoved();
  void SiteNumChanged(int value);
  void ToggleTaxon(int32_t row);
  void SelectAllClicked();
  void SortByColumn(int32_t col);
  void RebuildDomainStrip();
  void BuildDomainMenus(QMenu* data, QMenu* display);
  // Brings the display up to date after the gene/domain marks changed; false when they had not.
  bool ApplyDomainMarkChanges();
  void LeaveCodingData();
  void BecomeCodingData();
  void DomainsEdited();
  void AddRecordAtPopupSite(bool gene);
  // With its children, after the question.
  void ConfirmAndDelete(TDomainInfo* record, const std::string& question);
  TGeneDomainDlg* GenesDomains();
  int32_t NucSite(int32_t site) const;
  bool UntranslateForLabels();
  void RecountHighlight();
  void SiteLabelsHighlightBoxClick();
  bool AskCoverage(int32_t& percent);
  void SetFont(const QFont& font);
  bool RowIsSelected(int32_t row) const;
  // The taxon shown in a grid row (1-based); null outside the rows.
  TOtuInfo* TaxonAtRow(int32_t row) const;
  void TaxaSelectionChanged();
  void TaxaOrderChanged();
  void SetSelectedRowsAttribute(const std::function<void(TOtuInfo&)>& set);
  // Asks for a species or population name and gives it to the taxa of the selected rows.
  void AskRowsAttribute(const char* what, void (TOtuInfo::*set)(const std::string&));
  void ParseTipDatesDone(TKESTThread& sender);
  void BuildGroupMenus(QMenu* display, QMenu* groups);
  void BuildSearchPanel(QMenu* search);
  void SearchBtnClick();
  void ShowStepButtons(bool on);
  int32_t SearchNames(bool groups, bool forward, int32_t startRow, TRuntimeProgress* progress);
  void ShowFoundRow(int32_t row);
  void BuildMotifCommands(QMenu* search);
  void BuildWorkCommands(QMenu* dataMenu, QMenu* statistics, QMenu* groups);
  // Shown in developer mode only.
  void BuildDeveloperMenu();
  void SearchTypeChanged();
  void RestoreSearchType();
  void StoreSearchType();
  void PushMotifHistory(const QString& motif);

  TD_InputSeqData* D;
  TVS_SeqDataExplorer* VS;
  TColList FColumns;
  TSeqGridMetrics FM;
  std::array<int32_t, 2> FLeadWidths{{120, 80}};
  std::array<bool, 2> FLeadWidthsSet{};  // widths the user dragged stay
  int32_t FDragFromRow = -1;
  int32_t FHintRow = -1;
  QString FHintText;
  QTimer* FHintTimer = nullptr;
  QTimer* FHintRelease = nullptr;
  QLabel* FHintWin = nullptr;
  QPoint FMousePos;
  int32_t FDefaultColWidth = 16;
  int32_t FRowHeight = 18;
  TSeqDataGrid* FGrid = nullptr;
  TSeqBirdStrip* FStrip = nullptr;
  QScrollBar* FHorizScrollbar = nullptr;
  QScrollBar* FVertScrollbar = nullptr;
  QSpinBox* FSiteNum = nullptr;
  QToolBar* FToolbar = nullptr;
  QToolButton* FSpecialButton = nullptr;
  std::array<QLabel*, 4> FStatus{};
  int64_t FHighlightCursor = -1;
  int32_t FSavedNucCol = 0;
  bool FSyncingScrollbars = false;
  bool FSettingSiteNum = false;
  bool FAttributeRefresh = false;
  bool FClosing = false;
  TDataExplorerChanges FChanges;
  std::unique_ptr<TGroupCountMap> FGroupSizes;
  std::array<std::vector<QAction*>, 2> FGroupTagItems;  // the Groups submenu's, then the tool button's
  bool FSettingGroupTag = false;
  QMenu* FEditGroup = nullptr;
  QMenu* FNamesPopup = nullptr;
  std::vector<QAction*> FSortItems;
  int32_t FPopupRow = -1;
  QToolBar* FSearchPanel = nullptr;
  QComboBox* FSearchType = nullptr;
  QComboBox* FSearchBox = nullptr;
  QPushButton* FSearchButton = nullptr;
  QAction* FSearchButtonItem = nullptr;
  std::vector<std::pair<QAction*, QKeySequence>> FSavedShortcuts;
  std::string FFoundTaxonName;
  QLabel* FMotifCount = nullptr;
  bool FUpdatingControls = false;
  // Set when the window goes: counts still running stop early and report nothing.
  std::shared_ptr<std::atomic<bool>> FMotifStop;
  std::unique_ptr<TRuntimeProgress> FExportProgress;
  std::unique_ptr<class TStringList> FExportLines;
  std::unordered_map<uint64_t, QPixmap> FGlyphs;
  mutable std::unique_ptr<TMotifPattern> FMotifMarks;  // the compiled motif the grid marks
  mutable bool FMarksExact = false;
  int32_t FPopupSite = -1;
  QMenu* FGeneDomainPopup = nullptr;
  TEditSiteLabelsFrame* FSiteLabelsFrame = nullptr;
};

// The extension of an export format code; empty for codes without one.
std::string SeqExportExtension(uint8_t code);
// The proposed data-session name for data read from a file ("*.kdsx" without one).
std::string SeqSessionProposal(const std::string& dataFileName);

// Registers the explorer as the window the openers create beside new sequence data.
void RegisterSeqDataExplorer();
// The open explorer of the active data, or null.
TV_SeqDataExplorer* SeqDataExplorer();

}  // namespace kest
