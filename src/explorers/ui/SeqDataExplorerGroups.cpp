// The explorer's commands that choose taxa by group, name groups, species and populations, set the group
// tag and order the taxa.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "data/AlleleFreqsThread.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "data/TipDatesFinder.h"
#include "data/ui/SequenceIdentityOptionsDlg.h"
#include "explorers/SeqExplorerGroups.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// Asks until the answer is a whole number of at least 1; false when cancelled.
bool AskCount(const std::string& caption, const std::string& prompt, int32_t& value) {
  // The answer is declared inside the loop, so a rejected entry is not offered again: each new
  // prompt starts empty. The caller's value can be relied on only after a true result.
  for (;;) {
    std::string answer;
    if (!UI().InputQuery(caption, prompt, answer)) return false;
    if (ParseCountAnswer(answer, value)) return true;
  }
}

}  // namespace

// Builds the actions once and hangs them on the two menus, the toolbar and the two popups.
// FToolbar must already exist. The order inside matters: menu positions count on items inserted
// earlier, and the names popup looks up actions that were made above it.
void TV_SeqDataExplorer::BuildGroupMenus(QMenu* display, QMenu* groups) {
  QAction* onlySelected = MakeAction("ActionShowOnlySelected", "&Show Only Selected Sequences", {}, true,
                                     [this] { ActionShowOnlySelectedExecute(); });
  // For an empty menu value(0) is null, and insertAction with a null position appends, so this
  // also works when nothing has been added yet.
  display->insertAction(display->actions().value(0), onlySelected);
  QMenu* sort = new QMenu("S&ort Sequences", display);
  sort->setObjectName("SortSequencesMenu");
  display->insertMenu(display->actions().value(1), sort);
  // The position of a caption in this list is what ActionSortSequencesExecute switches on, through
  // the item's index in FSortItems. Reordering or inserting captions means changing that switch as
  // well.
  for (const char* caption :
       {"By Sequence Names", "By Group Names", "By Group and Sequence Names", "&Restore Input Order"}) {
    auto* item = new QAction(caption, sort);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { ActionSortSequencesExecute(item); });
    sort->addAction(item);
    FSortItems.push_back(item);
  }
  // This sort, like the next three, is not placed on a menu here. The names popup below fetches
  // them by their name strings, so a renamed action must be renamed in that list too.
  MakeAction("ActionSortByNameAsc", "Sequence Name (Asc)", {}, false, [this] {
    D->OtuInfos->SortByNameAsc();
    TaxaOrderChanged();
  });
  MakeAction("ActionSortByNameDesc", "Sequence Name (Desc)", {}, false, [this] {
    D->OtuInfos->SortByNameDesc();
    TaxaOrderChanged();
  });
  MakeAction("ActionSortBySimilarityToFirstSequence", "No. of Differences to First Sequence", {}, false,
             [this] {
               // With fewer than two taxa there is nothing to compare with the first sequence, so
               // the order and the view stay as they are.
               if (D->OtuInfos->Count() < 2) return;
               // The keys have to be filled before the sort that orders by them; sorting first
               // would use whatever keys were left from earlier.
               D->OtuInfos->SetSimilaritySortKeys();
               D->OtuInfos->SortBySortKey();
               TaxaOrderChanged();
             });
  MakeAction("ActionSortByTaxaGpsDlg", "As Per Taxa/Groups Organizer", {}, false, [this] {
    D->OtuInfos->SortByTaxaOrder();
    TaxaOrderChanged();
  });
  QAction* restore = MakeAction("ActionRestoreInputOrder", "&Restore Input Order", {}, false, [this] {
    D->OtuInfos->SortById();
    TaxaOrderChanged();
  });
  // Position 2 falls right behind the two entries inserted above, the show-only-selected item at 0
  // and the sort submenu at 1.
  display->insertAction(display->actions().value(2), restore);

  groups->addAction(
      MakeAction("ActionAddGroup", "Add/Edit Group Name", {}, false, [this] { ActionAddGroupExecute(); }));
  groups->addAction(
      MakeAction("ActionAddSpecies", "Add New Species", {}, false, [this] { ActionAddSpeciesExecute(); }));
  groups->addAction(MakeAction("ActionAddPopulation", "Add New Population", {}, false,
                               [this] { ActionAddPopulationExecute(); }));
  QMenu* tags = groups->addMenu("Set Group Tag");
  tags->setObjectName("SetGroupTagMenu");
  auto* button = new QToolButton(FToolbar);
  button->setObjectName("SetGroupTagButton");
  button->setText("Group Source");
  auto* buttonMenu = new QMenu(button);
  button->setMenu(buttonMenu);
  // InstantPopup opens the menu on a plain click, as the button has no action of its own.
  button->setPopupMode(QToolButton::InstantPopup);
  FToolbar->addWidget(button);
  // The ten tag items are made twice, first for the submenu and then for the toolbar button. Both
  // sets are kept in FGroupTagItems so that CheckGroupTagItem and UpdateGroupTagItems can hold
  // them in step.
  for (int m = 0; m < 2; ++m) {
    QMenu* menu = m == 0 ? tags : buttonMenu;
    for (int32_t i = 0; i < 10; ++i) {
      auto* item = new QAction(OtuGroupAttributeCaptions[i], menu);
      item->setCheckable(true);
      // The first attribute starts ticked in both menus, so GetGroupTagIndex returns 0 until
      // another one is chosen.
      item->setChecked(i == 0);
      // The index is captured by value and serves as the attribute number. It must agree with the
      // order of the captions and of the availability flags in UpdateGroupTagItems.
      connect(item, &QAction::triggered, this, [this, i] { SetGroupItemClick(i); });
      menu->addAction(item);
      FGroupTagItems[static_cast<std::size_t>(m)].push_back(item);
    }
  }
  groups->addSeparator();
  groups->addAction(MakeAction("ActionSelectLargestGroups", "Select n Largest Groups", {}, false,
                               [this] { ActionSelectLargestGroupsExecute(); }));
  groups->addAction(MakeAction("ActionSelectOneFromEachGroup", "Unselect All But First of Group", {}, false,
                               [this] { ActionSelectOneFromEachGroupExecute(); }));
  groups->addAction(MakeAction("ActionSelectEarliestDatedSeqInEachGroup", "Select Earliest in Each Group", {},
                               false, [this] { ActionSelectEarliestDatedSeqInEachGroupExecute(); }));
  groups->addAction(MakeAction("ActionUnselectSmallGroups", "Unselect Small Groups", {}, false,
                               [this] { ActionUnselectSmallGroupsExecute(); }));
  groups->addAction(MakeAction("ActionUnselectUngrouped", "Unselect Un-grouped Sequences", {}, false,
                               [this] { ActionUnselectUngroupedExecute(); }));
  QAction* identity = MakeAction("ActionGroupSeqsByIdentity", "Group Sequences By Identity", {}, false,
                                 [this] { ActionGroupSeqsByIdentityExecute(); });
  // The action is made for everybody and only hidden outside developer mode, so looking it up by
  // name works either way.
  identity->setVisible(IsDeveloper());
  groups->addAction(identity);

  // Left empty here, because EditGroupPopup refills it on each opening. The names popup below is
  // filled once, and its move items read the row from FPopupRow when clicked.
  FEditGroup = new QMenu(this);
  FEditGroup->setObjectName("EditGroup");
  FNamesPopup = new QMenu(this);
  FNamesPopup->setObjectName("NamesColumnPopupMenu");
  FNamesPopup->addAction("Move to Top", this, [this] { MoveToTopItemClick(); });
  FNamesPopup->addAction("Move to Bottom", this, [this] { MoveToBottomItemClick(); });
  FNamesPopup->addSeparator();
  QMenu* sortSub = FNamesPopup->addMenu("Sort Sequences");
  for (const char* a : {"ActionSortBySimilarityToFirstSequence", "ActionSortByNameAsc",
                        "ActionSortByNameDesc", "ActionRestoreInputOrder", "ActionSortByTaxaGpsDlg"})
    sortSub->addAction(Action(a));
  FNamesPopup->addAction(restore);
}

