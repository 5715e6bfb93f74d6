/*
 * Lets the user search taxa by name or NCBI ID for one target sequence at a time and hands the
 * picked result to OnNameMapped. A search runs in a TQuarvestApiThread, whose OnTerminate callback
 * leads to NameSearchDone or IdSearchDone; these file the results under the selected target and
 * fill the grid. ResultsPerTarget owns the result lists and CurrentResults only points to one of
 * them, so it must be reset when that list goes. Updating is raised around changes made by code to
 * keep the grid and combo box handlers quiet. SetTargets has to come before a search.
 */
#include "external/ui/QuarvestSearchDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "external/ui/QuarvestFlatButton.h"

namespace kest {

namespace {

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

TQuarvestSearchDlg::TQuarvestSearchDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QuarvestSearchDlg"));
  setWindowTitle(Q(VersionCaptionPrefix() + ": " + "NCBI ID Search"));
  ApplyCaption = "No Search Results Available";
  auto* layout = new QVBoxLayout(this);
  auto* label1 = new QLabel(QStringLiteral("Target Sequence"), this);
  TaxaNamesComboBox = new QComboBox(this);
  TaxaNamesComboBox->setObjectName(QStringLiteral("TaxaNamesComboBox"));
  auto* label2 = new QLabel(QStringLiteral("Search by Name or NCBI ID"), this);
  NameSearchEdit = new QLineEdit(this);
  NameSearchEdit->setObjectName(QStringLiteral("NameSearchEdit"));
  SearchButton = new TQuarvestFlatButton(QStringLiteral("Search"), this);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  auto* searchRow = new QHBoxLayout();
  searchRow->addWidget(NameSearchEdit, 1);
  searchRow->addWidget(SearchButton);
  NameSearchDrawGrid = new QTableWidget(0, 4, this);
  NameSearchDrawGrid->setObjectName(QStringLiteral("NameSearchDrawGrid"));
  NameSearchDrawGrid->setHorizontalHeaderLabels({QStringLiteral("Scientific Name"), QStringLiteral("Synonym"),
                                                 QStringLiteral("Taxonomic Rank"),
                                                 QStringLiteral("NCBI ID")});
  NameSearchDrawGrid->horizontalHeader()->setStretchLastSection(true);
  NameSearchDrawGrid->verticalHeader()->hide();
  NameSearchDrawGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  NameSearchDrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  NameSearchDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NameSearchDrawGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  QPalette pal = NameSearchDrawGrid->palette();
  pal.setColor(QPalette::Highlight, QuarvestSelectionColor());
  pal.setColor(QPalette::HighlightedText, SearchButton->HoverColor);
  NameSearchDrawGrid->setPalette(pal);
  NameSearchFeedbackLabel = new QLabel(this);
  NameSearchFeedbackLabel->setObjectName(QStringLiteral("NameSearchFeedbackLabel"));
  NameSearchFeedbackLabel->setWordWrap(true);
  QPalette statusPal = NameSearchFeedbackLabel->palette();
  statusPal.setColor(QPalette::WindowText, QuarvestStatusColor());
  NameSearchFeedbackLabel->setPalette(statusPal);
  CloseButton = new TQuarvestFlatButton(QStringLiteral("Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->Plain = true;
  ApplyResultButton = new TQuarvestFlatButton(Q(ApplyCaption), this);
  ApplyResultButton->setObjectName(QStringLiteral("ApplyResultButton"));
  auto* panel1 = new QHBoxLayout();
  panel1->addWidget(CloseButton);
  panel1->addWidget(ApplyResultButton, 1);
  KeepOnTopCheckbox = new QCheckBox(QStringLiteral("Keep on top"), this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(100);
  PopupMenu1 = new QMenu(this);
  MenuItem1 = PopupMenu1->addAction(QStringLiteral("Apply Selected Name"));

  layout->addWidget(label1);
  layout->addWidget(TaxaNamesComboBox);
  layout->addWidget(label2);
  layout->addLayout(searchRow);
  layout->addWidget(NameSearchDrawGrid, 1);
  layout->addWidget(NameSearchFeedbackLabel);
  layout->addLayout(panel1);
  layout->addWidget(KeepOnTopCheckbox);
  layout->addWidget(ProgressBar);
  resize(620, 420);

  connect(SearchButton, &QPushButton::clicked, this, [this] { NameSearchActionExecute(); });
  connect(NameSearchEdit, &QLineEdit::returnPressed, this, [this] { NameSearchActionExecute(); });
  // Exceptions must not escape into Qt's event loop, so a missing OnNameMapped ends up as an error
  // message here.
  const auto apply = [this] {
    try {
      ApplyNameActionExecute();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  };
  connect(ApplyResultButton, &QPushButton::clicked, this, apply);
  connect(MenuItem1, &QAction::triggered, this, apply);
  connect(CloseButton, &QPushButton::clicked, this, [this] { hide(); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
          [this, apply] {
            if (SelectedResult() < 0)
              SetStatus("Please select a search result to apply");
            else
              apply();
          });
  connect(NameSearchDrawGrid, &QTableWidget::cellDoubleClicked, this, [this, apply](int, int) {
    if (SelectedResult() >= 0) apply();
  });
  connect(NameSearchDrawGrid, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!Updating) AfterSelection();
  });
  connect(NameSearchDrawGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { GridContextPopup(p); });
  connect(TaxaNamesComboBox, &QComboBox::currentIndexChanged, this, [this] { TaxaNamesComboBoxChange(); });
  connect(KeepOnTopCheckbox, &QCheckBox::toggled, this, [this](bool on) {
    const bool shown = isVisible();
    // Changing a window flag hides a visible window in Qt, so it is shown again; one that was
    // hidden stays hidden.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();
  });
  // Runs as a busy indicator, not a measure of progress: 0, 10 and so on to 90, then (90 + 10) %
  // 100 = 0, one sweep a second.
  connect(ProgressTimer, &QTimer::timeout, this,
          [this] { ProgressBar->setValue((ProgressBar->value() + 10) % ProgressBar->maximum()); });
}

TQuarvestSearchDlg::~TQuarvestSearchDlg() = default;

void TQuarvestSearchDlg::SetStatus(const std::string& text) {
  NameSearchFeedbackLabel->setText(Q(text));
}

void TQuarvestSearchDlg::Initialize() {
  Updating = false;
  CurrentResults = nullptr;
  SetStatus("Select a " + Quoted("Target Sequence") + " and " + Quoted("Search") + " by name or ID");
  ProgressBar->setValue(0);
  SetRows(0);
  DisableApply();
}

// Resizes and refills the grid from CurrentResults, which therefore has to be set first. The
// earlier Updating value is put back at the end, so calls nested in a guarded block leave the
// guard up.
void TQuarvestSearchDlg::SetRows(int resultCount) {
  const bool was = Updating;
  Updating = true;
  NameSearchDrawGrid->clearSelection();
  NameSearchDrawGrid->setRowCount(std::max(0, resultCount));
  FillRows();
  Updating = was;
}

void TQuarvestSearchDlg::FillRows() {
  for (int r = 0; r < NameSearchDrawGrid->rowCount(); ++r) {
    const TQuarvestTaxonData* t =
        CurrentResults && r < static_cast<int>(CurrentResults->size()) ? (*CurrentResults)[r].get() : nullptr;
    const QString cells[4] = {t ? Q(t->ScientificName) : QString(), t ? Q(t->Synonym) : QString(),
                              t ? Q(t->Rank) : QString(), t ? QString::number(t->NcbiId) : QString()};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      NameSearchDrawGrid->setItem(r, c, item);
    }
  }
  NameSearchDrawGrid->resizeColumnsToContents();
}

// Gives the index into CurrentResults of the selected row, or -1 when nothing is selected, no
// results are current or the row lies past the list. Once the value is not negative, callers can
// index CurrentResults without further tests.
int TQuarvestSearchDlg::SelectedResult() const {
  const QList<QTableWidgetSelectionRange> ranges = NameSearchDrawGrid->selectedRanges();
  if (ranges.isEmpty() || !CurrentResults) return -1;
  const int row = ranges.front().topRow();
  return row >= 0 && row < static_cast<int>(CurrentResults->size()) ? row : -1;
}

// Selects without running AfterSelection, so the edit text and the apply caption are left to the
// caller. An index outside the rows, such as -1, just clears the selection.
void TQuarvestSearchDlg::SelectResult(int index) {
  const bool was = Updating;
  Updating = true;
  NameSearchDrawGrid->clearSelection();
  if (index >= 0 && index < NameSearchDrawGrid->rowCount()) NameSearchDrawGrid->selectRow(index);
  Updating = was;
}

void TQuarvestSearchDlg::SetTargets(const TStringList& names, int index) {
  Updating = true;
  TaxaNamesComboBox->clear();
  for (int i = 0; i < names.Count(); ++i) TaxaNamesComboBox->addItem(Q(names[i]));
  // An index out of range becomes -1, no target: with three names, 2 is kept and 3 is not.
  TaxaNamesComboBox->setCurrentIndex(index >= 0 && index < names.Count() ? index : -1);
  // Each target's search text starts as its own name; NameSearchActionExecute later replaces it
  // with what was typed.
  TargetSearchTexts.Assign(names);
  const int selected = TaxaNamesComboBox->currentIndex();
  NameSearchEdit->setText(selected >= 0 ? Q(TargetSearchTexts[selected]) : QString());
  ResultsPerTarget.clear();
  ResultsPerTarget.resize(static_cast<size_t>(names.Count()));
  // The list it pointed to was just destroyed.
  CurrentResults = nullptr;
  Updating = false;
}

void TQuarvestSearchDlg::ShowAt(int top, int left) {
  move(left, top);
  show();
  raise();
}

void TQuarvestSearchDlg::ShowResultCount(const std::string& text, int n) {
  std::string s = "The search for " + Quoted(text);
  if (n == 0)
    s += " returned no results.";
  else if (n == 1)
    s += " returned 1 result.";
  else
    s += " returned " + std::to_string(n) + " results. Please select the preferred result to apply.";
  SetStatus(s);
}

void TQuarvestSearchDlg::SetApplyCaption(const std::string& name, const std::string& target) {
  ApplyCaption = "Apply " + Quoted(name) + " to " + Quoted(target);
  ApplyResultButton->DrawnText = Q(ApplyCaption);
  ApplyResultButton->setText(Q(ApplyCaption));
  // sizeHint depends on DrawnText, a plain field, so the layout has to be told that the wanted
  // width may have changed.
  ApplyResultButton->updateGeometry();
  ApplyResultButton->setEnabled(true);
  ApplyResultButton->update();
}

// Only the button's own text says there is nothing to apply; what is painted is ApplyCaption,
// because DrawnText wins when it is not empty. Set ApplyCaption before the call, as ClearResults
// does.
void TQuarvestSearchDlg::DisableApply() {
  ApplyResultButton->DrawnText = Q(ApplyCaption);
  ApplyResultButton->setText(QStringLiteral("No Results to Apply"));
  ApplyResultButton->setEnabled(false);
}

// Empties the view but leaves ResultsPerTarget alone, so a target's earlier results can come back
// when it is chosen again. It ends with Updating false whatever it was before, so a caller must
// raise its own guard after this call, not before.
void TQuarvestSearchDlg::ClearResults() {
  Updating = true;
  CurrentResults = nullptr;
  SetRows(0);
  ApplyCaption = "No Search Results Available";
  DisableApply();
  SetStatus("");
  Updating = false;
  update();
}

void TQuarvestSearchDlg::StopProgress() {
  ProgressTimer->stop();
  ProgressBar->setValue(0);
}

bool TQuarvestSearchDlg::Searching() const {
  return FRunning > 0;
}

void TQuarvestSearchDlg::StartSearch(std::unique_ptr<TQuarvestApiThread> thread, bool idSearch) {
  // The search may outlast the dialog. The callback holds only a weak reference to FAlive and
  // tests it before touching any member, so a late answer is dropped.
  std::weak_ptr<int> alive = FAlive;
  thread->OnTerminate = [this, alive, idSearch](TKESTThread& t) {
    if (alive.expired()) return;
    --FRunning;
    auto& q = static_cast<TQuarvestApiThread&>(t);
    if (idSearch)
      IdSearchDone(q);
    else
      NameSearchDone(q);
  };
  // Counted before the start, so that the decrement in the callback cannot come first.
  ++FRunning;
  TKESTThread::StartFreeOnTerminate(std::move(thread));
}

void TQuarvestSearchDlg::NameSearchActionExecute() {
  ClearResults();
  SetStatus("");
  const int target = TaxaNamesComboBox->currentIndex();
  if (target < 0) {
    SetStatus("Please select a target sequence from the drop down list.");
    return;
  }
  const std::string typed = NameSearchEdit->text().toStdString();
  if (Trim(typed).empty()) {
    SetStatus("Please specify a search term.");
    return;
  }
  try {
    ProgressBar->setValue(0);
    ProgressTimer->start();
    SearchText = typed;
    // Remembered per target; TaxaNamesComboBoxChange puts it back in the edit unless stored
    // results supply a name.
    if (!Trim(SearchText).empty() && target < TargetSearchTexts.Count())
      TargetSearchTexts[target] = SearchText;
    auto thread = std::make_unique<TQuarvestApiThread>();
    int32_t id = 0;
    // A whole number means an ID and the rest a name: "9606" goes to SetIdSearch, "Homo sapiens"
    // to SetNameSearch. Blanks are trimmed for this test only; a name search gets the text as
    // typed.
    const bool idSearch = TryStrToInt(Trim(SearchText), id);
    if (idSearch)
      thread->SetIdSearch(std::to_string(id));
    else
      thread->SetNameSearch(SearchText);
    StartSearch(std::move(thread), idSearch);
    update();
  } catch (const std::exception& e) {
    SetStatus(std::string("An error has been encountered: ") + e.what());
    StopProgress();
  }
}

// Moves the thread's results into the selected target's slot, which frees the list held there, and
// stamps each result with that target's index and name. Returns false with CurrentResults null
// when no valid target is selected or the thread brought no results, so callers may use
// CurrentResults only after true.
bool TQuarvestSearchDlg::TakeResults(TQuarvestApiThread& t) {
  const int target = TaxaNamesComboBox->currentIndex();
  if (target < 0 || target >= static_cast<int>(ResultsPerTarget.size()) || !t.Results) {
    CurrentResults = nullptr;
    return false;
  }
  ResultsPerTarget[static_cast<size_t>(target)] = std::move(t.Results);
  CurrentResults = ResultsPerTarget[static_cast<size_t>(target)].get();
  const std::string name = TaxaNamesComboBox->currentText().toStdString();
  for (auto& r : *CurrentResults) {
    r->OtuIndex = target;
    r->OtuName = name;
  }
  return true;
}

void TQuarvestSearchDlg::SearchFailed(TQuarvestApiThread& t) {
  // A failure without a message is reported as a search with no results.
  if (!t.ErrorMsg.empty())
    SetStatus("The search for " + Quoted(t.Query) + " failed with the following message: " + t.ErrorMsg);
  else
    ShowResultCount(t.Query, 0);
}

void TQuarvestSearchDlg::NameSearchDone(TQuarvestApiThread& t) {
  StopProgress();
  if (t.IsSuccess && TakeResults(t)) {
    const int n = static_cast<int>(CurrentResults->size());
    ShowResultCount(t.Query, n);
    SetRows(n);
    // A single result is preselected; with several no row is selected, and Apply then asks the
    // user to pick one.
    if (n == 1) SelectResult(0);
    SetApplyCaption(CurrentResults->front()->ScientificName, TaxaNamesComboBox->currentText().toStdString());
  } else {
    SearchFailed(t);
  }
  update();
}

void TQuarvestSearchDlg::IdSearchDone(TQuarvestApiThread& t) {
  StopProgress();
  if (t.IsSuccess && TakeResults(t)) {
    if (CurrentResults->size() > 1) {
      SetStatus("The search for " + Quoted(t.Query) + " returned an invalid response");
      return;
    }
    ShowResultCount(t.Query, 1);
    SetRows(1);
    const TQuarvestTaxonData& taxon = *CurrentResults->front();
    NameSearchEdit->setText(Q(taxon.Synonym));
    SelectResult(0);
    SetApplyCaption(taxon.ScientificName, taxon.OtuName);
  } else {
    SearchFailed(t);
  }
  // The outcome of a SearchIdFor started while the dialog was hidden is brought up here.
  if (!isVisible()) show();
  update();
}

void TQuarvestSearchDlg::AfterSelection() {
  const int r = SelectedResult();
  // Clearing the selection also lands here, and the edit and caption then stay as they are.
  if (r < 0) return;
  const TQuarvestTaxonData& t = *(*CurrentResults)[static_cast<size_t>(r)];
  NameSearchEdit->setText(Q(t.DisplayName()));
  SetApplyCaption(t.ScientificName, SearchText);
}

void TQuarvestSearchDlg::TaxaNamesComboBoxChange() {
  if (Updating) return;
  // Comes before the guard is raised, because ClearResults lowers it.
  ClearResults();
  const int target = TaxaNamesComboBox->currentIndex();
  if (target < 0) {
    SetRows(0);
    DisableApply();
    return;
  }
  Updating = true;
  if (target < TargetSearchTexts.Count()) NameSearchEdit->setText(Q(TargetSearchTexts[target]));
  // Set before SetRows, which reads the rows from it; a target not searched yet has a null entry.
  CurrentResults = target < static_cast<int>(ResultsPerTarget.size())
                       ? ResultsPerTarget[static_cast<size_t>(target)].get()
                       : nullptr;
  if (CurrentResults && !CurrentResults->empty()) {
    SetRows(static_cast<int>(CurrentResults->size()));
    // The result applied earlier is selected again, or the first if none was: with Chosen set on
    // the third of five, row 2.
    int chosen = 0;
    for (size_t i = 0; i < CurrentResults->size(); ++i)
      if ((*CurrentResults)[i]->Chosen) {
        chosen = static_cast<int>(i);
        break;
      }
    SelectResult(chosen);
    const TQuarvestTaxonData& t = *(*CurrentResults)[static_cast<size_t>(chosen)];
    NameSearchEdit->setText(Q(t.DisplayName()));
    SetApplyCaption(t.ScientificName, t.OtuName);
  }
  Updating = false;
  update();
}

// Selects a target from code. The guard keeps TaxaNamesComboBoxChange from running on the index
// change, so its work is done here, together with a status line giving the result count.
void TQuarvestSearchDlg::SelectTarget(int index) {
  Updating = true;
  TaxaNamesComboBox->setCurrentIndex(index >= 0 && index < TaxaNamesComboBox->count() ? index : -1);
  const int target = TaxaNamesComboBox->currentIndex();
  CurrentResults = target >= 0 && target < static_cast<int>(ResultsPerTarget.size())
                       ? ResultsPerTarget[static_cast<size_t>(target)].get()
                       : nullptr;
  if (CurrentResults && !CurrentResults->empty()) {
    int pick = 0;
    // Starts at 1 because pick is already 0, the fallback when no result is marked.
    for (size_t i = 1; i < CurrentResults->size(); ++i)
      if ((*CurrentResults)[i]->Chosen) {
        pick = static_cast<int>(i);
        break;
      }
    const TQuarvestTaxonData& t = *(*CurrentResults)[static_cast<size_t>(pick)];
    NameSearchEdit->setText(Q(t.DisplayName()));
    SetRows(static_cast<int>(CurrentResults->size()));
    SetApplyCaption(t.ScientificName, t.OtuName);
    ShowResultCount(t.BracketedName(), static_cast<int>(CurrentResults->size()));
    SelectResult(pick);
  } else {
    NameSearchEdit->setText(target >= 0 ? TaxaNamesComboBox->currentText() : QString());
    SetRows(0);
    DisableApply();
    SetStatus("");
  }
  Updating = false;
}

void TQuarvestSearchDlg::SearchIdFor(int32_t id, int index) {
  ClearResults();
  NameSearchEdit->setText(QString::number(id));
  SetStatus("");
  SetRows(0);
  DisableApply();
  Updating = true;
  // The index must be in place before the answer arrives, since TakeResults files by the current
  // combo box index. The guard keeps TaxaNamesComboBoxChange from replacing the ID just written to
  // the edit.
  TaxaNamesComboBox->setCurrentIndex(index >= 0 && index < TaxaNamesComboBox->count() ? index : -1);
  Updating = false;
  ProgressBar->setValue(0);
  ProgressTimer->start();
  SearchText = TaxaNamesComboBox->currentText().toStdString();
  auto thread = std::make_unique<TQuarvestApiThread>();
  thread->SetIdSearch(std::to_string(id));
  StartSearch(std::move(thread), true);
  update();
}

// Throws when OnNameMapped is unset. The apply handler in the constructor turns that into a
// message, while SaveActionExecute passes it on to its caller.
void TQuarvestSearchDlg::ApplyNameActionExecute() {
  if (!OnNameMapped) throw EKestError("Application error: missing UpdateQuarvestDataProc");
  const int r = SelectedResult();
  if (r >= 0) {
    ShowResultCount(SearchText, static_cast<int>(CurrentResults->size()));
    // Leaves one marked result in the list; TaxaNamesComboBoxChange and SelectTarget look for that
    // mark when the target comes back.
    for (auto& t : *CurrentResults) t->Chosen = false;
    TQuarvestTaxonData& chosen = *(*CurrentResults)[static_cast<size_t>(r)];
    chosen.Chosen = true;
    OnNameMapped(chosen);
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) hide();
    return;
  }
  if (NameSearchDrawGrid->rowCount() == 0)
    UI().ShowMessage("Please execute a new search to find a taxon name to apply");
  else
    UI().ShowMessage("Please select a taxon name search result to apply.");
}

void TQuarvestSearchDlg::SaveActionExecute() {
  if (SelectedResult() < 0) {
    SetStatus("Please select a search result to apply");
    return;
  }
  ApplyNameActionExecute();
}

void TQuarvestSearchDlg::GridContextPopup(const QPoint& pos) {
  const int row = NameSearchDrawGrid->rowAt(pos.y());
  // rowAt gives -1 below the last row, and no menu opens there.
  if (row >= 0 && CurrentResults && row < static_cast<int>(CurrentResults->size())) {
    // Selected first so that the menu's item applies the row under the mouse.
    NameSearchDrawGrid->selectRow(row);
    PopupMenu1->popup(NameSearchDrawGrid->viewport()->mapToGlobal(pos));
  }
}

}  // namespace kest
