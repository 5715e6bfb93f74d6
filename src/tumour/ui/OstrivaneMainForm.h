#pragma once
// The tumour-clone module window: loads read counts (three layouts), cancer-cell fractions turned into read
// counts at a read coverage the user gives, and copy numbers, and shows them in owner-drawn grids.
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "tumour/ui/OstrivaneOptionsDlg.h"

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPlainTextEdit;

namespace kest {

class TAlleleFreqDispForm;
class TCancerCellFractionList;
class TOtuInfo;
class TCloneFreqsGridRenderer;
class TCnvDrawGridRenderer;
class TCnvProfileList;
class TReadCountsDrawGridRenderer;
class TRendererGridModel;
class TTumorCloneFrequenciesList;
class TTumorSampleProfileList;

class TOstrivaneMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TOstrivaneMainForm(QWidget* owner = nullptr);
  ~TOstrivaneMainForm() override;

  bool HasCnvData() const { return CnvProfiles != nullptr; }
  bool HasCcfData() const { return CancerCellFractions != nullptr; }
  bool HasResults() const;

  // The handler of the File items and of the two file nodes: sender is one of the open actions.
  void OpenDataActionExecute(QAction* sender);
  bool LoadReadCountsFile(const std::string& fileName, std::string& msg);
  bool LoadCcfFile(const std::string& fileName, std::string& msg);
  bool LoadCnvFile(const std::string& fileName, std::string& msg);
  // Opens the allele-frequency viewer on the file's data.
  bool LoadAlleleFreqFile(const std::string& fileName, std::string& msg, bool formatRequired);
  bool AskReadCoverage(double& coverage);
  // True to go on: nothing to lose, saved, or the user chose not to save.
  bool AskSaveResults();
  // 6 saved, 2 cancelled, 7 failed.
  int SaveResults();
  // Answered: the user has been asked about saving the results (the tree windows then close without asking).
  void ClearResults(bool answered = true);
  void ClearCcfData();
  void ClearAll();
  void UpdateReadCountsGrid();
  void UpdateCnvGrid();
  void ShowDataPages();
  void HideDataPages();
  void UpdateTreeNodes();
  // The samples' SNV alignment becomes the active data and the request goes to the dispatcher.
  void InferClonesActionExecute();
  bool RunOstrivane();
  void BuildTumorTreeActionExecute();
  // The tumours' clone frequencies in the allele-frequency viewer: one population per tumour, one locus
  // whose alleles are the clones.
  void ShowCloneFrequencies(std::unique_ptr<TTumorCloneFrequenciesList> list);
  // Developer > Debug: a clone-frequency file into the viewer.
  void MenuItem5Click();
  // The tree explorer of a tumour tree becomes this window's: owned by it, its caption panel hidden.
  void KeepTumorTreeWindow(QWidget* window);

  // Controls, named as tests and the options dialog find them.
  QTreeWidget* TreeView = nullptr;
  QTabWidget* MainPageControl = nullptr;
  QTabWidget* DataPageControl = nullptr;
  QWidget* DataTab = nullptr;
  QWidget* ReadCountsTab = nullptr;
  QWidget* CnvTab = nullptr;
  QWidget* CcfTab = nullptr;
  QTableView* ReadCountsGrid = nullptr;
  QTableView* CnvDrawGrid = nullptr;
  QTableView* CloneFreqsDrawGrid = nullptr;
  QPlainTextEdit* CcfTextEditor = nullptr;
  QPlainTextEdit* ClonesTextEditor = nullptr;
  QToolButton* DisplayBarsButton = nullptr;
  QLabel* StatusText = nullptr;
  QAction* OpenReadCountsAction = nullptr;
  QAction* OpenCnvAction = nullptr;
  QAction* OpenCcfAction = nullptr;
  QAction* OpenAlleleFreqAction = nullptr;
  QAction* ToggleMagnitudeBarsAction = nullptr;
  QAction* InferClonesAction = nullptr;
  QAction* BuildTumorTreeAction = nullptr;
  QMenu* DeveloperMenu = nullptr;
  QAction* DebugAction = nullptr;
  QFileDialog* SaveDialog = nullptr;