// Maps a grid row to its taxon. Rows count from 1 and the displayed list from 0, and the list
// holds indexes into OtuInfos: if the list is 0, 2, 5, row 3 reads entry 2 and returns taxon 5.
// Without data, or for a row outside the list, the result is null, so callers must test it.
TOtuInfo* TV_SeqDataExplorer::TaxonAtRow(int32_t row) const {
  if (!D || !D->DispTaxaList || row < 1 || row > D->DispTaxaList->Count()) return nullptr;
  return D->OtuInfos->GetInfo(D->DispTaxaList->GetValue(row - 1));
}

// Brings data, highlighting and commands in line after taxa were selected or unselected, or their
// groups changed. Unused taxa are hidden before ApplyDataChanges, and the first displayed sequence
// is fetched after it, so that it comes from the current list.
void TV_SeqDataExplorer::TaxaSelectionChanged() {
  if (VS->ShowOnlySelected) D->OtuInfos->HideUnusedTaxa();
  D->OtuInfos->IsDirty = true;
  // Read before the data changes are applied, so that the highlighting that was on beforehand is
  // the one computed again below.
  const TSeqHighlightSender sender = VS->CurAttrIndex ? VS->LastHighlightSender : hsNone;
  ApplyDataChanges();
  // An emptied selection can leave no displayed taxa; the pointer then becomes null instead of
  // keeping the former first sequence.
  D->FirstDispSeq = D->DispTaxaList->Count() > 0 ? D->GetSequence(0) : nullptr;
  // The old flags belong to the former selection and are cleared before the highlighting runs
  // again. HighlightSitesClick is called with hsNone too, when nothing was highlighted.
  if (sender != hsNone) VS->ClearHighlightFlags();
  HighlightSitesClick(sender);
  UpdateStatusBar();
  UpdateGroupTagItems();
}

