// The explorer's search panel and Search menu: finding sequences by name and by group name.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include "core/IniPropStorage.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "explorers/ui/SeqDataExplorer.h"

namespace kest {

namespace {

// The single-key commands that typing in the search box must not trigger.
const char* const kSingleKeyActions[] = {"ActionTranslate",
                                         "ActionHighlightConserved",
                                         "ActionHighlightVariableSites",
                                         "ActionHighlightParsimInfoSites",
                                         "ActionHighlightSingletonSites",
                                         "ActionHighlight0FoldDegenSites",
                                         "ActionHighlight2FoldDegenSites",
                                         "ActionHighlight4FoldDegenSites"};

}  // namespace

// Creates the search actions, fills the panel and connects it, in that order, since the toolbar
// and the step buttons look their actions up by name. The panel starts hidden and is opened by
// ActionShowFindExecute.
void TV_SeqDataExplorer::BuildSearchPanel(QMenu* search) {
  MakeAction("ActionShowFind", "Find", QKeySequence("Ctrl+F"), false,
             [this] { ActionShowFindExecute(true); });
  QAction* findName = MakeAction("ActionFindSeqName", "Find &Sequence Name", {}, false,
                                 [this] { ActionFindSeqNameExecute(); });
  QAction* nextName =
      MakeAction("ActionFindNextSeq", "Find &Next Name", {}, false, [this] { FindNameStep(true, false); });
  QAction* prevName = MakeAction("ActionFindPrevSeq", "Find &Previous Name", {}, false,
                                 [this] { FindNameStep(false, false); });
  // The list is copied before anything is inserted, so its first entry stays the same anchor and
  // the three commands keep their order above it, followed by the separator. For an empty menu
  // value(0) is null, and Qt then appends.
  const QList<QAction*> before = search->actions();
  for (QAction* a : {findName, nextName, prevName}) search->insertAction(before.value(0), a);
  search->insertSeparator(before.value(0));
  MakeAction("ActionHideFind", "Close", {}, false, [this] { ActionHideFindExecute(); });
  QAction* next =
      MakeAction("ActionFindNext", "Find &Next", {}, false, [this] { ActionFindNextExecute(true); });
  QAction* previous =
      MakeAction("ActionFindPrevious", "Find &Previous", {}, false, [this] { ActionFindNextExecute(false); });

  addToolBarBreak();
  FSearchPanel = addToolBar("SearchPanel");
  FSearchPanel->setObjectName("SearchPanel");
  FSearchPanel->setMovable(false);
  FSearchPanel->addAction(Action("ActionHideFind"));
  FSearchPanel->widgetForAction(Action("ActionHideFind"))->setObjectName("CloseSearchBtn");
  FSearchType = new QComboBox(FSearchPanel);
  FSearchType->setObjectName("SearchTypeCombo");
  FSearchType->addItems({"Name", "Group", "Motif"});
  FSearchPanel->addWidget(FSearchType);
  FSearchBox = new QComboBox(FSearchPanel);
  FSearchBox->setObjectName("SearchBox");
  FSearchBox->setEditable(true);
  FSearchBox->setMinimumWidth(200);
  FSearchPanel->addWidget(FSearchBox);
  FSearchButton = new QPushButton("Search", FSearchPanel);
  FSearchButton->setObjectName("SearchBtn");
  // The action that addWidget returns is kept because ShowStepButtons needs it to hide the button.
  FSearchButtonItem = FSearchPanel->addWidget(FSearchButton);
  FSearchPanel->addAction(previous);
  FSearchPanel->widgetForAction(previous)->setObjectName("FindPrevBtn");
  FSearchPanel->addAction(next);
  FSearchPanel->widgetForAction(next)->setObjectName("FindNextBtn");
  FMotifCount = new QLabel(FSearchPanel);
  FMotifCount->setObjectName("MotifCountLabel");
  FSearchPanel->addWidget(FMotifCount);
  FSearchPanel->hide();
  connect(FSearchButton, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
  connect(FSearchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { SearchBtnClick(); });
  // Editing the text makes the earlier hit stale, so the Search button takes the place of the step
  // buttons again. Enter in the box searches afresh even while the step buttons show.
  connect(FSearchBox, &QComboBox::editTextChanged, this, [this] { ResetSearchControls(); });
  connect(FSearchType, &QComboBox::currentIndexChanged, this, [this] { SearchTypeChanged(); });
  RestoreSearchType();
  // Sets the starting state, with Search visible and the step buttons hidden. It uses the button,
  // the count label and the step actions, so it has to follow their creation.
  ResetSearchControls();
  BuildMotifCommands(search);
}

namespace {
// The window's stored settings, kept in the program's window-state file.
TIniPropStorage StoredProperties() {
  return TIniPropStorage("TV_SeqDataExplorer");
}
}  // namespace

// Prefers the stored text and falls back on the stored index if it is in range. With index 1 and
// text "Motif" stored, Motif at index 2 is chosen; with an unknown text, index 1 gives Group. If
// neither fits, the combo box stays as it is.
void TV_SeqDataExplorer::RestoreSearchType() {
  const TIniPropStorage stored = StoredProperties();
  const int index = stored.ReadInteger("searchTypeCbx.ItemIndex", -1);
  const QString text = QString::fromStdString(stored.ReadString("searchTypeCbx.Text", ""));
  // The text decides when the items were reordered since.
  int chosen = text.isEmpty() ? -1 : FSearchType->findText(text);
  if (chosen < 0 && index >= 0 && index < FSearchType->count()) chosen = index;
  if (chosen < 0) return;
  // Without the blocker, restoring the choice would run SearchTypeChanged, which clears the row
  // selection and the search terms.
  const QSignalBlocker quiet(FSearchType);
  FSearchType->setCurrentIndex(chosen);
}

// Writes both the index and the text, the pair that RestoreSearchType weighs against each other.
void TV_SeqDataExplorer::StoreSearchType() {
  TIniPropStorage stored = StoredProperties();
  stored.BeginUpdate();
  stored.WriteInteger("searchTypeCbx.ItemIndex", FSearchType->currentIndex());
  stored.WriteString("searchTypeCbx.Text", FSearchType->currentText().toStdString());
  stored.EndUpdate();
}

void TV_SeqDataExplorer::ActionShowFindExecute(bool motifMode) {
  if (motifMode) {
    // Going through Name first guarantees an index change even when Motif is already chosen.
    // SearchTypeChanged then runs and clears the old terms and the selection; setting index 2
    // again would send no signal.
    if (FSearchType->currentIndex() != 0) FSearchType->setCurrentIndex(0);
    ResetSearchControls();
    FSearchType->setCurrentIndex(2);
  }
  FSearchPanel->show();
  for (const char* name : kSingleKeyActions)
    if (QAction* a = Action(name); !a->shortcut().isEmpty()) {
      // An action whose shortcut is already taken away is skipped, so opening the panel twice
      // doesn't overwrite the saved keys with empty ones.
      FSavedShortcuts.emplace_back(a, a->shortcut());
      a->setShortcut({});
    }
  FSearchBox->setFocus();
}

void TV_SeqDataExplorer::ActionHideFindExecute() {
  FSearchPanel->hide();
  for (const auto& [action, key] : FSavedShortcuts) action->setShortcut(key);
  // The list must be emptied, or the next opening would add a second entry for each action.
  FSavedShortcuts.clear();
  Grid()->setFocus();
}

void TV_SeqDataExplorer::ActionFindSeqNameExecute() {
  ActionShowFindExecute();
  if (FSearchType->currentIndex() != 0) FSearchType->setCurrentIndex(0);
  ResetSearchControls();
}

void TV_SeqDataExplorer::ResetSearchControls() {
  // Does nothing until the panel's button exists, nor while FUpdatingControls is set.
  if (!FSearchButton || FUpdatingControls) return;
  ShowStepButtons(false);
  ShowMotifCount("", 0);
}

// Keeps only the term that belongs to the new type: a change from Name to Group clears the
// sequence name and the motif. The selected row and found name go too, as they came from the
// earlier search.
void TV_SeqDataExplorer::SearchTypeChanged() {
  ResetSearchControls();
  const int type = FSearchType->currentIndex();
  FFoundTaxonName.clear();
  VS->FirstSelectedRow = VS->LastSelectedRow = -1;
  if (type != 0) VS->FindSeqName.clear();
  if (type != 1) VS->FindGroupName.clear();
  if (type != 2) VS->MotifText.clear();
  Grid()->update();
}

// Toolbar widgets show and hide through their actions.
void TV_SeqDataExplorer::ShowStepButtons(bool on) {
  // The Search button and the step pair trade places, so only one of them is visible at a time.
  FSearchButtonItem->setVisible(!on);
  Action("ActionFindPrevious")->setVisible(on);
  Action("ActionFindNext")->setVisible(on);
}

// The term is copied to the view state, and the step commands read it from there, not from the
// box. Motifs are turned to upper case; names are passed on as typed.
void TV_SeqDataExplorer::SearchBtnClick() {
  const std::string query = FSearchBox->currentText().toStdString();
  if (FSearchType->currentIndex() == 2) {
    VS->MotifText = QString::fromStdString(query).toUpper().toStdString();
    FindFirstMotif();
    return;
  }
  const bool groups = FSearchType->currentIndex() == 1;
  (groups ? VS->FindGroupName : VS->FindSeqName) = query;
  FindFirstName(groups);
}

void TV_SeqDataExplorer::ActionFindNextExecute(bool forward) {
  const int type = FSearchType->currentIndex();
  // The combo box reports -1 when nothing is chosen.
  if (type < 0) return;
  if (type == 2) {
    // The motif search counts taxa and sites from 0 and starts one site after the current cell:
    // with two leading columns and the cursor in column 7, on site 5, it starts at site 6.
    if (forward)
      SearchNextSingleMotif(VS->MotifText, FM.Row - 1, FM.Col - LeadCount() + 1);
    else
      FindPreviousMotif(true);
    return;
  }
  FindNameStep(forward, type == 1);
}

// Picks one of four searches by kind and direction, with the term from the view state. The result
// is a grid row counted from 1, or negative when nothing matches.
int32_t TV_SeqDataExplorer::SearchNames(bool groups, bool forward, int32_t startRow,
                                        TRuntimeProgress* progress) {
  const std::string& query = groups ? VS->FindGroupName : VS->FindSeqName;
  if (groups)
    return forward ? D->FindGroupName(query, startRow, progress)
                   : D->FindGroupNameBackward(query, startRow, progress);
  return forward ? D->FindTaxonName(query, startRow, progress)
                 : D->FindTaxonNameBackward(query, startRow, progress);
}

void TV_SeqDataExplorer::FindFirstName(bool groups) {
  TRuntimeProgress progress;
  progress.AddRunStatusInfo("Status", "Searching for sequence");
  progress.Show();
  // The search includes the current row, so a match under the cursor counts. From row 40 with the
  // only match in row 12, this pass fails and the second one, from row 1, finds it if the user
  // agrees. On row 1 the question is skipped, because the whole list has been searched.
  int32_t row = SearchNames(groups, true, FM.Row, &progress);
  if (row < 0 && FM.Row != 1) {
    // The progress window is hidden while the question is open and shown again only for the second
    // pass.
    progress.Hide();
    if (UI().MessageDlg("", "Query name not found. Do you want to go to the top and search again?",
                        mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes) {
      progress.Show();
      row = SearchNames(groups, true, 1, &progress);
    }
  }
  progress.Hide();
  if (row < 0) {
    UI().ShowMessage("Query name not found.");
    return;
  }
  ShowFoundRow(row);
  // Stepping is offered only after a hit; a failed search leaves the buttons as they were.
  ShowStepButtons(true);
}

void TV_SeqDataExplorer::FindNameStep(bool forward, bool groups) {
  TRuntimeProgress progress;
  progress.AddRunStatusInfo("Status", "Searching for sequence");
  // Starts one row beyond the current one, so that the present match isn't found again: from row
  // 12, forward starts at 13 and backward at 11. Unlike FindFirstName, it doesn't offer to go
  // round to the other end.
  const int32_t row = SearchNames(groups, forward, forward ? FM.Row + 1 : FM.Row - 1, &progress);
  if (row < 0) {
    UI().ShowMessage(groups ? "No more instances of the group name were found."
                            : "No more instances of the query name were found.");
    return;
  }
  ShowFoundRow(row);
}

// Moves the cursor to the row but keeps its column, and makes it the whole selection. The row
// counts from 1, hence the subtraction for the taxon name.
void TV_SeqDataExplorer::ShowFoundRow(int32_t row) {
  SetCurrentCell(row, FM.Col);
  VS->FirstSelectedRow = VS->LastSelectedRow = row;
  FFoundTaxonName = D->GetTaxonName(row - 1);
  Grid()->update();
}

}  // namespace kest
