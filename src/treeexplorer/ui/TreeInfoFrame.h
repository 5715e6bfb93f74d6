#pragma once
// The tree information frame: six tabs of name and value lines (general, tree, branch, character states,
// rates, summary) that it keeps, draws, copies and sizes; it computes nothing. Paused is its suspended flag.
#include <QColor>
#include <memory>
#include <string>
#include <vector>

#include "treedraw/ui/TreeDialogs.h"
#include "treeexplorer/ui/FrameUtils.h"

class QTabWidget;
class QTableView;

namespace kest {

class TInfoGridModel;

struct TInfoCellStyle {
  QColor Font;
  QColor Background;
  bool Centred = false;
  bool Bold = false;
};

class TTreeInfoFrame : public TCollapsibleFrame, public ITreeInfoFrame {
  Q_OBJECT
 public:
  explicit TTreeInfoFrame(QWidget* owner);
  ~TTreeInfoFrame() override;

  QLabel* MessageLabel;
  QTabWidget* PageControl;
  QWidget *GeneralInfoTab, *TreeInfoTab, *BranchInfoTab, *AncStateTab, *AncRateTab, *AnalysisSummaryTab;
  QTableView *GeneralInfoGrid, *TreeInfoGrid, *BranchInfoGrid, *AncestralStatesGrid, *AncestralRatesGrid,
      *AnalysisSummaryGrid;
  QAction* SelectAllAction;
  QAction* CopyAction;

  void CreateLists();
  void FreeLists();
  void SetGeneralInfo(const std::vector<std::string>& lines);
  void SetAnalysisSummary(const std::vector<std::string>& lines);
  void SetTreeInfo(const std::vector<std::string>& names, const std::vector<std::string>& values,
                   int lastIndex);
  void SetBranchInfo(const std::vector<std::string>& names, const std::vector<std::string>& values,
                     int lastIndex, const std::vector<std::string>& taxa);
  void SetCharStateInfo(const std::vector<std::string>& names, const std::vector<std::string>& values,
                        int lastIndex);
  void SetRateInfo(const std::vector<std::string>& names, const std::vector<std::string>& values,
                   int lastIndex);
  void SetSummaryTabVisible(bool visible);
  std::string GetSelectedText() const;
  void AutoSizeColumns();
  void RefreshActiveGrid();
  void ShowInfoMessage(const QString& text);
  void HideInfoMessage();
  void SelectAllActionExecute();
  void CopyActionExecute();
  void ToggleCollapsed() override;
  void SetFrameParent(QWidget* parent) override;

  // The lines of a tab (null before CreateLists) and the grid and lines of the tab shown.
  const std::vector<std::string>* LinesOf(const QTableView* grid) const;
  QTableView* GetActiveGrid() const;
  const std::vector<std::string>* GetActiveList() const;
  int RowCount(const QTableView* grid) const;
  TInfoCellStyle CellStyle(const QTableView* grid, int col, int row, bool selected) const;
  // Draws one cell as the grid does (the grid's delegate calls it).
  void GridDrawCell(QPainter& p, const QTableView* grid, int col, int row, const QRect& rect, bool selected);

  // ITreeInfoFrame
  QWidget* Widget() override { return this; }
  std::string SelectedText() const override { return GetSelectedText(); }
  void LayoutGrids() override { AutoSizeColumns(); }

 private:
  int IndexOf(const QTableView* grid) const;
  void Fill(QTableView* grid, std::vector<std::string> lines, int rowCount);
  QTableView* FGrids[6];
  TInfoGridModel* FModels[6];
  std::unique_ptr<std::vector<std::string>> FLists[6];
  QColor FNameColor;
  int FBodyHeight = 0;
};

}  // namespace kest