// Closing step of the sorts and moves: they reorder OtuInfos, and the displayed list must be
// rebuilt from it before sequence 0 is asked for. The selection of taxa is not touched, so no
// highlighting is recomputed here.
void TV_SeqDataExplorer::TaxaOrderChanged() {
  D->UpdateDispTaxaList();
  D->FirstDispSeq = D->DispTaxaList->Count() > 0 ? D->GetSequence(0) : nullptr;
  FChanges.ViewChanged = true;
  Grid()->update();
}

// Refreshes the stored group counts that ActionUnselectSmallGroupsExecute relies on. It has to run
// after group names have been written, otherwise the counts describe the former groups.
void TV_SeqDataExplorer::RebuildGroupSizes() {
  FGroupSizes = D->CountGroups();
  Grid()->update();
}

void TV_SeqDataExplorer::ActionSelectLargestGroupsExecute() {
  int32_t n = 0;
  if (!AskCount("Number of Groups", "Maximum Number of Groups", n)) return;
  try {
    SelectLargestGroups(*D->OtuInfos, n);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application Error when auto-selecting groups: ") + e.what());
  }
  // Runs after an error as well, so the view follows whatever part of the selection was changed
  // before the exception.
  TaxaSelectionChanged();
}

void TV_SeqDataExplorer::ActionSelectOneFromEachGroupExecute() {
  SelectOneFromEachGroup(*D->OtuInfos);
  TaxaSelectionChanged();
}

// Works in one of two ways. When all taxa have complete dates the selection is made at once.
// Otherwise a thread searches the names for dates and this method returns early, leaving the
// selection to ParseTipDatesDone.
void TV_SeqDataExplorer::ActionSelectEarliestDatedSeqInEachGroupExecute() {
  std::string format = "yyyymmdd";
  if (!D->OtuInfos->AllHaveCompleteDates()) {
    if (!UI().InputQuery("Kest can try to find date information in sequence names",
                         "Please provide the date format for timestamps", format))
      return;
    TStringList names;
    // A null taxon adds an empty name rather than being skipped, so position i in the names stays
    // position i in OtuList.
    for (const auto& o : D->OtuInfos->OtuList) names.Add(o ? o->Name : std::string());
    auto thread = std::make_unique<TParseTipDatesThread>(format, names);
    // The progress lives with the thread's handlers, and the answer is dropped when the window has gone.
    auto progress = std::make_shared<TRuntimeProgress>();
    progress->AddRunStatusInfo("Status", "Searching for timestamps in sequence names");
    // The bare pointer is taken while the thread is still owned here; after the move below the
    // local variable is empty.
    progress->SetThread(thread.get());
    progress->Show();
    // The result of the cancel check is handed back to the thread, which is how the progress
    // window's answer reaches the search.
    thread->OnProgress = [progress](int percent, const std::string& status) {
      return progress->StatusCheckCancel(percent, status);
    };
    // QPointer turns null when the window is destroyed. The progress is hidden in either case, but
    // the result is passed on only to a window that still exists.
    thread->OnTerminate = [self = QPointer<TV_SeqDataExplorer>(this), progress](TKESTThread& sender) {
      progress->Hide();
      if (self) self->ParseTipDatesDone(sender);
    };
    // Ownership goes with the move, and the handlers must be set before this call, since the
    // thread may finish at any time after it.
    TKESTThread::StartFreeOnTerminate(std::move(thread));
    return;
  }
  try {
    SelectEarliestDatedInGroups(*D->GetGroupMembers());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when selecting earliest dated grouped sequences: ") +
                          e.what());
  }
  TaxaSelectionChanged();
}

