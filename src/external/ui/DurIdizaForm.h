#pragma once
// The workflow designer: the node graph with its palette, the selected node's settings, the message log
// and the launch of the workflow the generator builds; and the app depot window opened beside it.
#include <QDialog>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "external/Workflow.h"
#include "external/WorkflowNodes.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QTextBrowser;
class QToolBar;

namespace kest {

class TAnalysisPrefDlg;
class TAppOptions;

// One kind of node the palette offers.
struct TWorkflowNodeKind {
  enum TClass { nkInput, nkIterator, nkAlignment, nkCompute, nkOutput };
  TClass Class;
  std::string Name;     // carries the generator's type keys
  std::string Caption;  // the palette's text
  std::vector<std::string> ProcessTypes;
  std::string Image;  // one of the designer's node image names
};
const std::vector<TWorkflowNodeKind>& WorkflowNodeKinds();
// The designer's image names in their order.
const std::vector<std::string>& WorkflowNodeImageNames();
// A new node of the kind in the list.
TGuiWorkflowNode* AddWorkflowNode(TGuiNodeList& list, const TWorkflowNodeKind& kind);

// The drawing surface of the graph.
class TWorkflowNodePanel : public QWidget {
  Q_OBJECT
 public:
  TWorkflowNodePanel(TGuiNodeList& list, QWidget* parent);
  // The top of the graph area below the header (the legend's line).
  int LegendTop = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TGuiNodeList& FList;
};

// The app depot's page: the external programs found, or why there are none. Empty paths are not found.
std::string AppDepotPage(const std::string& musclePath, const std::string& iqtreePath);

class TAppDepotForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAppDepotForm(QWidget* parent = nullptr);
  QToolBar* ToolBar() const { return FToolBar; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CentreToolBar();
  QToolBar* FToolBar = nullptr;
  QWidget* FBottom = nullptr;
};

class TWorkflowForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TWorkflowForm(QWidget* parent = nullptr);
  ~TWorkflowForm() override;

  void SetDataContext(TSnTokenCode dataKind, bool containsCodingNuc);
  void AddMessage(const std::string& text);
  TGuiNodeList& NodeList() { return *FNodeList; }
  TBaseWorkflow* Workflow() const { return FWorkflow.get(); }
  // Adds the palette's kind i at the first free place, or with its box's top-left at the point (panel
  // coordinates; moved along when another node is there).
  TGuiWorkflowNode* AddNodeOfKind(int kindIndex);
  TGuiWorkflowNode* AddNodeOfKindAt(int kindIndex, QPoint at);
  // Builds the workflow without running it: true when it would run; the log and a message say why not.
  bool ValidateWorkflowActionExecute();

  void LaunchWorkflowActionExecute();
  // A window that an element of this designer's run opened.
  void NoteResultWindow(QWidget* window);
  void WorkflowDone(TBaseWorkflow& sender);
  void ShowNodeSettings();
  void RefreshNodeComboBox();

  TWorkflowNodePanel* NodePanel() const { return FNodePanel; }
  QPlainTextEdit* MessagesMemo() const { return FMemo; }
  QComboBox* NodeSettingsComboBox() const { return FCombo; }
  QListWidget* Palette() const { return FPalette; }
  QTableWidget* SettingsGrid() const { return FSettingsGrid; }
  QGroupBox* SettingsPanel() const { return FSettingsPanel; }
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const char* name) const;
  QAction* FindAction(const char* name) const;
  // The analysis options of a compute node and the aligner options of an alignment node (made on demand).
  TAnalysisPrefDlg* ComputeOptions(TGuiComputeNode& node);
  TAppOptions* AlignmentOptions(TGuiAlignmentNode& node);

  // Switches the main window back to its analysis mode before a run (installed by the program).
  std::function<void()> SwitchToAnalysisMode;
  // The file dialogs of the node buttons; tests answer them. Empty means cancelled.
  std::function<std::string(const std::string& filter)> ChooseOpenFile;
  std::function<std::string()> ChooseFolder;
  std::function<std::string(const std::string& filter)> ChooseSaveFile;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindow();
  void NodeButton(TGuiWorkflowNode& node);
  void ComputeButton(TGuiComputeNode& node);
  void AlignmentButton(TGuiAlignmentNode& node);
  void FillSettingsGrid(TGuiWorkflowNode* node);
  void ForgetNodeOptions();
  std::string RunKey() const;
  void ApplyNodeSettings();
  void ReplaceLastRunWindows();

  std::unique_ptr<TGuiNodeList> FNodeList;
  std::unique_ptr<TBaseWorkflow> FWorkflow;
  int FMessageCount = 0;
  TWorkflowNodePanel* FNodePanel = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QComboBox* FCombo = nullptr;
  QListWidget* FPalette = nullptr;
  QTableWidget* FSettingsGrid = nullptr;
  QGroupBox* FSettingsPanel = nullptr;
  QStatusBar* FStatusBar2 = nullptr;
  std::map<const TGuiWorkflowNode*, std::unique_ptr<TAnalysisPrefDlg>> FComputeOptions;
  std::map<const TGuiWorkflowNode*, std::unique_ptr<TAppOptions>> FAlignOptions;
  TAppDepotForm* FAppDepot = nullptr;
  bool FRefreshingCombo = false;
  std::vector<QPointer<QWidget>> FRunWindows;
  std::string FLastRunKey;
  // A palette entry being dragged towards the node panel.
  int FDragKind = -1;
  QPoint FDragStart;
  bool FDragging = false;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The single designer window (made on first use, owned by owner) and the app depot.
TWorkflowForm* GetWorkflowForm(QWidget* owner = nullptr);
TAppDepotForm* GetAppDepotForm(QWidget* owner = nullptr);
// The main window's "Open Workflow Tools..." opens the app depot and the designer with the data kind of the
// main window's facts; switchBack returns the main window to its analysis mode before a run.
void RegisterWorkflowTools(QWidget* owner, std::function<void()> switchBack);

}  // namespace kest
