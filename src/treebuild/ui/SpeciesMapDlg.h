#pragma once
// The modal dialog in which every taxon of a gene tree gets its species: pre-filled from earlier runs,
// imported, exported, copied, pasted, searched and cleaned; Save writes the map back in the background.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "treebuild/SpeciesMap.h"
#include "treebuild/StringCleaner.h"

class QAction;
class QLineEdit;
class QMenuBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QPushButton;

namespace kest {

class TCleanSpNamesDlg;

class TSpeciesMapDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSpeciesMapDlg(QWidget* parent = nullptr);
  ~TSpeciesMapDlg() override;

  QTableWidget* DrawGrid = nullptr;
  QToolBar* ToolBar = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QToolButton* SearchUpBtn = nullptr;
  QToolButton* SearchDownBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QMenuBar* MainMenu = nullptr;
  QAction *ImportDataAction, *ExportDataAction, *SaveAction, *CopyAction, *PasteAction, *SelectAllAction,
      *CopySelectedToRightAction, *CopyAllToRightAction, *CleanSpeciesNamesAction, *SearchUpAction,
      *SearchDownAction, *HelpContentsAction;
  TCleanSpNamesDlg* CleanDlg = nullptr;

  TSpeciesMapModel Model;
  std::vector<std::string> SpeciesBackup;
  bool IsModified = false;

  void SetTaxaNames(const std::vector<std::string>& names);
  std::vector<std::string> GetMap() const { return Model.GetMap(); }

  // The grid selection in grid rows (row 0 the header).
  TMapSelection Selection() const;
  void SelectCells(int left, int top, int right, int bottom);

  void SaveActionExecute();
  void ImportDataActionExecute();
  void ExportDataActionExecute();
  void CopyActionExecute();
  void PasteActionExecute();
  void SelectAllActionExecute();
  void CopySelectedToRightActionExecute();
  void CopyAllToRightActionExecute();
  void CleanSpeciesNamesActionExecute();
  // Search down (next hit) or up (previous hit); a changed text searches anew.
  void SearchStep(bool down);
  bool ValidateSpeciesNames();
  bool ConfirmEditScope();
  std::vector<int32_t> GetSelectedRows();
  void ApplyCleaning();
  void RevertSpecies();
  void FinishCleaning();

 private:
  TStringCleaner FCleaner;
  bool FHeaderSelected = false;
  bool FFilling = false;
  void RefreshGrid();
  void ShowSearchHit(const TMapSearchResult* hit);
  void SaveSearchText() const;
};

}  // namespace kest