// Second half of the earliest-date command, reached through the thread's OnTerminate. A search
// stopped by the user leaves the selection as it was. An unsuccessful one reports its messages and
// skips ApplyTipDates, yet the selection still runs on the dates the taxa already hold.
void TV_SeqDataExplorer::ParseTipDatesDone(TKESTThread& sender) {
  try {
    auto* thread = dynamic_cast<TParseTipDatesThread*>(&sender);
    // A sender of another type becomes an exception, which the handler below turns into a message;
    // no dates or selection are changed.
    if (!thread) throw EKestError(Format("Expected TParseTipDatesThread but got %s", typeid(sender).name()));
    if (thread->StoppedByUser()) {
      UI().ShowMessage("Timestamp search in sequence names aborted");
    } else {
      if (!thread->Success())
        UI().ShowMessage("Searching for timestamps in sequence names returned the following messsage: " +
                         thread->GetMessages());
      else
        thread->ApplyTipDates(*D->OtuInfos);
      SelectEarliestDatedInGroups(*D->GetGroupMembers());
      TaxaSelectionChanged();
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
  }
  Grid()->update();
}

// Checks the conditions, asks for the options and starts the frequency thread. Groups are not
// touched here: AlleleFreqsDone applies the result once the thread has ended.
void TV_SeqDataExplorer::ActionGroupSeqsByIdentityExecute() {
  try {
    if (D->OtuInfos->NoOfSelOtus() < 2) {
      UI().ShowMessage("grouping by sequence identity requires that at least 2 sequences are selected");
      return;
    }
    TSequenceIdentityOptionsDlg options(this);
    if (options.exec() != QDialog::Accepted) return;
    // Row 1 is the first displayed taxon, which need not be the first in OtuInfos after sorting or
    // hiding. It matters only when the reference option is on.
    const TOtuInfo* first = TaxonAtRow(1);
    if (options.UseReference() && !(first && first->IsUsed))
      throw EKestError("when using the first sequence to reference major alleles, it must be selected");
    auto progress = std::make_shared<TRuntimeProgress>();
    progress->AddRunStatusInfo("Status", "Searching for identical sequences");
    // The thread receives the progress as a bare pointer. The shared copy captured by OnTerminate
    // below keeps that object alive after this method returns.
    auto thread = std::make_unique<TAlleleFreqsThread>(progress.get(), options.MinCutoff() / 100,
                                                       options.MaxCutoff() / 100, options.UseReference(),
                                                       options.IncludeReference(), D);
    progress->SetThread(thread.get());
    progress->Show();
    thread->OnTerminate = [self = QPointer<TV_SeqDataExplorer>(this), progress](TKESTThread& sender) {
      progress->Hide();
      if (self) self->AlleleFreqsDone(sender);
    };
    TKESTThread::StartFreeOnTerminate(std::move(thread));
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Error: ") + e.what());
  }
}

// Applies the grouping on success, in a fixed order: the result goes into the data, the data
// changes are applied, and only then are the groups counted and drawn.
void TV_SeqDataExplorer::AlleleFreqsDone(TKESTThread& sender) {
  try {
    // Done first, so that a wrong sender or a failed run does not leave the data with a progress
    // handler from a finished thread.
    D->OnProgress = nullptr;
    auto* thread = dynamic_cast<TAlleleFreqsThread*>(&sender);
    if (!thread)
      throw EKestError(std::string("Application Error: expected TAlleleFreqsThread but got ") +
                       typeid(sender).name());
    UpdateStatusBar();
    if (thread->Success()) {
      thread->ApplyResult();
      D->OtuInfos->IsDirty = true;
      ApplyDataChanges();
      RebuildGroupSizes();
      // Called only while group names are off, so a display that already shows them is left alone.
      if (!VS->DispGroupNames) ActionDispGroupNamesExecute();
      Grid()->update();
      // A run that formed no group still offers its report, with other wording. If the thread has
      // no report, the question is not asked at all.
      const std::string question =
          thread->GroupCount > 0
              ? "Open a text file report of sites with minor alleles used to group identical sequences?"
              : "No sequences were found to be identical. Open a text file report of sites with major and "
                "minor allele frequencies?";
      if (thread->Report &&
          UI().MessageDlg("View Report?", question, mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
        OpenStringListInEditor(thread->Report.get(), "Allele Frequencies");
    } else {
      UI().ShowMessage("Operation failed: " + thread->GetMessagesText());
    }
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Operation failed: ") + e.what());
  }
  // Reached after success, failure and exceptions alike. The two site commands follow the number
  // of sites the data now holds, not the outcome of this run.
  const bool sites = D->NoOfAlleleFreqSites() > 0;
  Action("ActionLabelSitesUsedForGroupIdentityComparison")->setEnabled(sites);
  Action("ActionAddDomainsForGroupIdentityComparisonSites")->setEnabled(sites);
  UpdateActionStates();
}

void TV_SeqDataExplorer::ActionUnselectSmallGroupsExecute() {
  int32_t minimum = 0;
  if (!AskCount("Group Size", "Minimum Number of Taxa", minimum)) return;
  // The counts are made on first need; this must come before the dereference in the next
  // statement.
  if (!FGroupSizes) RebuildGroupSizes();
  UnselectSmallGroups(*D->OtuInfos, minimum, *FGroupSizes);
  TaxaSelectionChanged();
}

void TV_SeqDataExplorer::ActionUnselectUngroupedExecute() {
  UnselectUngrouped(*D->OtuInfos);
  TaxaSelectionChanged();
}

// Switches between all taxa and the selected ones. The flags of the taxa change first, then the
// displayed list, then the first sequence, and the grid is rebuilt last because its number of rows
// may differ.
void TV_SeqDataExplorer::ActionShowOnlySelectedExecute() {
  VS->ShowOnlySelected = !VS->ShowOnlySelected;
  Action("ActionShowOnlySelected")->setChecked(VS->ShowOnlySelected);
  if (VS->ShowOnlySelected)
    D->OtuInfos->HideUnusedTaxa();
  else
    D->OtuInfos->ShowAllTaxa();
  // Row numbers are positions in the displayed list, so after the switch the same row can be
  // another taxon. Dropping the rows keeps a later group command from naming the wrong ones.
  VS->FirstSelectedRow = VS->LastSelectedRow = -1;
  D->UpdateDispTaxaList();
  D->FirstDispSeq = D->DispTaxaList->Count() > 0 ? D->GetSequence(0) : nullptr;
  RebuildGrid();
  FChanges.ViewChanged = true;
  Grid()->update();
}

// Names the group of the chosen rows. When no rows are chosen it asks for a range and stores it as
// the row selection, since ChangeGroupClick takes its rows from there. For the prompt's example
// 1-10 that is first row 1 and last row 10.
void TV_SeqDataExplorer::ActionAddGroupExecute() {
  std::string prompt = "Group Name (for selected taxa)";
  if (VS->FirstSelectedRow == -1) {
    std::string range;
    if (!UI().InputQuery("Taxa in new group", "What taxa (or range) should be in the new group ex. 1-10",
                         range))
      return;
    int32_t first = 0, last = 0;
    // The range is checked against the displayed taxa, not against all of them, because it refers
    // to the rows on screen.
    if (!ParseRowRange(range, D->DispTaxaList->Count(), first, last)) {
      UI().MessageDlg("", kInvalidRowRangeWarning, mtWarning, {mbOK}, mbOK);
      return;
    }
    VS->FirstSelectedRow = first;
    VS->LastSelectedRow = last;
    RebuildGroupSizes();
    prompt = "Group Name";
  }
  // The name offered is the present group of the first chosen row, so that an existing name can be
  // edited instead of typed again.
  const TOtuInfo* shown = TaxonAtRow(VS->FirstSelectedRow);
  std::string name = shown ? shown->GetGpName() : std::string();
  if (!UI().InputQuery("New Group", prompt, name)) {
    UI().ShowWarning("Group has not been added.");
    return;
  }
  ChangeGroupClick(name);
  AdjustColumnWidths();
}

// Calls set for each taxon from the first to the last chosen row, both included: 3 and 5 cover
// rows 3, 4 and 5. Rows are mapped one by one during the loop, so set must not reorder or hide
// displayed taxa.
void TV_SeqDataExplorer::SetSelectedRowsAttribute(const std::function<void(TOtuInfo&)>& set) {
  // The value -1 stands for no chosen rows; the data is then not marked as changed.
  if (VS->FirstSelectedRow < 1) return;
  for (int32_t r = VS->FirstSelectedRow; r <= VS->LastSelectedRow; ++r)
    if (TOtuInfo* o = TaxonAtRow(r)) set(*o);
  D->OtuInfos->IsDirty = true;
  FChanges.SubsetChanged = true;
}

// Shared by the species and population commands, which differ only in the word shown and in the
// setter passed as a member pointer. An accepted empty answer is written like any other name; only
// cancelling leaves the taxa alone.
void TV_SeqDataExplorer::AskRowsAttribute(const char* what, void (TOtuInfo::*set)(const std::string&)) {
  std::string name;
  if (!UI().InputQuery(std::string("New ") + what, std::string("New ") + what + " Name", name)) {
    UI().ShowWarning(std::string(what) + " has not been added.");
    return;
  }
  SetSelectedRowsAttribute([&](TOtuInfo& o) { (o.*set)(name); });
  UpdateGroupTagItems();
  Grid()->update();
  AdjustColumnWidths();
}

void TV_SeqDataExplorer::ActionAddSpeciesExecute() {
  AskRowsAttribute("Species", &TOtuInfo::SetSpecies);
}

void TV_SeqDataExplorer::ActionAddPopulationExecute() {
  AskRowsAttribute("Population", &TOtuInfo::SetPopulation);
}

// Rows are mapped through the displayed taxa, so a name lands on the taxa the user sees in those rows.
void TV_SeqDataExplorer::ChangeGroupClick(const std::string& name) {
  // Both the popup's group items and ActionAddGroupExecute end here. Without chosen rows nothing
  // is recounted or redrawn.
  if (VS->FirstSelectedRow < 1) return;
  SetSelectedRowsAttribute([&](TOtuInfo& o) { SetTaxonGroup(o, name); });
  // The counts follow the names just written, and the tag items follow because a first or last
  // group name can change what is available.
  RebuildGroupSizes();
  UpdateGroupTagItems();
  TaxaSelectionChanged();
}

// Refills the popup for the row under the mouse. That row only decides which name is ticked; a
// chosen name goes to the selected rows through ChangeGroupClick.
QMenu* TV_SeqDataExplorer::EditGroupPopup(int32_t row) {
  FPopupRow = row;
  // Qt deletes the actions the menu itself owns here, while the shared add-group action only
  // leaves the menu and is put back at the end.
  FEditGroup->clear();
  const TOtuInfo* under = TaxonAtRow(row);
  const std::string current = under ? Trim(under->GetGpName()) : std::string();
  const std::vector<std::string> names = GroupPopupNames(*D->OtuInfos);
  // An action group is exclusive by default, so one name at most carries the tick.
  auto* radio = new QActionGroup(FEditGroup);
  for (const std::string& name : names) {
    // The name rides in the item's data: captions lose "&" to mnemonics.
    QAction* item = FEditGroup->addAction(QString(Q(name)).replace("&", "&&"));
    item->setData(Q(name));
    item->setCheckable(true);
    item->setChecked(name == current);
    radio->addAction(item);
    // The name is captured by value, as the list of names is gone by the time the user clicks.
    connect(item, &QAction::triggered, this, [this, name] { ChangeGroupClick(name); });
  }
  if (!names.empty()) FEditGroup->addSeparator();
  FEditGroup->addAction(Action("ActionAddGroup"));
  return FEditGroup;
}

// Must be called for each opening: the move items have no row of their own and use the one
// remembered here.
QMenu* TV_SeqDataExplorer::NamesColumnPopup(int32_t row) {
  FPopupRow = row;
  return FNamesPopup;
}

// The taxon is fetched only to prove that the remembered row still exists. The move itself uses
// indexes in OtuInfos: for row 4, entry 3 of the displayed list gives the index that moves to 0.
void TV_SeqDataExplorer::MoveToTopItemClick() {
  const TOtuInfo* o = TaxonAtRow(FPopupRow);
  if (!o) return;
  D->OtuInfos->Move(D->DispTaxaList->GetValue(FPopupRow - 1), 0);
  TaxaOrderChanged();
}

void TV_SeqDataExplorer::MoveToBottomItemClick() {
  const TOtuInfo* o = TaxonAtRow(FPopupRow);
  if (!o) return;
  // The target is the last place among all taxa, hidden ones included, not the last displayed row.
  D->OtuInfos->Move(D->DispTaxaList->GetValue(FPopupRow - 1), D->OtuInfos->Count() - 1);
  TaxaOrderChanged();
}

void TV_SeqDataExplorer::ActionSortSequencesExecute(QAction* sender) {
  const auto it = std::find(FSortItems.begin(), FSortItems.end(), sender);
  // A sender that is not one of the sort items sorts nothing and just refreshes the displayed
  // order.
  if (it == FSortItems.end()) {
    TaxaOrderChanged();
    return;
  }
  for (QAction* item : FSortItems) item->setChecked(false);
  switch (it - FSortItems.begin()) {
    case 0:
      D->OtuInfos->SortByNameAsc();
      break;
    case 1:
    case 2:
      D->OtuInfos->SortByGroupAsc();
      break;
    default:
      D->OtuInfos->SortByTaxaOrder();
      break;
  }
  // Clicking a checkable item flips its tick, so choosing the ticked one again would clear it.
  // Unticking all items and then ticking the sender leaves exactly one ticked.
  sender->setChecked(true);
  TaxaOrderChanged();
}

// Takes the group names from the chosen attribute. The names must be written before the sizes are
// counted, and the refresh of the selection comes last.
void TV_SeqDataExplorer::SetGroupItemClick(int32_t attribute) {
  if (FSettingGroupTag) return;
  D->OtuInfos->SetGroupsFromAttribute(attribute);
  // The click changed the tick in one menu only; this sets the same item in the other and clears
  // the rest.
  CheckGroupTagItem(attribute);
  D->OtuInfos->IsDirty = true;
  RebuildGroupSizes();
  TaxaSelectionChanged();
}

// Reading the first menu is enough, as CheckGroupTagItem sets both alike. Without a ticked item
// the answer is 0, the first attribute.
int32_t TV_SeqDataExplorer::GetGroupTagIndex() const {
  const auto& items = FGroupTagItems[0];
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) return static_cast<int32_t>(i);
  return 0;
}

void TV_SeqDataExplorer::CheckGroupTagItem(int32_t index) {
  // While the flag is up SetGroupItemClick returns at once, so setting ticks cannot regroup the
  // taxa.
  FSettingGroupTag = true;
  for (const auto& items : FGroupTagItems)
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->setChecked(static_cast<int32_t>(i) == index);
  FSettingGroupTag = false;
}

void TV_SeqDataExplorer::UpdateGroupTagItems() {
  const TAvailableAttributes a = D->OtuInfos->FindAvailableAttributes();
  // The order is that of the tag items: index 4, for example, is the country in the menus and
  // here.
  const bool on[10] = {a.Group, a.Species, a.Population, a.Continent, a.Country,
                       a.City,  a.Year,    a.Month,      a.Day,       a.CompleteDate};
  // The ticked item stays enabled even when its attribute is no longer available, so the current
  // choice is never greyed out.
  for (const auto& items : FGroupTagItems)
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->setEnabled(on[i] || items[i]->isChecked());
  bool grouped = false;
  // One used taxon with a group name is enough to enable the four group commands; null entries and
  // unselected taxa do not count.
  for (const auto& o : D->OtuInfos->OtuList) grouped = grouped || (o && o->IsUsed && !o->GetGpName().empty());
  for (const char* name : {"ActionSelectEarliestDatedSeqInEachGroup", "ActionSelectLargestGroups",
                           "ActionUnselectSmallGroups", "ActionSelectOneFromEachGroup"})
    Action(name)->setEnabled(grouped);
}

}  // namespace kest
