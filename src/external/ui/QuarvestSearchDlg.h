#pragma once
// The taxon name search: the user picks a tip ("target sequence"), searches the divergence-time service by
// name or NCBI identifier, picks one of the taxa found and applies it to the tip.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "external/QuarvestApi.h"
#include "treeexplorer/ui/QuarvestSearchFace.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QTableWidget;
class QTimer;

namespace kest {

class TQuarvestFlatButton;

class TQuarvestSearchDlg : public QDialog, public IQuarvestNameSearch {
  Q_OBJECT

 public:
  explicit TQuarvestSearchDlg(QWidget* parent = nullptr);
  ~TQuarvestSearchDlg() override;

  void Initialize();
  void SetTargets(const TStringList& names, int index);
  void SelectTarget(int index);
  void SearchIdFor(int32_t id, int index);

  // The editor's face.
  void ResetSearch() override { Initialize(); }
  void SetTaxa(const TStringList& names, int index) override { SetTargets(names, index); }
  void SelectTaxon(int index) override { SelectTarget(index); }
  void SearchById(int32_t id, int index) override { SearchIdFor(id, index); }
  void ShowAt(int top, int left) override;
  bool IsShown() const override { return isVisible(); }
  void Hide() override { hide(); }

  void NameSearchActionExecute();
  void ApplyNameActionExecute();
  void SaveActionExecute();
  // True while a search runs.
  bool Searching() const;

  QComboBox* TaxaNamesComboBox = nullptr;
  QLineEdit* NameSearchEdit = nullptr;
  TQuarvestFlatButton* SearchButton = nullptr;
  QTableWidget* NameSearchDrawGrid = nullptr;
  QLabel* NameSearchFeedbackLabel = nullptr;
  TQuarvestFlatButton* CloseButton = nullptr;
  TQuarvestFlatButton* ApplyResultButton = nullptr;
  QCheckBox* KeepOnTopCheckbox = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTimer* ProgressTimer = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* MenuItem1 = nullptr;

  std::string ApplyCaption;
  std::string SearchText;
  TStringList TargetSearchTexts;
  TQuarvestTaxonList* CurrentResults = nullptr;
  std::vector<std::unique_ptr<TQuarvestTaxonList>> ResultsPerTarget;

 private:
  void ShowResultCount(const std::string& text, int n);
  void SetApplyCaption(const std::string& name, const std::string& target);
  void DisableApply();
  void ClearResults();
  void SetStatus(const std::string& text);
  void SetRows(int resultCount);
  void FillRows();
  int SelectedResult() const;
  void SelectResult(int index);
  void StartSearch(std::unique_ptr<TQuarvestApiThread> thread, bool idSearch);
  void NameSearchDone(TQuarvestApiThread& t);
  void IdSearchDone(TQuarvestApiThread& t);
  // Stores the thread's results for the selected target; false when there is none.
  bool TakeResults(TQuarvestApiThread& t);
  void SearchFailed(TQuarvestApiThread& t);
  void StopProgress();
  void AfterSelection();
  void TaxaNamesComboBoxChange();
  void GridContextPopup(const QPoint& pos);

  bool Updating = false;
  int FRunning = 0;
  // Searches that end after the dialog is gone find this expired and leave it alone.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

}  // namespace kest
