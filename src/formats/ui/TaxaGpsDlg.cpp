/*
 * Edits the grouping, the used marks, the names and the outgroup flags of taxa through a tree and
 * several lists. Changes go into the taxa at once, so closing by any route keeps them. Groups sit
 * directly under the root and taxa sit in a group or under the root; the lists are rebuilt from
 * the tree or the taxa after moves. FUpdating silences the tree's change signal during the code's
 * own edits, and FOutgroupOperation leaves the outgroup flag to the caller of a move. Closing also
 * stores the tree order in the open data viewer.
 */
#include "formats/ui/TaxaGpsDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "data/OtuInfo.h"
#include "data/VS_DistDataExplorer.h"
#include "data/VS_SeqDataExplorer.h"
#include "formats/TaxaGroups.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

constexpr int kTaxonRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;
// The last accepted name. NodeEdited compares the item's text with it to tell a rename from other
// changes, and restores it when a new name is refused.
constexpr int kNameRole = Qt::UserRole + 3;
// TaxaList items hold a QTreeWidgetItem pointer and the two outgroup lists a TOtuInfo pointer, so
// an item must be read back as the type its own list stores.
constexpr int kNodeRole = Qt::UserRole + 4;  // list items: their tree node or taxon

bool Ticked(int s) {
  return s == tnsAllUsed || s == tnsTaxonUsed || s == tnsOutgroupAllUsed;
}
bool Partial(int s) {
  return s == tnsSomeUsed || s == tnsOutgroupSomeUsed;
}

// Draws the eight icons on the first call and keeps them for later ones. The state is used as an
// index, so it must lie between 0 and 7. Taxa get circles and groups squares, with a tick for
// used, a filled block for partly used and an empty shape for unused.
QIcon StateIcon(int state) {
  static std::vector<QIcon> icons;
  if (icons.empty()) {
    for (int s = 0; s < 8; ++s) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      const bool taxon = s == tnsTaxonUsed || s == tnsTaxonUnused;
      const bool outgroup = s >= tnsOutgroupAllUsed;
      const QColor frame = taxon ? QColor(40, 110, 40) : outgroup ? QColor(180, 40, 40) : QColor(30, 70, 160);
      p.setPen(QPen(frame, 1.5));
      p.setBrush(Qt::white);
      if (taxon)
        p.drawEllipse(QRectF(2, 2, 12, 12));
      else
        p.drawRect(QRectF(2, 2, 12, 12));
      p.setPen(QPen(frame, 2));
      if (Ticked(s)) {
        p.drawLine(QPointF(4.5, 8), QPointF(7, 11));
        p.drawLine(QPointF(7, 11), QPointF(12, 4.5));
      } else if (Partial(s)) {
        p.fillRect(QRectF(5, 5, 6, 6), frame);
      }
      icons.push_back(QIcon(pm));
    }
  }
  return icons[static_cast<std::size_t>(state)];
}

// An editor open over the tree is a child widget of its viewport.
bool EditorOpenIn(const QTreeWidget* tree) {
  // Focus on the tree or on its viewport is plain navigation; focus on something deeper means a
  // name is being typed.
  const QWidget* f = QApplication::focusWidget();
  return f && f != tree && f != tree->viewport() && tree->isAncestorOf(f);
}

}  // namespace