  std::string DataFileName;
  std::string CnvFileName;
  std::string CcfFileName;
  std::string ReadCountsFileName;
  double CcfReadCoverage = 0;
  int PopulationCount = 0;
  int LocusCount = 0;
  int AlleleDataKind = 0;
  bool IsClosing = false;
  // Tree explorer windows close on their own: the pointers forget them then.
  QPointer<QWidget> CloneTreeWindow;
  QPointer<QWidget> TumorTreeWindow;
  TAlleleFreqDispForm* AlleleFreqViewer = nullptr;
  std::vector<std::unique_ptr<TOtuInfo>> Populations;
  std::vector<std::unique_ptr<TOtuInfo>> ClonePopulations;

  std::unique_ptr<TTumorSampleProfileList> Profiles;
  std::unique_ptr<TCnvProfileList> CnvProfiles;
  std::unique_ptr<TCancerCellFractionList> CancerCellFractions;
  std::unique_ptr<TTumorCloneFrequenciesList> CloneFrequencies;
  std::unique_ptr<TReadCountsDrawGridRenderer> ReadCountsRenderer;
  std::unique_ptr<TCnvDrawGridRenderer> CnvRenderer;
  std::unique_ptr<TCloneFreqsGridRenderer> CloneFreqsRenderer;

  // Navigation nodes, found by their texts.
  QTreeWidgetItem* InputDataNode = nullptr;
  QTreeWidgetItem* ReadCountsFileNode = nullptr;
  QTreeWidgetItem* ReadCoverageNode = nullptr;
  QTreeWidgetItem* CnvFileNode = nullptr;
  QTreeWidgetItem* TumorProfilesNode = nullptr;
  QTreeWidgetItem* ReadCountsNode = nullptr;
  QTreeWidgetItem* SnvFrequenciesNode = nullptr;
  QTreeWidgetItem* TumorTreeNode = nullptr;
  QTreeWidgetItem* ClonesNode = nullptr;
  QTreeWidgetItem* InferClonesNode = nullptr;
  QTreeWidgetItem* CloneAlignmentNode = nullptr;
  QTreeWidgetItem* ClonalCompositionNode = nullptr;
  QTreeWidgetItem* CloneTreeNode = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void FindTreeNodes();
  void TreeViewChange(QTreeWidgetItem* node);
  void ToggleMagnitudeBarsActionExecute(QObject* sender);
  void SetReadCountsFileText(const std::string& fileName);
  void SetReadCoverageText(const std::string& text, bool visible);
  void SelectNode(QTreeWidgetItem* node);
  void KeepSampleData();
  TRendererGridModel* FReadCountsModel = nullptr;
  TRendererGridModel* FCnvModel = nullptr;
  TRendererGridModel* FCloneFreqsModel = nullptr;
  bool FSelecting = false;
  QTreeWidgetItem* FChangedNode = nullptr;  // the node that the last current-item change handled
  QString FOpenFolder;                      // where the last file came from
  QString FDebugFilter;                     // the Debug item's last file filter
  // The samples' alignment last opened as the active data for an analysis: no result of its own.
  const void* FSampleData = nullptr;
  std::string FSampleDataName;
};

// The program's one module window; null when there is none.
TOstrivaneMainForm* OstrivaneMainForm();
// The main window's Ostrivane command opens the window through this (owner: the main window); with a
// window already there it asks before replacing it.
void RegisterOstrivaneModule(QWidget* mainWindow);
// What the options dialog needs of the module window (defaults without one).
TOstrivaneInputFacts OstrivaneModuleFacts();
// Frees the module window (end of the program, tests).
void FreeOstrivaneModule();

}  // namespace kest
