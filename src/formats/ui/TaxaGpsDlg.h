#pragma once
// TTaxaGpsDlg: the window in which the user sorts the taxa of the active data into groups, switches taxa
// on and off, chooses the outgroup and reads or writes group files. It edits the active data's taxa in
// place; a node's kind comes from what it carries (a taxon or nothing), never from its icon or text.
#include <QDialog>
#include <string>
#include <unordered_map>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kest {

class TAllOtuInfo;
class TOtuInfo;

// The icon states of the tree's nodes.
enum TTaxaNodeState {
  tnsAllUsed = 0,
  tnsSomeUsed = 1,
  tnsNoneUsed = 2,
  tnsTaxonUsed = 3,
  tnsTaxonUnused = 4,
  tnsOutgroupAllUsed = 5,
  tnsOutgroupSomeUsed = 6,
  tnsOutgroupNoneUsed = 7
};

class TTaxaGpsDlg : public QDialog {
  Q_OBJECT

 public:
  // Edits the given taxa; null takes those of the active data (sequence data first).
  explicit TTaxaGpsDlg(TAllOtuInfo* taxa = nullptr, QWidget* parent = nullptr);
  ~TTaxaGpsDlg() override;
  static constexpr int kHelpContext = 3012;

  void InitializeTree();
  void FillGroupsTree(bool onlyUsed);
  void SetOutgroupMode();
  void ClearOutgroupMode();
  bool OutgroupMode() const { return FOutgroupMode; }
  bool OutgroupCommit = false;
  bool GroupSourceChanged = false;

  static bool IsTaxonNode(const QTreeWidgetItem* node) { return TaxonOf(node) != nullptr; }
  bool IsGroupNode(const QTreeWidgetItem* node) const { return node && !IsTaxonNode(node); }
  bool IsOutgroupNode(const QTreeWidgetItem* node) const;
  static TOtuInfo* TaxonOf(const QTreeWidgetItem* node);
  static int StateOf(const QTreeWidgetItem* node);
  QTreeWidgetItem* Root() const { return FRoot; }
  QTreeWidgetItem* FindGroupNode(const std::string& name) const;
  QTreeWidgetItem* NodeOfTaxon(const TOtuInfo* taxon) const;

  // Handlers.
  void AddGroupActionExecute();
  void DeleteGroupActionExecute();
  void UngroupActionExecute();
  void ImportGroupsActionExecute();
  // The import of step 3 over lines already read.
  void ImportGroupLines(const std::vector<std::string>& lines);
  void ExportGroupsActionExecute();
  void MoveLeftActionExecute();
  void MoveRightActionExecute();
  void EditNameActionExecute();
  void CloseFormActionExecute();
  void Button1Click();
  void AddTaxaToOutgroupBtnClick();
  void RemoveTaxaFromOutgroupBtnClick();
  // A click on a node's icon.
  void ToggleNode(QTreeWidgetItem* node);
  // The drop of a tree node on a target; onLabel: the pointer is over the target's label or icon.
  void DropTreeNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool onLabel);
  void StoreTaxaOrder();

  QTreeWidget* GroupTreeView;
  QListWidget* TaxaList;
  QListWidget* TaxaInOutgroupLb;
  QListWidget* AvailableOutgroupTaxaLb;
  QComboBox* GroupTagSourceComboBox;
  QPushButton* AddGroupBtn;
  QPushButton* DeleteGroupBtn;
  QPushButton* UngroupBtn;
  QPushButton* ImportGroupsBtn;
  QPushButton* ExportGroupsBtn;
  QPushButton* MoveLeftBtn;
  QPushButton* MoveRightBtn;
  QPushButton* AddTaxaToOutgroupBtn;
  QPushButton* RemoveTaxaFromOutgroupBtn;
  QPushButton* SaveBtn;
  QPushButton* SaveGroupDefsBtn;
  QLabel* CountLabel;
  QStatusBar* StatusBar;
  QStackedWidget* Pages;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TAllOtuInfo* Taxa() const;
  void MarkChanged();
  void SetState(QTreeWidgetItem* node, int state);
  void UpdateParentState(QTreeWidgetItem* node);
  int ComputedGroupState(const QTreeWidgetItem* group) const;
  void PropagateStateToChildren(QTreeWidgetItem* group);
  QTreeWidgetItem* NewGroupNode(const std::string& name, int index);
  QTreeWidgetItem* CreateOutgroupNode();
  QTreeWidgetItem* NewTaxonNode(TOtuInfo* taxon);
  void RefillUngrouped();
  void RefillOutgroupLists();
  void SyncTreeWithTaxa();
  bool IsNameFree(const std::string& name, const QTreeWidgetItem* except) const;
  QTreeWidgetItem* SelectedNode() const;
  QTreeWidgetItem* TopLevelOf(QTreeWidgetItem* node) const;
  // Moves a taxon node under a group (index -1: last) and sets its group name.
  void MoveTaxonToGroup(QTreeWidgetItem* taxonNode, QTreeWidgetItem* group, int index);
  void MoveTaxonToRoot(QTreeWidgetItem* taxonNode);
  void NodeEdited(QTreeWidgetItem* node);
  void ShowChildCount();
  int IconWidth() const;

  TAllOtuInfo* FTaxa;
  QTreeWidgetItem* FRoot = nullptr;
  bool FOutgroupMode = false;
  bool FOutgroupNodeExists = false;
  bool FOutgroupOperation = false;
  bool FNestedCall = false;
  bool FTreeBuilt = false;
  bool FUpdating = false;
};

// Registers the window as the taxa-and-groups dialog that lives beside newly opened data.
void RegisterTaxaGpsDlg();

}  // namespace kest