TTaxaGpsDlg::TTaxaGpsDlg(TAllOtuInfo* taxa, QWidget* parent) : QDialog(parent), FTaxa(taxa) {
  setObjectName("TaxaGpsDlg");
  setWindowTitle(Q(VersionCaptionPrefix() + ": Select/Edit Taxa/Groups"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  main->addWidget(Pages, 1);

  auto button = [this](QBoxLayout* into, const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them.
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
  };

  // Groups page.
  auto* groupsPage = new QWidget(Pages);
  auto* groupsLayout = new QVBoxLayout(groupsPage);
  auto* tools = new QHBoxLayout();
  AddGroupBtn = button(tools, "AddGroupBtn", "&New Group");
  DeleteGroupBtn = button(tools, "DeleteGroupBtn", "&Delete Group");
  UngroupBtn = button(tools, "UngroupBtn", "&Ungroup");
  ImportGroupsBtn = button(tools, "ImportGroupsBtn", "&Import Groups");
  ExportGroupsBtn = button(tools, "ExportGroupsBtn", "&Export Groups");
  tools->addStretch();
  groupsLayout->addLayout(tools);
  auto* body = new QHBoxLayout();
  auto* treeSide = new QVBoxLayout();
  GroupTreeView = new QTreeWidget(groupsPage);
  GroupTreeView->setObjectName("GroupTreeView");
  GroupTreeView->setHeaderHidden(true);
  GroupTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  GroupTreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
  GroupTreeView->setDragDropMode(QAbstractItemView::DragDrop);
  GroupTreeView->setDefaultDropAction(Qt::MoveAction);
  // The viewport receives the tree's mouse and drop events. The filter sees them first, which lets
  // eventFilter replace the tree's own handling.
  GroupTreeView->viewport()->installEventFilter(this);
  treeSide->addWidget(GroupTreeView, 1);
  CountLabel = new QLabel(groupsPage);
  treeSide->addWidget(CountLabel);
  body->addLayout(treeSide, 3);
  auto* moves = new QVBoxLayout();
  moves->addStretch();
  MoveLeftBtn = button(moves, "MoveLeftBtn", QString::fromUtf8("\u25c0"));
  MoveRightBtn = button(moves, "MoveRightBtn", QString::fromUtf8("\u25b6"));
  moves->addStretch();
  body->addLayout(moves);
  auto* listSide = new QVBoxLayout();
  listSide->addWidget(new QLabel("Ungrouped Taxa", groupsPage));
  TaxaList = new QListWidget(groupsPage);
  TaxaList->setObjectName("TaxaList");
  TaxaList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TaxaList->setDragEnabled(true);
  listSide->addWidget(TaxaList, 1);
  body->addLayout(listSide, 2);
  groupsLayout->addLayout(body, 1);
  auto* source = new QHBoxLayout();
  source->addWidget(new QLabel("Groups", groupsPage));
  GroupTagSourceComboBox = new QComboBox(groupsPage);
  GroupTagSourceComboBox->setObjectName("GroupTagSourceComboBox");
  // Button1Click passes the index of the chosen entry to SetGroupsFromAttribute, so the order of
  // these entries carries meaning.
  GroupTagSourceComboBox->addItems({"Groups", "Species", "Populations", "Continent", "Country", "City",
                                    "Year", "Month", "Day", "Time", "None"});
  source->addWidget(GroupTagSourceComboBox);
  SaveGroupDefsBtn = button(source, "SaveGroupDefsBtn", "Apply");
  source->addStretch();
  groupsLayout->addLayout(source);
  // Page 0, with the outgroup page added later as page 1; SetOutgroupMode and ClearOutgroupMode
  // switch by these numbers.
  Pages->addWidget(groupsPage);

  // Outgroup page.
  auto* outPage = new QWidget(Pages);
  auto* outLayout = new QHBoxLayout(outPage);
  auto* inSide = new QVBoxLayout();
  inSide->addWidget(new QLabel("Taxa in Outgroup", outPage));
  TaxaInOutgroupLb = new QListWidget(outPage);
  TaxaInOutgroupLb->setObjectName("TaxaInOutgroupLb");
  TaxaInOutgroupLb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  inSide->addWidget(TaxaInOutgroupLb);
  outLayout->addLayout(inSide);
  auto* outMoves = new QVBoxLayout();
  outMoves->addStretch();
  AddTaxaToOutgroupBtn = button(outMoves, "AddTaxaToOutgroupBtn", QString::fromUtf8("\u25c0"));
  RemoveTaxaFromOutgroupBtn = button(outMoves, "RemoveTaxaFromOutgroupBtn", QString::fromUtf8("\u25b6"));
  outMoves->addStretch();
  outLayout->addLayout(outMoves);
  auto* availSide = new QVBoxLayout();
  availSide->addWidget(new QLabel("Ungrouped Taxa", outPage));
  AvailableOutgroupTaxaLb = new QListWidget(outPage);
  AvailableOutgroupTaxaLb->setObjectName("AvailableOutgroupTaxaLb");
  AvailableOutgroupTaxaLb->setSelectionMode(QAbstractItemView::ExtendedSelection);
  availSide->addWidget(AvailableOutgroupTaxaLb);
  outLayout->addLayout(availSide);
  Pages->addWidget(outPage);

  auto* bar = new QHBoxLayout();
  bar->addStretch();
  auto* help = button(bar, "HelpBtn", "&Help");
  SaveBtn = button(bar, "SaveBtn", "&Save");
  bar->addStretch();
  main->addLayout(bar);
  StatusBar = new QStatusBar(this);
  main->addWidget(StatusBar);

  connect(AddGroupBtn, &QPushButton::clicked, this, [this] { AddGroupActionExecute(); });
  connect(DeleteGroupBtn, &QPushButton::clicked, this, [this] { DeleteGroupActionExecute(); });
  connect(UngroupBtn, &QPushButton::clicked, this, [this] { UngroupActionExecute(); });
  connect(ImportGroupsBtn, &QPushButton::clicked, this, [this] { ImportGroupsActionExecute(); });
  connect(ExportGroupsBtn, &QPushButton::clicked, this, [this] { ExportGroupsActionExecute(); });
  connect(MoveLeftBtn, &QPushButton::clicked, this, [this] { MoveLeftActionExecute(); });
  connect(MoveRightBtn, &QPushButton::clicked, this, [this] { MoveRightActionExecute(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { CloseFormActionExecute(); });
  connect(SaveGroupDefsBtn, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(help, &QPushButton::clicked, this, [] { ShowHelpPage(HelpTopicForContext(kHelpContext)); });
  connect(AddTaxaToOutgroupBtn, &QPushButton::clicked, this, [this] { AddTaxaToOutgroupBtnClick(); });
  connect(RemoveTaxaFromOutgroupBtn, &QPushButton::clicked, this,
          [this] { RemoveTaxaFromOutgroupBtnClick(); });
  connect(AvailableOutgroupTaxaLb, &QListWidget::itemDoubleClicked, this,
          [this] { AddTaxaToOutgroupBtnClick(); });
  connect(TaxaInOutgroupLb, &QListWidget::itemDoubleClicked, this,
          [this] { RemoveTaxaFromOutgroupBtnClick(); });
  // Connected after the entries were added, because adding the first one already changes the
  // current index and would count as a change by the user.
  connect(GroupTagSourceComboBox, &QComboBox::currentIndexChanged, this,
          [this] { GroupSourceChanged = true; });
  connect(GroupTreeView, &QTreeWidget::currentItemChanged, this, [this] { ShowChildCount(); });
  // Fires for any data change of an item, its state and icon included, so the code's own edits are
  // held back by FUpdating and the rest goes to NodeEdited.
  connect(GroupTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
    if (!FUpdating) NodeEdited(node);
  });
  auto action = [this](const char* name, const QKeySequence& key, std::function<void()> run) {
    auto* a = new QAction(name, this);
    a->setObjectName(name);
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(a);
  };
  action("AddGroupAction", QKeySequence("Ctrl+N"), [this] { AddGroupActionExecute(); });
  action("DeleteGroupAction", QKeySequence(Qt::Key_Delete), [this] { DeleteGroupActionExecute(); });
  action("UngroupAction", QKeySequence("Shift+Del"), [this] { UngroupActionExecute(); });
  action("ImportGroupsAction", QKeySequence("Ctrl+O"), [this] { ImportGroupsActionExecute(); });
  action("ExportGroupsAction", QKeySequence("Ctrl+Alt+S"), [this] { ExportGroupsActionExecute(); });
  action("MoveLeftAction", QKeySequence("Ctrl+Left"), [this] { MoveLeftActionExecute(); });
  action("MoveRightAction", QKeySequence("Ctrl+Right"), [this] { MoveRightActionExecute(); });
  action("EditNameAction", QKeySequence("Ctrl+E"), [this] { EditNameActionExecute(); });
  action("HelpAction", QKeySequence(Qt::Key_F1), [] { ShowHelpPage(HelpTopicForContext(kHelpContext)); });

  FRoot = new QTreeWidgetItem(GroupTreeView, QStringList("All"));
  // Neither editable nor draggable, so the root can't be renamed or moved.
  FRoot->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
  SetState(FRoot, tnsNoneUsed);
  resize(760, 540);
}

TTaxaGpsDlg::~TTaxaGpsDlg() = default;

TAllOtuInfo* TTaxaGpsDlg::Taxa() const {
  // Asked anew on each call, so a dialog made without taxa follows whatever data are current.
  return FTaxa ? FTaxa : CurrentAllOtuInfo();
}

TOtuInfo* TTaxaGpsDlg::TaxonOf(const QTreeWidgetItem* node) {
  // An item without this role yields 0 and so a null pointer, which is how group nodes and the
  // root are told apart from taxa.
  return node ? reinterpret_cast<TOtuInfo*>(node->data(0, kTaxonRole).value<quintptr>()) : nullptr;
}

int TTaxaGpsDlg::StateOf(const QTreeWidgetItem* node) {
  return node->data(0, kStateRole).toInt();
}

bool TTaxaGpsDlg::IsOutgroupNode(const QTreeWidgetItem* node) const {
  // Goes by the shown text, ignoring case, so renaming a group can make it the outgroup or end
  // that.
  return IsGroupNode(node) && node != FRoot && SameText(node->text(0).toStdString(), "outgroup");
}

void TTaxaGpsDlg::SetState(QTreeWidgetItem* node, int state) {
  // Restored rather than cleared, since SetState also runs inside longer updates that must stay
  // silent until they end.
  const bool was = FUpdating;
  FUpdating = true;
  node->setData(0, kStateRole, state);
  node->setIcon(0, StateIcon(state));
  FUpdating = was;
}

void TTaxaGpsDlg::MarkChanged() {
  if (TAllOtuInfo* taxa = Taxa()) taxa->IsDirty = true;
}

// Works out a group's state from its direct children, whose states must be up to date first. One
// used and one unused child give partly used, and so does any partly used child; no children give
// unused.
int TTaxaGpsDlg::ComputedGroupState(const QTreeWidgetItem* group) const {
  bool ticked = false, unticked = false, partial = false;
  for (int i = 0; i < group->childCount(); ++i) {
    const int s = StateOf(group->child(i));
    if (Partial(s))
      partial = true;
    else if (Ticked(s))
      ticked = true;
    else
      unticked = true;
  }
  int state = tnsNoneUsed;
  if (partial || (ticked && unticked))
    state = tnsSomeUsed;
  else if (ticked)
    state = tnsAllUsed;
  // The outgroup states must stand in the same order as the plain group states, so that adding the
  // first of them turns one into the other.
  return IsOutgroupNode(group) ? state + tnsOutgroupAllUsed : state;
}

void TTaxaGpsDlg::UpdateParentState(QTreeWidgetItem* node) {
  // Climbs from the parent to the root. Each level reads the one below, so the node's own state
  // must be set before the call.
  for (QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
    SetState(p, ComputedGroupState(p));
}

// Pushes a group's used or unused mark down to its taxa and, when called on the root, through the
// groups below it. A partly used group has no single mark to hand down and leaves its children
// alone.
void TTaxaGpsDlg::PropagateStateToChildren(QTreeWidgetItem* group) {
  const int s = StateOf(group);
  if (Partial(s) || group->childCount() == 0) return;
  const bool on = Ticked(s);
  for (int i = 0; i < group->childCount(); ++i) {
    QTreeWidgetItem* child = group->child(i);
    if (TOtuInfo* taxon = TaxonOf(child)) {
      taxon->IsUsed = on;
      SetState(child, on ? tnsTaxonUsed : tnsTaxonUnused);
    } else {
      const int base = on ? tnsAllUsed : tnsNoneUsed;
      SetState(child, IsOutgroupNode(child) ? base + tnsOutgroupAllUsed : base);
      PropagateStateToChildren(child);
    }
  }
}

void TTaxaGpsDlg::ToggleNode(QTreeWidgetItem* node) {
  // Indexed by the present state, the entry being the state after a click. 3 and 4 swap, 0 and 2
  // swap with 1 going to 0, and 5 and 7 swap with 6 going to 5, so a click leads to neither 1 nor
  // 6.
  static const int next[8] = {2, 0, 0, 4, 3, 7, 5, 5};
  SetState(node, next[StateOf(node)]);
  MarkChanged();
  if (TOtuInfo* taxon = TaxonOf(node)) taxon->IsUsed = StateOf(node) == tnsTaxonUsed;
  UpdateParentState(node);
  if (IsGroupNode(node)) PropagateStateToChildren(node);
  // Both outgroup lists leave out unused taxa, so a changed mark can add or remove entries.
  RefillOutgroupLists();
}

// Adds an empty group under the root at the index, or last when it is negative. The root's state
// is left to the caller.
QTreeWidgetItem* TTaxaGpsDlg::NewGroupNode(const std::string& name, int index) {
  auto* node = new QTreeWidgetItem(QStringList(Q(name)));
  node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                 Qt::ItemIsDropEnabled);
  node->setData(0, kNameRole, Q(name));
  const bool outgroup = SameText(name, "outgroup");
  if (outgroup) FOutgroupNodeExists = true;
  FUpdating = true;
  FRoot->insertChild(index < 0 ? FRoot->childCount() : index, node);
  FUpdating = false;
  SetState(node, outgroup ? tnsOutgroupNoneUsed : tnsNoneUsed);
  return node;
}

QTreeWidgetItem* TTaxaGpsDlg::CreateOutgroupNode() {
  QTreeWidgetItem* node = NewGroupNode("outgroup", 0);
  // Overrides the unused state an empty group starts with. Once taxa move in, the state is
  // computed from them.
  SetState(node, tnsOutgroupAllUsed);
  GroupTreeView->setCurrentItem(node);
  return node;
}

QTreeWidgetItem* TTaxaGpsDlg::NewTaxonNode(TOtuInfo* taxon) {
  auto* node = new QTreeWidgetItem(QStringList(Q(taxon->Name)));
  node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
  node->setData(0, kTaxonRole, QVariant::fromValue(reinterpret_cast<quintptr>(taxon)));
  node->setData(0, kNameRole, Q(taxon->Name));
  // Written directly rather than through SetState: the item belongs to no tree yet, so no change
  // signal can arise.
  node->setData(0, kStateRole, taxon->IsUsed ? tnsTaxonUsed : tnsTaxonUnused);
  node->setIcon(0, StateIcon(taxon->IsUsed ? tnsTaxonUsed : tnsTaxonUnused));
  return node;
}

void TTaxaGpsDlg::InitializeTree() {
  // Built once per dialog. Later showings go through SyncTreeWithTaxa, which keeps empty groups
  // and the order the user made.
  if (FTreeBuilt) return;
  TAllOtuInfo* taxa = Taxa();
  const bool wait = taxa && taxa->Count() > 1000;
  if (wait) UI().PleaseWaitBegin("Organizing taxa groups");
  try {
    FillGroupsTree(false);
  } catch (...) {
    // The wait notice must be taken down on failure too. FTreeBuilt stays false then, so the next
    // call tries again.
    if (wait) UI().PleaseWaitEnd();
    throw;
  }
  if (wait) UI().PleaseWaitEnd();
  FTreeBuilt = true;
}

// Rebuilds the tree from the taxa, dropping groups without members. With onlyUsed set, unused taxa
// get no node. The nodes are put together outside the tree and added in one go, which spares the
// view an update per taxon.
void TTaxaGpsDlg::FillGroupsTree(bool onlyUsed) {
  FUpdating = true;
  GroupTreeView->setUpdatesEnabled(false);
  FOutgroupNodeExists = false;
  // Frees the old nodes. TaxaList items point at them, so that list is emptied in the same step.
  qDeleteAll(FRoot->takeChildren());
  TaxaList->clear();
  TAllOtuInfo* taxa = Taxa();
  // Groups by their name ignoring case, in order of first appearance, before the ungrouped taxa.
  std::unordered_map<std::string, std::vector<QTreeWidgetItem*>> members;
  std::vector<std::pair<std::string, std::string>> order;  // key, shown name
  std::vector<QTreeWidgetItem*> ungrouped;
  for (int32_t i = 0; taxa && i < taxa->Count(); ++i) {
    TOtuInfo* taxon = taxa->GetInfo(i);
    if (!taxon || (onlyUsed && !taxon->IsUsed)) continue;
    QTreeWidgetItem* node = NewTaxonNode(taxon);
    if (taxon->GetGpName().empty()) {
      ungrouped.push_back(node);
      continue;
    }
    const std::string key = LowerCase(taxon->GetGpName());
    // Taxa in "Mammals" and "mammals" share the key "mammals" and land in one node, titled with
    // the spelling met first.
    auto [it, added] = members.try_emplace(key);
    if (added) order.emplace_back(key, taxon->GetGpName());
    it->second.push_back(node);
  }
  QList<QTreeWidgetItem*> top;
  for (const auto& [key, name] : order) {
    auto* group = new QTreeWidgetItem(QStringList(Q(name)));
    group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                    Qt::ItemIsDropEnabled);
    group->setData(0, kNameRole, Q(name));
    QList<QTreeWidgetItem*> kids(members[key].begin(), members[key].end());
    group->addChildren(kids);
    top.push_back(group);
  }
  for (QTreeWidgetItem* node : ungrouped) top.push_back(node);
  FRoot->addChildren(top);
  // Group states come after the children are attached, and the root's after the groups', because
  // each is computed from the level below.
  for (int i = 0; i < FRoot->childCount(); ++i) {
    QTreeWidgetItem* node = FRoot->child(i);
    if (IsGroupNode(node)) {
      if (IsOutgroupNode(node)) FOutgroupNodeExists = true;
      SetState(node, ComputedGroupState(node));
    }
  }
  SetState(FRoot, ComputedGroupState(FRoot));
  FUpdating = false;
  RefillUngrouped();
  GroupTreeView->setCurrentItem(FRoot);
  FRoot->setExpanded(true);
  GroupTreeView->setUpdatesEnabled(true);
  RefillOutgroupLists();
}

// Rebuilds the list from the taxa directly under the root. Its items are replaced, so the list's
// selection is lost and item pointers kept from before are invalid.
void TTaxaGpsDlg::RefillUngrouped() {
  TaxaList->setUpdatesEnabled(false);
  TaxaList->clear();
  for (int i = 0; i < FRoot->childCount(); ++i) {
    QTreeWidgetItem* node = FRoot->child(i);
    if (!IsTaxonNode(node)) continue;
    auto* item = new QListWidgetItem(node->text(0), TaxaList);
    item->setData(kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
  }
  TaxaList->setUpdatesEnabled(true);
  // Every move ends here, and a move leaves the selection where it was: the count must follow it.
  ShowChildCount();
}

// Splits the used taxa by flag and group: flagged ones go to the outgroup list, those with a blank
// group name to the available list. A taxon in another group without the flag appears in neither.
void TTaxaGpsDlg::RefillOutgroupLists() {
  TaxaInOutgroupLb->clear();
  AvailableOutgroupTaxaLb->clear();
  TAllOtuInfo* taxa = Taxa();
  for (int32_t i = 0; taxa && i < taxa->Count(); ++i) {
    TOtuInfo* taxon = taxa->GetInfo(i);
    if (!taxon || !taxon->IsUsed) continue;
    QListWidget* list = nullptr;
    if (taxon->IsOutgroup)
      list = TaxaInOutgroupLb;
    else if (Trim(taxon->GetGpName()).empty())
      list = AvailableOutgroupTaxaLb;
    if (!list) continue;
    auto* item = new QListWidgetItem(Q(taxon->Name), list);
    item->setData(kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(taxon)));
  }
}

QTreeWidgetItem* TTaxaGpsDlg::FindGroupNode(const std::string& name) const {
  for (int i = 0; i < FRoot->childCount(); ++i) {
    QTreeWidgetItem* node = FRoot->child(i);
    if (IsGroupNode(node) && SameText(node->text(0).toStdString(), name)) return node;
  }
  return nullptr;
}

// Searches the whole tree. The taxon must not be null, since the root and group nodes carry a null
// taxon and the first of them would match.
QTreeWidgetItem* TTaxaGpsDlg::NodeOfTaxon(const TOtuInfo* taxon) const {
  QTreeWidgetItemIterator it(GroupTreeView);
  for (; *it; ++it)
    if (TaxonOf(*it) == taxon) return *it;
  return nullptr;
}

QTreeWidgetItem* TTaxaGpsDlg::SelectedNode() const {
  return GroupTreeView->currentItem();
}

// Climbs to the ancestor directly under the root: a taxon in a group gives its group, an ungrouped
// taxon or a group gives itself, and the root gives null.
QTreeWidgetItem* TTaxaGpsDlg::TopLevelOf(QTreeWidgetItem* node) const {
  while (node && node->parent() && node->parent() != FRoot) node = node->parent();
  return node == FRoot ? nullptr : node;
}

// Compares exactly, case included, against taxa and groups alike. The accepted name is used rather
// than the text; the root has none stored, so its text "All" counts as taken.
bool TTaxaGpsDlg::IsNameFree(const std::string& name, const QTreeWidgetItem* except) const {
  QTreeWidgetItemIterator it(GroupTreeView);
  for (; *it; ++it)
    if (*it != except &&
        ((*it)->data(0, kNameRole).toString().isNull() ? (*it)->text(0)
                                                       : (*it)->data(0, kNameRole).toString())
                .toStdString() == name)
      return false;
  return true;
}

// Moves the node and updates the taxon's group name and the states on both sides. A negative index
// appends. The lists are not refilled here, so that a caller moving many taxa does it once at the
// end.
void TTaxaGpsDlg::MoveTaxonToGroup(QTreeWidgetItem* taxonNode, QTreeWidgetItem* group, int index) {
  TOtuInfo* taxon = TaxonOf(taxonNode);
  QTreeWidgetItem* old = taxonNode->parent();
  FUpdating = true;
  old->removeChild(taxonNode);
  group->insertChild(index < 0 ? group->childCount() : index, taxonNode);
  FUpdating = false;
  taxon->SetGpName(group->text(0).toStdString());
  // Normally the flag follows the group. During an outgroup operation the caller sets the flag
  // itself, and the move must not overwrite it.
  if (IsOutgroupNode(group) && !FOutgroupOperation) taxon->IsOutgroup = true;
  if (IsOutgroupNode(old) && !IsOutgroupNode(group) && !FOutgroupOperation) taxon->IsOutgroup = false;
  UpdateParentState(taxonNode);
  if (old != FRoot) SetState(old, ComputedGroupState(old));
  UpdateParentState(old);
  MarkChanged();
}

void TTaxaGpsDlg::MoveTaxonToRoot(QTreeWidgetItem* taxonNode) {
  TOtuInfo* taxon = TaxonOf(taxonNode);
  QTreeWidgetItem* old = taxonNode->parent();
  // Already ungrouped, so there is nothing to do; this lets callers use the method without
  // checking the parent first.
  if (old == FRoot) return;
  if (IsOutgroupNode(old) && !FOutgroupOperation) taxon->IsOutgroup = false;
  FUpdating = true;
  old->removeChild(taxonNode);
  FRoot->addChild(taxonNode);
  FUpdating = false;
  taxon->SetGpName("");
  SetState(old, ComputedGroupState(old));
  UpdateParentState(old);
  UpdateParentState(taxonNode);
  MarkChanged();
}

void TTaxaGpsDlg::AddGroupActionExecute() {
  if (!SelectedNode()) GroupTreeView->setCurrentItem(FRoot);
  QTreeWidgetItem* selected = SelectedNode();
  // The callback answers whether a name is taken, so the new name clashes with no group or taxon
  // in the tree.
  const std::string name = NextNewGroupName([this](const std::string& n) { return !IsNameFree(n, nullptr); });
  QTreeWidgetItem* level1 = TopLevelOf(selected);
  // The new group goes in just before the selected top-level item or the group around the selected
  // taxon, and first when the root is selected.
  const int index = level1 ? FRoot->indexOfChild(level1) : 0;
  QTreeWidgetItem* node = NewGroupNode(name, index);
  SetState(node, tnsAllUsed);
  SetState(FRoot, ComputedGroupState(FRoot));
  FRoot->setExpanded(true);
  GroupTreeView->setCurrentItem(node);
  MarkChanged();
  // The name editor opens for a user at the screen; a dialog that is not shown keeps the generated
  // name.
  if (isVisible()) GroupTreeView->editItem(node, 0);
}

void TTaxaGpsDlg::EditNameActionExecute() {
  QTreeWidgetItem* node = SelectedNode();
  if (node && node != FRoot) GroupTreeView->editItem(node, 0);
}

// Checks a typed name and passes it on to the data. A taxon takes it as its name, and a group
// hands it to the taxa directly below as their group name.
void TTaxaGpsDlg::NodeEdited(QTreeWidgetItem* node) {
  if (node == FRoot) return;
  const QString before = node->data(0, kNameRole).toString();
  std::string name = node->text(0).toStdString();
  // State and icon changes arrive here as well and leave the name as it was.
  if (name == before.toStdString()) return;
  // The name as typed, an apostrophe or an underscore included: every writer quotes what it must.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  name = Trim(name);
  auto revert = [&] {
    FUpdating = true;
    node->setText(0, before);
    FUpdating = false;
  };
  if (name.empty()) {
    // The old text returns before the message opens, so the tree does not show a refused name
    // meanwhile.
    revert();
    UI().ShowMessage("No name specified. Please give a unique name.");
    return;
  }
  if (!IsNameFree(name, node)) {
    revert();
    UI().ShowMessage("Name : " + name + " is not unique. Please give a unique name.");
    return;
  }
  FUpdating = true;
  node->setText(0, Q(name));
  node->setData(0, kNameRole, Q(name));
  FUpdating = false;
  if (TOtuInfo* taxon = TaxonOf(node)) {
    taxon->Name = name;
  } else {
    for (int i = 0; i < node->childCount(); ++i)
      if (TOtuInfo* t = TaxonOf(node->child(i))) t->SetGpName(name);
    if (SameText(name, "outgroup")) FOutgroupNodeExists = true;
    // The new name may have turned the group into the outgroup or back, which uses a different set
    // of states and icons.
    SetState(node, ComputedGroupState(node));
  }
  MarkChanged();
  RefillUngrouped();
}

void TTaxaGpsDlg::DeleteGroupActionExecute() {
  QTreeWidgetItem* node = SelectedNode();
  if (!node || node == FRoot || !IsGroupNode(node)) return;
  if (node->childCount() > 0 &&
      UI().MessageDlg("Confirm", "Group contains taxa, OK to Ungroup and then Delete group?", mtConfirmation,
                      {mbYes, mbNo}, mbNo) != mrYes)
    return;
  // Works on the selected node, which is still this one. It moves the children to the root first,
  // because deleting a node deletes its children too.
  UngroupActionExecute();
  if (IsOutgroupNode(node)) FOutgroupNodeExists = false;
  // Moves the selection off the node before it is destroyed.
  GroupTreeView->setCurrentItem(FRoot);
  FUpdating = true;
  delete node;
  FUpdating = false;
  SetState(FRoot, ComputedGroupState(FRoot));
  RefillUngrouped();
}

void TTaxaGpsDlg::UngroupActionExecute() {
  QTreeWidgetItem* node = SelectedNode();
  if (node == FRoot) return;
  if (!node || !IsGroupNode(node)) {
    UI().ShowMessage("A group must be selected before performing this action");
    return;
  }
  while (node->childCount() > 0) {
    // Takes the first child each time, since the rest move up as it leaves. The outgroup flag is
    // cleared whichever group it was.
    QTreeWidgetItem* child = node->child(0);
    FUpdating = true;
    node->removeChild(child);
    FRoot->addChild(child);
    FUpdating = false;
    if (TOtuInfo* t = TaxonOf(child)) {
      t->IsOutgroup = false;
      t->SetGpName("");
    }
  }
  SetState(node, ComputedGroupState(node));
  SetState(FRoot, ComputedGroupState(FRoot));
  MarkChanged();
  RefillUngrouped();
  RefillOutgroupLists();
}

void TTaxaGpsDlg::MoveLeftActionExecute() {
  QTreeWidgetItem* selected = SelectedNode();
  if (!selected || selected == FRoot) return;
  // The selection in the tree names the destination: a group itself, or the group around a
  // selected taxon. An ungrouped taxon has the root as its parent and gives none.
  QTreeWidgetItem* group = IsGroupNode(selected) ? selected : selected->parent();
  if (!group || group == FRoot) return;
  // With a selected taxon at index 2, two picked taxa land at 2 and 3 and push it to 4, keeping
  // their list order. With a selected group they are appended.
  int insertAt = IsGroupNode(selected) ? -1 : group->indexOfChild(selected);
  int firstRow = -1;
  for (int row = 0; row < TaxaList->count(); ++row) {
    QListWidgetItem* item = TaxaList->item(row);
    if (!item->isSelected()) continue;
    if (firstRow < 0) firstRow = row;
    auto* node = reinterpret_cast<QTreeWidgetItem*>(item->data(kNodeRole).value<quintptr>());
    // TaxaList is not rebuilt inside the loop, so its rows and selection stay valid until
    // RefillUngrouped below.
    MoveTaxonToGroup(node, group, insertAt);
    if (insertAt >= 0) ++insertAt;
  }
  RefillUngrouped();
  RefillOutgroupLists();
  // Selects the row that moved up into the gap. After taking rows 3 and 4 of five, three are left
  // and row 2 is selected.
  if (TaxaList->count() > 0) TaxaList->setCurrentRow(std::min(std::max(firstRow, 0), TaxaList->count() - 1));
}

void TTaxaGpsDlg::MoveRightActionExecute() {
  QTreeWidgetItem* node = SelectedNode();
  if (!node || !IsTaxonNode(node) || node->parent() == FRoot) return;
  QTreeWidgetItem* old = node->parent();
  const int index = old->indexOfChild(node);
  // Chosen before the move, while the siblings are still in place: the next one, else the previous
  // one, else the emptied group. Repeated presses thus work through a group.
  QTreeWidgetItem* next = index + 1 < old->childCount() ? old->child(index + 1)
                          : index > 0                   ? old->child(index - 1)
                                                        : old;
  MoveTaxonToRoot(node);
  RefillUngrouped();
  GroupTreeView->setCurrentItem(next);
  RefillOutgroupLists();
}

// Moves a tree node by drag and drop. A taxon dropped on a group's label joins that group; other
// drops make the node a sibling of the target, or a child when the target is the root.
void TTaxaGpsDlg::DropTreeNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target, bool onLabel) {
  if (!dragged || !target || dragged == FRoot || dragged == target || dragged->parent() == target) return;
  // A group dropped on a taxon inside another group would end up nested, and groups stay one level
  // deep.
  if (IsGroupNode(dragged) && target->parent() && target->parent() != FRoot) return;
  QTreeWidgetItem* oldParent = dragged->parent();
  QTreeWidgetItem* newParent = nullptr;
  int index = 0;
  if (target == FRoot) {
    newParent = FRoot;
  } else if (IsGroupNode(target) && IsTaxonNode(dragged) && onLabel) {
    newParent = target;
  } else {
    newParent = target->parent();
    index = newParent->indexOfChild(target) + 1;
  }
  if (IsGroupNode(dragged) && newParent != FRoot) return;
  // Taking a node out of the tree loses its expanded state, so it is put back after the insertion.
  const bool expanded = dragged->isExpanded();
  FUpdating = true;
  oldParent->removeChild(dragged);
  if (newParent == oldParent && index > newParent->childCount()) index = newParent->childCount();
  newParent->insertChild(std::min(index, newParent->childCount()), dragged);
  dragged->setExpanded(expanded);
  FUpdating = false;
  // Reordering within one parent leaves the taxon's group name and flag untouched.
  if (TOtuInfo* taxon = TaxonOf(dragged); taxon && newParent != oldParent) {
    if (newParent == FRoot) {
      if (IsOutgroupNode(oldParent)) taxon->IsOutgroup = false;
      taxon->SetGpName("");
    } else {
      taxon->SetGpName(newParent->text(0).toStdString());
      taxon->IsOutgroup = IsOutgroupNode(newParent);
    }
  }
  if (oldParent != FRoot) SetState(oldParent, ComputedGroupState(oldParent));
  UpdateParentState(oldParent);
  UpdateParentState(dragged);
  MarkChanged();
  RefillUngrouped();
  RefillOutgroupLists();
}

void TTaxaGpsDlg::ImportGroupsActionExecute() {
  const QString file =
      QFileDialog::getOpenFileName(this, "Import Groups", QString(), "Text File & Group File(*.txt *.grp)");
  if (file.isEmpty()) return;
  TStringList lines;
  lines.LoadFromFile(file.toStdString());
  ImportGroupLines(std::vector<std::string>(lines.begin(), lines.end()));
}

// Applies parsed assignments to the tree and the taxa. Names the data don't hold are passed over,
// and taxa not mentioned keep their groups.
void TTaxaGpsDlg::ImportGroupLines(const std::vector<std::string>& lines) {
  const std::vector<TGroupAssignment> assignments = ParseGroupFileLines(lines);
  TAllOtuInfo* taxa = Taxa();
  if (assignments.empty() || !taxa) return;
  // Group nodes by lower-case name, so that an assignment finds its group without a walk through
  // the tree.
  std::unordered_map<std::string, QTreeWidgetItem*> groups;
  for (int i = 0; i < FRoot->childCount(); ++i) {
    StatusBar->showMessage(Q("Scanning " + std::to_string(i + 1)));
    QTreeWidgetItem* node = FRoot->child(i);
    if (IsGroupNode(node)) groups.emplace(LowerCase(node->text(0).toStdString()), node);
  }
  GroupTreeView->setUpdatesEnabled(false);
  for (const TGroupAssignment& a : assignments) {
    StatusBar->showMessage(Q("Importing " + a.Name + "=" + a.Group));
    // Entered in the map too, so that later assignments to this group find the same node instead
    // of making a second one.
    if (a.Outgroup && !FOutgroupNodeExists) groups[LowerCase("outgroup")] = CreateOutgroupNode();
    TOtuInfo* taxon = taxa->FindByName(a.Name);
    if (!taxon) continue;
    if (a.Outgroup) taxon->IsOutgroup = true;
    if (taxon->GetGpName() == a.Group) continue;
    QTreeWidgetItem* node = NodeOfTaxon(taxon);
    if (!node) continue;
    if (a.Group.empty()) {
      MoveTaxonToRoot(node);
      continue;
    }
    // A name not seen before inserts a null entry, and since this is a reference, the new node is
    // stored in the map for the assignments that follow.
    QTreeWidgetItem*& group = groups[LowerCase(a.Group)];
    if (!group) group = NewGroupNode(a.Group, 0);
    const bool was = FOutgroupOperation;
    // The outgroup flag comes from the file and can go with a group of another name, so the move
    // must not derive it from the group.
    FOutgroupOperation = true;
    MoveTaxonToGroup(node, group, -1);
    FOutgroupOperation = was;
  }
  MarkChanged();
  StatusBar->showMessage("Updating");
  RefillUngrouped();
  RefillOutgroupLists();
  GroupTreeView->setUpdatesEnabled(true);
  StatusBar->clearMessage();
}

void TTaxaGpsDlg::ExportGroupsActionExecute() {
  TAllOtuInfo* taxa = Taxa();
  // No data and no grouped taxa both give an empty list and share the message below.
  const std::vector<std::string> lines = taxa ? GroupExportLines(*taxa) : std::vector<std::string>();
  if (lines.empty()) {
    UI().ShowMessage("There are no groups containing least one taxa to export");
    return;
  }
  TStringList list;
  list.AddStrings(lines);
  OpenStringListInEditor(&list, "group names.grp");
}

void TTaxaGpsDlg::AddTaxaToOutgroupBtnClick() {
  // Taxa are gathered up front, from the last row to the first, because refilling the lists
  // destroys the items that lead to them.
  std::vector<TOtuInfo*> chosen;
  for (int row = AvailableOutgroupTaxaLb->count() - 1; row >= 0; --row)
    if (AvailableOutgroupTaxaLb->item(row)->isSelected())
      chosen.push_back(
          reinterpret_cast<TOtuInfo*>(AvailableOutgroupTaxaLb->item(row)->data(kNodeRole).value<quintptr>()));
  if (chosen.empty() || FNestedCall) return;
  FNestedCall = true;
  // The flags are set in the loop, so both moves below are told to leave them alone.
  FOutgroupOperation = true;
  QTreeWidgetItem* group = FindGroupNode("outgroup");
  if (!group) group = CreateOutgroupNode();
  for (TOtuInfo* taxon : chosen) {
    taxon->IsOutgroup = true;
    if (QTreeWidgetItem* node = NodeOfTaxon(taxon)) {
      MoveTaxonToRoot(node);
      MoveTaxonToGroup(node, group, -1);
    }
  }
  FOutgroupOperation = false;
  FNestedCall = false;
  GroupTreeView->setCurrentItem(group);
  RefillUngrouped();
  RefillOutgroupLists();
  // A lone entry is selected, so the opposite button can act on it straight away.
  if (TaxaInOutgroupLb->count() == 1) TaxaInOutgroupLb->setCurrentRow(0);
  MarkChanged();
}

void TTaxaGpsDlg::RemoveTaxaFromOutgroupBtnClick() {
  std::vector<TOtuInfo*> chosen;
  for (int row = TaxaInOutgroupLb->count() - 1; row >= 0; --row)
    if (TaxaInOutgroupLb->item(row)->isSelected())
      chosen.push_back(
          reinterpret_cast<TOtuInfo*>(TaxaInOutgroupLb->item(row)->data(kNodeRole).value<quintptr>()));
  if (chosen.empty() || FNestedCall) return;
  FNestedCall = true;
  FOutgroupOperation = true;
  for (TOtuInfo* taxon : chosen) {
    taxon->IsOutgroup = false;
    // A flagged taxon may sit in a group of another name. It loses the flag but keeps its place
    // there.
    if (QTreeWidgetItem* node = NodeOfTaxon(taxon); node && IsOutgroupNode(node->parent()))
      MoveTaxonToRoot(node);
  }
  FOutgroupOperation = false;
  FNestedCall = false;
  RefillUngrouped();
  RefillOutgroupLists();
  if (AvailableOutgroupTaxaLb->count() == 1) AvailableOutgroupTaxaLb->setCurrentRow(0);
  MarkChanged();
}

void TTaxaGpsDlg::Button1Click() {
  if (TAllOtuInfo* taxa = Taxa()) {
    taxa->SetGroupsFromAttribute(GroupTagSourceComboBox->currentIndex());
    MarkChanged();
    // Nodes built from the old groups no longer fit. The rebuild must come before closing, which
    // stores the tree's order and may read the outgroup lists.
    FillGroupsTree(false);
  }
  CloseFormActionExecute();
}

void TTaxaGpsDlg::SetOutgroupMode() {
  FOutgroupMode = true;
  Pages->setCurrentIndex(1);
}

void TTaxaGpsDlg::ClearOutgroupMode() {
  FOutgroupMode = false;
  Pages->setCurrentIndex(0);
}

// Brings names and used marks changed elsewhere into the existing nodes.
void TTaxaGpsDlg::SyncTreeWithTaxa() {
  TAllOtuInfo* taxa = Taxa();
  if (!taxa) return;
  std::unordered_map<const TOtuInfo*, bool> present;
  for (int32_t i = 0; i < taxa->Count(); ++i) present[taxa->GetInfo(i)] = true;
  QTreeWidgetItemIterator it(GroupTreeView);
  for (; *it; ++it) {
    TOtuInfo* taxon = TaxonOf(*it);
    // Nodes hold plain pointers. One that is not among the present taxa is only compared and never
    // followed, as its taxon may be gone.
    if (!taxon || !present.count(taxon)) continue;
    const int wanted = taxon->IsUsed ? tnsTaxonUsed : tnsTaxonUnused;
    if ((*it)->text(0).toStdString() != taxon->Name || StateOf(*it) != wanted) {
      FUpdating = true;
      (*it)->setText(0, Q(taxon->Name));
      (*it)->setData(0, kNameRole, Q(taxon->Name));
      FUpdating = false;
      SetState(*it, wanted);
      UpdateParentState(*it);
    }
  }
}

void TTaxaGpsDlg::showEvent(QShowEvent* event) {
  // Does nothing when the tree was built ahead of the first showing.
  InitializeTree();
  SyncTreeWithTaxa();
  if (FOutgroupMode && AvailableOutgroupTaxaLb->count() > 0) {
    AvailableOutgroupTaxaLb->setCurrentRow(0);
    AvailableOutgroupTaxaLb->setFocus();
  }
  QDialog::showEvent(event);
}

void TTaxaGpsDlg::CloseFormActionExecute() {
  // Enter or Escape during a rename is meant for the name editor, so the dialog stays open.
  if (EditorOpenIn(GroupTreeView)) return;
  // Makes the two outgroup lists decide: the left one's taxa get the flag and the group name
  // "outgroup", the right one's lose the flag and that name if they had it.
  if (OutgroupCommit) {
    for (int row = 0; row < TaxaInOutgroupLb->count(); ++row) {
      auto* t = reinterpret_cast<TOtuInfo*>(TaxaInOutgroupLb->item(row)->data(kNodeRole).value<quintptr>());
      t->IsOutgroup = true;
      t->SetGpName("outgroup");
    }
    for (int row = 0; row < AvailableOutgroupTaxaLb->count(); ++row) {
      auto* t =
          reinterpret_cast<TOtuInfo*>(AvailableOutgroupTaxaLb->item(row)->data(kNodeRole).value<quintptr>());
      t->IsOutgroup = false;
      if (t->GetGpName() == "outgroup") t->SetGpName("");
    }
    MarkChanged();
  }
  StoreTaxaOrder();
  accept();
}

void TTaxaGpsDlg::reject() {
  // Edits are already in the taxa, so there is nothing to roll back, and Escape ends the dialog
  // just as Save does.
  CloseFormActionExecute();
}

void TTaxaGpsDlg::closeEvent(QCloseEvent* event) {
  if (EditorOpenIn(GroupTreeView)) {
    event->ignore();
    return;
  }
  StoreTaxaOrder();
  // For a visible dialog the base class calls reject, so the window's close button also passes
  // through CloseFormActionExecute.
  QDialog::closeEvent(event);
}

void TTaxaGpsDlg::StoreTaxaOrder() {
  TVS_SeqDataExplorer* seqView = VS_SeqDataExplorer();
  // The distance viewer is asked for only when there is no sequence viewer.
  TVS_DistDataExplorer* distView = seqView ? nullptr : VS_DistDataExplorer();
  if (!seqView && !distView)
    throw EKestError("Error: Neither the Sequence Viewer nor Distance Input Viewer are allocated");
  TLongintList& order = seqView ? seqView->TaxaGpsDlgOrder : distView->TaxaGpsDlgOrder;
  // Counts every node and not just taxa: with the root at 0 and a group at 1, its two taxa get 2
  // and 3 and the next ungrouped taxon 4. The positions rise in tree order but have gaps.
  int index = 0;
  QTreeWidgetItemIterator it(GroupTreeView);
  for (; *it; ++it, ++index)
    if (const TOtuInfo* taxon = TaxonOf(*it)) SetTaxonPosition(order, taxon->Id, index);
}

void TTaxaGpsDlg::ShowChildCount() {
  QTreeWidgetItem* node = SelectedNode();
  if (!node) return;
  const int n = node->childCount();
  CountLabel->setText(QString::number(n) + (n == 1 ? " taxon in the group" : " taxa in the group"));
}

int TTaxaGpsDlg::IconWidth() const {
  const int w = GroupTreeView->iconSize().width();
  // An icon size that was never set has a width below zero; the style's small icon size then
  // stands in.
  return w > 0 ? w : GroupTreeView->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, GroupTreeView);
}

bool TTaxaGpsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GroupTreeView->viewport() && event->type() == QEvent::MouseButtonPress) {
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (QTreeWidgetItem* node = GroupTreeView->itemAt(pos)) {
      const QRect r = GroupTreeView->visualItemRect(node);
      // With a row starting at 40 and a 16-pixel icon, presses from 40 to 61 toggle the node. The
      // event is consumed, so the press starts no drag.
      if (pos.x() >= r.left() && pos.x() < r.left() + IconWidth() + 6) {
        GroupTreeView->setCurrentItem(node);
        ToggleNode(node);
        return true;
      }
    }
  }
  if (watched == GroupTreeView->viewport() && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint pos = drop->position().toPoint();
    QTreeWidgetItem* target = GroupTreeView->itemAt(pos);
    if (drop->source() == TaxaList && target && IsGroupNode(target)) {
      GroupTreeView->setCurrentItem(target);
      // Takes the taxa selected in the list, which are the ones being dragged, into the group just
      // made current.
      MoveLeftActionExecute();
    } else if (drop->source() == GroupTreeView && target) {
      const QRect r = GroupTreeView->visualItemRect(target);
      // Right of the text no longer counts as the label, so a taxon dropped there lands beside a
      // group and not in it.
      const int textRight =
          r.left() + IconWidth() + 8 + GroupTreeView->fontMetrics().horizontalAdvance(target->text(0));
      DropTreeNode(GroupTreeView->currentItem(), target, pos.x() <= textRight);
    }
    // The nodes have already been moved here. Reporting a move would let the drag source remove
    // the dragged items itself afterwards.
    drop->setDropAction(Qt::IgnoreAction);
    drop->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void RegisterTaxaGpsDlg() {
  RegisterDataWindowFactory(adoTaxaGpsDlg, [] {
    auto dlg = std::make_unique<TTaxaGpsDlg>();
    // Built before the dialog is handed out, so its tree can be worked with before the first
    // showing.
    dlg->InitializeTree();
    return MakeActiveDataObject(std::move(dlg));
  });
}

}  // namespace kest
