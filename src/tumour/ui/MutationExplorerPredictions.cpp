// The predictions page of the mutation explorer: the table over the records, query files and their
// cache, the retrieval of the predictions, find, copy and export.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/GridColumnResizer.h"
#include "core/ui/MultiStageProgressForm.h"
#include "core/ui/QtText.h"
#include "data/VS_SeqDataExplorer.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "results/ui/SaveFilePrompts.h"
#include "shell/ActiveData.h"
#include "tumour/MutationDataCache.h"
#include "tumour/ui/MutationDetailViewForm.h"
#include "tumour/ui/MutationDialogs.h"
#include "tumour/ui/MutationExplorerForm.h"
#include "tumour/ui/PredictionsModel.h"

namespace kest {

namespace {

// Shows mutation predictions in a table and runs the query that fills it. A query file is cached
// in pieces by one worker thread, DataCacheDone hands the pieces to a second worker through
// RequestState, and QueryThreadTerminated feeds the collected replies to ProcessReply, which adds
// rows to Predictions. Upload state and replies in RequestState are shared with the workers and
// are touched here under VorelUploadLock and VorelReplyLock. Table rows are counted from 1 in the
// selection, painting and copy code, while Predictions and the model count from 0. Find, copy and
// both exports work on the records in Predictions, and the exports and copy take the same cell
// texts that the table shows.
const QColor kOddRowColor(233, 233, 233);
const QColor kEvenRowColor(248, 248, 247);
const QColor kFocusRowColor(23, 133, 166);
const QColor kSelectionColor(160, 199, 210);

// Both sides are narrowed to float before the comparison, so a marker that was stored in single
// precision and widened again still matches.
bool IsMissing(double v) {
  return std::fabs(static_cast<float>(v) - static_cast<float>(MissingValue)) <= 1e-6;
}

// Runs a worker's call on the GUI thread and waits for it; nothing when the window has gone.
void RunOnWindow(QPointer<TMutationExplorerForm> window, const std::function<void()>& call) {
  // The blocking connection lets the lambda hold the call by reference, since this frame outlives
  // it. It must be used from a worker only: Qt deadlocks when a blocking queued call is made from
  // the thread that has to run it.
  QMetaObject::invokeMethod(
      qApp,
      [window, &call] {
        // The window is tested here, on the GUI thread, because it can be destroyed between the
        // posting of the call and its run.
        if (window) call();
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace

// Rows painted in the table's colours: the selection's top row and the other selected rows, odd and even.
class TPredictionsDelegate : public QStyledItemDelegate {
 public:
  explicit TPredictionsDelegate(TMutationExplorerForm* form) : QStyledItemDelegate(form), FForm(form) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows count from 1 here to match SelectionTop and RowInSelection, so the first record is odd.
    const int row = index.row() + 1, col = index.column();
    QColor back, fore = Qt::black;
    QFont font = option.font;
    const int top = FForm->SelectionTop();
    const QModelIndexList selected = FForm->PredictionsDrawGrid->selectionModel()->selectedIndexes();
    // Starts one past the last column, 18, so that the leftmost selected column is found by taking
    // minimums. A selection that reaches column 0 gives left 0 and is then painted like unselected
    // rows.
    int left = 19;
    for (const QModelIndex& i : selected) left = std::min(left, i.column());
    if (col == 0) {
      back = QApplication::palette().button().color();
      fore = QColor(0x80, 0, 0);
      font.setBold(true);
    } else if (FForm->RowInSelection(row) && left != 0) {
      // The whole row is coloured even if only some of its cells are selected; the bold font alone
      // marks the leftmost selected column. With rows 3 to 5 selected, row 3 gets the focus colour
      // and rows 4 and 5 the selection colour.
      back = row == top ? kFocusRowColor : kSelectionColor;
      fore = Qt::white;
      font.setBold(col == left);
    } else {
      back = row % 2 ? kOddRowColor : kEvenRowColor;
    }
    p->save();
    p->fillRect(option.rect, back);
    p->setPen(fore);
    p->setFont(font);
    p->drawText(option.rect.adjusted(2, 2, -2, 0), index.data(Qt::TextAlignmentRole).toInt(),
                index.data(Qt::DisplayRole).toString());
    p->restore();
  }

 private:
  TMutationExplorerForm* FForm;
};

// Creates the view, model and delegate. setModel gives the view a new selection model, so the
// selection signals can be connected only after it; replacing the model later would drop these
// connections.
void TMutationExplorerForm::BuildPredictionsGrid() {
  PredictionsDrawGrid = new QTableView;
  PredictionsDrawGrid->setObjectName(QStringLiteral("PredictionsDrawGrid"));
  PredictionsModel = new TPredictionsModel(this);
  PredictionsDrawGrid->setModel(PredictionsModel);
  PredictionsDrawGrid->setItemDelegate(new TPredictionsDelegate(this));
  PredictionsDrawGrid->verticalHeader()->hide();
  PredictionsDrawGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  PredictionsDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette pal = PredictionsDrawGrid->palette();
  pal.setColor(QPalette::Base, kOddRowColor);
  PredictionsDrawGrid->setPalette(pal);
  connect(PredictionsDrawGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { PredictionsSelectionChanged(); });
  // The current cell can move without a change of the selected set, so both signals lead to the
  // same handler. It may therefore run twice for one click and has to stay repeatable.
  connect(PredictionsDrawGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { PredictionsSelectionChanged(); });
  connect(PredictionsDrawGrid, &QTableView::doubleClicked, this, [this] { ShowDetailViewActionExecute(); });
}

// The index is the column number that GetCellText, GetColumnAlignment and the export also use, so
// a new or moved column must be changed in all of them. Column 0 is the marker column and has no
// title; a number outside 0 to 18 gives an empty string.
std::string TMutationExplorerForm::GetColumnHeader(int col) {
  static const char* const headers[19] = {"",
                                          "rsID",
                                          "Peptide ID",
                                          "mRNA ID",
                                          "AA Pos",
                                          "Reference (AA)",
                                          "Mutant (AA)",
                                          "Consensus",
                                          "Ezid",
                                          "Ezid P-value",
                                          "Polyphen-2 Original",
                                          "Polyphen-2 Balanced",
                                          "SIFT Original",
                                          "SIFT Balanced",
                                          "Ezid",
                                          "Polyphen-2",
                                          "SIFT",
                                          "Grantham Distance",
                                          "Blosum 62"};
  return col >= 0 && col < 19 ? headers[col] : std::string();
}

// Gives the text for one cell, used for painting, column fitting, copy and export alike. The score
// columns follow Precision, so with Precision 2 a score of 0.4567 reads 0.46 in the exported files
// too.
std::string TMutationExplorerForm::GetCellText(const TMutationDiagnosis& m, int col) const {
  const auto score = [this](double v) {
    // The format string is built on each call from Precision, for example "%.3f" when it is 3.
    // Missing scores become NA, which the workbook code then stores as text.
    return IsMissing(v) ? std::string("NA") : Format("%." + std::to_string(Precision) + "f", v);
  };
  switch (col) {
    case 1:
      return m.RsId;
    case 2:
      return m.PeptideId;
    case 3:
      return m.MrnaAccession;
    case 4:
      return IntToStr(m.AAPosition);
    case 5:
      return m.ReferenceAA;
    case 6:
      return m.MutantAA;
    case 7:
      return m.Consensus;
    case 8:
      return m.EzidPrediction;
    case 9:
      // The P-value keeps four decimals in scientific notation whatever Precision is, so
      // 0.00012345 reads 1.2345e-04 and small values do not shrink to zero.
      return IsMissing(m.EzidPValue) ? std::string("NA") : Format("%.4e", m.EzidPValue);
    case 10:
      return m.PolyPhen2Prediction;
    case 11:
      return m.PolyPhen2Balanced;
    case 12:
      return m.SiftPrediction;
    case 13:
      return m.SiftBalanced;
    case 14:
      return score(m.EzidImpact);
    case 15:
      return score(m.PolyPhen2Impact);
    case 16:
      return score(m.SiftImpact);
    case 17:
      return score(m.GranthamDistance);
    case 18:
      return score(m.Blosum62);
    default:
      return std::string();
  }
}

Qt::Alignment TMutationExplorerForm::GetColumnAlignment(int col) {
  switch (col) {
    case 0:
    case 4:
    case 5:
    case 8:
      return Qt::AlignHCenter;
    case 1:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

// Returns the topmost selected row counted from 1, or -1 when nothing is selected. The minimum is
// searched for because Qt does not return the selected indexes in sorted order.
int TMutationExplorerForm::SelectionTop() const {
  const QModelIndexList sel = PredictionsDrawGrid->selectionModel()->selectedIndexes();
  if (sel.isEmpty()) return -1;
  int top = sel.front().row();
  for (const QModelIndex& i : sel) top = std::min(top, i.row());
  return top + 1;
}

int TMutationExplorerForm::SelectionBottom() const {
  const QModelIndexList sel = PredictionsDrawGrid->selectionModel()->selectedIndexes();
  if (sel.isEmpty()) return -1;
  int bottom = sel.front().row();
  for (const QModelIndex& i : sel) bottom = std::max(bottom, i.row());
  return bottom + 1;
}

// Treats the selection as one block of rows from top to bottom. This holds because the grid uses
// ContiguousSelection; with a mode that allows gaps, unselected rows in between would count as
// selected.
bool TMutationExplorerForm::RowInSelection(int row) const {
  const int top = SelectionTop(), bottom = SelectionBottom();
  return top >= 0 && bottom >= 0 && row >= top && row <= bottom;
}

// Gives the record of the topmost selected row, or null when nothing is selected. The pointer
// belongs to Predictions and is valid only while that record stays in the list, which is why
// ClearTableActionExecute takes it from the detail view first.
const TMutationDiagnosis* TMutationExplorerForm::SelectedPrediction() const {
  const int r = SelectionTop();
  if (r > 0 && r <= static_cast<int>(Predictions.size()))
    return Predictions[static_cast<size_t>(r - 1)].get();
  return nullptr;
}

// Repaints the whole viewport, not just the changed cells: the delegate colours a full row by the
// extent of the selection, so one newly selected cell can change cells that Qt does not consider
// changed.
void TMutationExplorerForm::RedrawPredictions() {
  PredictionsDrawGrid->viewport()->update();
}

void TMutationExplorerForm::PredictionsSelectionChanged() {
  RedrawPredictions();
  Action("CopyAction")->setEnabled(PageControl->currentWidget() == PredictionDataPage && SelectionTop() > 0);
  try {
    // FollowSelection is off while the table is being cleared, which keeps the detail view from
    // being set again by the signals that the clearing itself raises.
    if (FollowSelection && MutationDetailViewForm())
      MutationDetailViewForm()->SetMutation(SelectedPrediction());
  } catch (const std::exception& e) {
    UI().ShowMessage("Error in MutationExplorer.SelectCell: " + std::string(e.what()));
  }
}

// Picks one sample text per column, the longest by character count among the title and the first
// rows, and lets the resizer derive the widths from these. Only about one screenful of rows is
// looked at, so the cost does not grow with the table, but a longer text further down does not
// widen its column.
void TMutationExplorerForm::FitPredictionColumns() {
  std::vector<std::string> samples(19);
  samples[0] = ">";
  for (int c = 1; c < 19; ++c) samples[static_cast<size_t>(c)] = GetColumnHeader(c);
  // Both lower bounds of 1 matter before the window is laid out: the inner one prevents a division
  // by zero and the outer one keeps at least one row in the count.
  const int visible =
      std::max(1, PredictionsDrawGrid->viewport()->height() /
                      std::max(1, PredictionsDrawGrid->verticalHeader()->defaultSectionSize()));
  const int n = std::min(static_cast<int>(Predictions.size()), visible + 1);
  for (int i = 0; i < n; ++i)
    for (int c = 1; c < 19; ++c) {
      std::string t = GetCellText(*Predictions[static_cast<size_t>(i)], c);
      // Two spaces stand for a margin at the right edge. In column 16 a score of 0.12 counts as
      // six characters and so replaces the four-character title SIFT as the sample.
      if (GetColumnAlignment(c) & Qt::AlignRight) t += "  ";
      if (t.size() > samples[static_cast<size_t>(c)].size()) samples[static_cast<size_t>(c)] = t;
    }
  TGridColumnResizer resizer;
  resizer.AutoSizeColumns(PredictionsDrawGrid, samples);
}

// Takes a row counted from 1 and a model column. The current index is set first and ClearAndSelect
// follows, so that exactly this one cell is selected at the end, whatever was selected before.
void TMutationExplorerForm::SelectFoundCell(int row, int col) {
  const QModelIndex idx = PredictionsModel->index(row - 1, col);
  PredictionsDrawGrid->setCurrentIndex(idx);
  PredictionsDrawGrid->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect);
  PredictionsDrawGrid->scrollTo(idx);
  RedrawPredictions();
}

void TMutationExplorerForm::IncreasePrecisionActionExecute() {
  // Precision stays within 0 to 10. The step from 9 to 10 disables this action, and each step up
  // enables the opposite one, since there is then room to go down.
  if (Precision < 10) ++Precision;
  Action("IncreasePrecisionAction")->setEnabled(Precision != 10);
  Action("DecreasePrecisionAction")->setEnabled(true);
  if (TMutationDetailViewForm* d = MutationDetailViewForm()) {
    // The detail view holds its own copy of the precision and is given the record again so that
    // its texts are rebuilt with the new value.
    d->Precision = Precision;
    d->SetMutation(SelectedPrediction());
  }
  RedrawPredictions();
}

void TMutationExplorerForm::DecreasePrecisionActionExecute() {
  if (Precision > 0) --Precision;
  Action("DecreasePrecisionAction")->setEnabled(Precision != 0);
  Action("IncreasePrecisionAction")->setEnabled(true);
  if (TMutationDetailViewForm* d = MutationDetailViewForm()) {
    d->Precision = Precision;
    d->SetMutation(SelectedPrediction());
  }
  RedrawPredictions();
}

void TMutationExplorerForm::BestFitColsActionExecute() {
  FitPredictionColumns();
}

void TMutationExplorerForm::SelectAllActionExecute() {
  if (Predictions.empty()) return;
  // Starts at column 1 because the delegate does not highlight rows once column 0 belongs to the
  // selection.
  const QItemSelection all(PredictionsModel->index(0, 1),
                           PredictionsModel->index(static_cast<int>(Predictions.size()) - 1, 18));
  PredictionsDrawGrid->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
  RedrawPredictions();
}

// Empties the table and puts the page back to its starting precision. The detail view and the
// selection let go of the records before these are destroyed, and the model is reset only after
// the list is empty.
void TMutationExplorerForm::ClearTableActionExecute() {
  // MasterViewBuilt stays set, so the next query goes through the append branch of ProcessReply.
  // The zero here is what makes that branch select the first new row and open the detail view
  // again.
  BatchesShown = 0;
  FollowSelection = false;
  if (TMutationDetailViewForm* d = MutationDetailViewForm()) {
    d->SetMutation(nullptr);
    d->hide();
  }
  PredictionsDrawGrid->selectionModel()->clear();
  Predictions.clear();
  PredictionsModel->Reset();
  UpdateActionStates();
  QueryFileName.clear();
  UpdateStatus("Table Cleared");
  Precision = 2;
  if (TMutationDetailViewForm* d = MutationDetailViewForm()) d->Precision = Precision;
  ShowCount();
  FollowSelection = true;
}

// Searches from a record counted from 0 and a column, selects the first hit and stores where the
// next search resumes. The start column applies to the first record only; later ones are searched
// from column 1.
void TMutationExplorerForm::FindFrom(int record, int column) {
  const std::string term = Trim(FindTerm);
  for (int i = std::max(record, 0); i < static_cast<int>(Predictions.size()); ++i) {
    const int c = Predictions[static_cast<size_t>(i)]->FindText(term, i == record ? column : 1);
    if (c < 0) continue;
    SelectFoundCell(i + 1, c);
    if (c == 18) {
      // After a hit in the last column the search resumes on the next record. A hit in record 4,
      // column 18 stores record 5, column 1, while a hit in column 7 stores record 4, column 8.
      FindRow = i + 1;
      FindColumn = 1;
    } else {
      FindRow = i;
      FindColumn = c + 1;
    }
    Action("FindNextAction")->setEnabled(true);
    return;
  }
  // Moves the resume position past the end, so that Find Next reports the miss again at once
  // instead of starting over from the top.
  FindRow = static_cast<int32_t>(Predictions.size());
  UI().ShowMessage("The search term \"" + FindTerm + "\" was not found");
}

void TMutationExplorerForm::FindActionExecute() {
  if (Predictions.empty()) return;
  if (FindDialog->exec() != QDialog::Accepted) return;
  // The term is replaced only when the dialog is accepted, so after a cancel Find Next goes on
  // with the previous one.
  FindTerm = FindDialog->Text();
  FindRow = 0;
  if (Trim(FindTerm).empty()) return;
  FindFrom(0, 1);
}

void TMutationExplorerForm::FindNextActionExecute() {
  if (Predictions.empty()) return;
  if (FindTerm.empty()) {
    FindActionExecute();
    return;
  }
  if (FindRow >= 0 && FindRow < static_cast<int>(Predictions.size()))
    FindFrom(FindRow, FindColumn);
  else
    UI().ShowMessage("The search term \"" + FindTerm + "\" was not found");
}

// Query files.

bool TMutationExplorerForm::ValidateQueryFile(const std::string& fileName) {
  try {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EKestError("The file could not be opened: " + fileName);
    int n = 1;
    for (std::string line; std::getline(in, line); ++n) {
      // The file is read in binary mode, where Windows line ends leave a carriage return on each
      // line; it is removed before the check and before the line is shown.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The first invalid line ends the check and is reported with its number, counted from 1. A
      // file without any lines passes.
      if (IsValidQueryLine(line)) continue;
      TVorelMessageDlg dlg(this);
      dlg.AddLine("Oh no! A failure occurred when validating the mutation data input file:");
      dlg.AddLine("Invalid data at line: " + std::to_string(n));
      dlg.AddLine(" ");
      dlg.AddLine(line);
      dlg.exec();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occurred when processing the input data file: " +
                     std::string(e.what()));
    return false;
  }
}

// Starts the first stage of a query, the worker that splits the input into cache files. The stop
// flag is cleared before the worker starts, so that a stop left over from an earlier query does
// not carry into this one.
void TMutationExplorerForm::StartCaching(const std::string& fileName, bool withCancel) {
  ProgressWindow->ShowBothLevels();
  ProgressWindow->StartNewOperation("Processing mutation data file", "Caching data");
  ProgressWindow->show();
  QueryFileName = fileName;
  EnsureDetailView();
  MutationDetailViewForm()->UpdateToolbarEnabled();
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
    RequestState->VorelUploadStopped = false;
  }
  QueryRunning = true;
  auto thread = std::make_unique<TDataCacheThread>(RequestState);
  thread->FileName = fileName;
  QPointer<TMutationExplorerForm> self(this);
  // The callbacks below hold a bare pointer to the window, so the worker must call them through
  // RunOnGui, which runs them on the GUI thread and skips them when the window has gone.
  thread->RunOnGui = [self](const std::function<void()>& call) { RunOnWindow(self, call); };
  thread->OnProgress = [this](int percent) { return DataCacheProgress(percent); };
  thread->OnDone = [this](const std::vector<std::string>& files,
                          const TDataCacheThread::TInvalidLines& invalid,
                          bool errors) { DataCacheDone(files, invalid, errors); };
  // OnCancelled is set only on request. ProcessQueryFile passes false, so its runs have no handler
  // for the clean-up in DataCacheCancelled.
  if (withCancel)
    thread->OnCancelled = [this](const std::vector<std::string>& files) { DataCacheCancelled(files); };
  TDataCacheThread::Start(std::move(thread));
}

void TMutationExplorerForm::ProcessQueryFile(const std::string& fileName) {
  try {
    // One is only a starting value; DataCacheDone replaces it with the number of cache files,
    // which is the number of replies to wait for.
    QueryCount = 1;
    RepliesDone = 0;
    FilesToDelete.push_back(fileName);
    StartCaching(fileName, false);
  } catch (const std::exception& e) {
    UI().ShowMessage("Error encountered during POST: " + std::string(e.what()));
  }
}

// Returns false when the progress window asks to stop. Caching fills the first quarter of the
// overall bar, so 80 percent cached shows as 20 overall; ProcessReply fills the remainder.
bool TMutationExplorerForm::DataCacheProgress(int percent) {
  if (!ProgressWindow->UpdateCurrentOpProgress(percent)) return false;
  return ProgressWindow->UpdateOverallProgress(percent / 4);
}

void TMutationExplorerForm::DataCacheDone(const std::vector<std::string>& files,
                                          const std::vector<std::pair<std::string, std::string>>& invalid,
                                          bool hasErrors) {
  if (hasErrors) {
    QueryRunning = false;
    ProgressWindow->SetIdle();
    ProgressWindow->hide();
    TVorelMessageDlg dlg(this);
    // A first entry named "Error" carries a failure of the check as a whole, with its message in
    // the second field. Otherwise the entries are pairs of line number and line text.
    if (!invalid.empty() && invalid.front().first == "Error") {
      dlg.AddLine("An error occurred when validating the input file:");
      dlg.AddLine(invalid.size() > 0 ? invalid.front().second : std::string());
    } else {
      dlg.AddLine("Validation of the input file failed.");
      dlg.AddLine(static_cast<int>(invalid.size()) >= kMaxReportedInvalidLines
                      ? "The following lines are not formatted correctly (only first " +
                            std::to_string(kMaxReportedInvalidLines) + " shown)"
                      : std::string("The following lines are not formatted correctly:"));
      for (size_t i = 0; i < invalid.size() && static_cast<int>(i) < kMaxReportedInvalidLines; ++i)
        dlg.AddLine(Format("Line: %-10s  Value: %s", invalid[i].first, invalid[i].second));
    }
    dlg.exec();
    EnableActions();
    return;
  }
  CacheFiles = files;
  // The cache files join the input file on the deletion list before the retrieval starts, so they
  // are recorded even if the launch fails.
  FilesToDelete.insert(FilesToDelete.end(), files.begin(), files.end());
  QueryCount = static_cast<int32_t>(files.size());
  if (!LaunchQueryThread()) UI().ShowMessage("Oops! An error occured when launching the query thread");
}

void TMutationExplorerForm::DataCacheCancelled(const std::vector<std::string>& files) {
  ProgressWindow->UpdateCurrentOpStatus("Cleaning up cached data");
  ProgressWindow->UpdateCurrentOpProgress(0);
  DisableActions();
  const size_t initial = files.size();
  std::vector<std::string> remaining = files;
  while (!remaining.empty()) {
    std::error_code ec;
    // The error code overload does not throw on a file system error, so a file that cannot be
    // removed is passed over and the loop goes on to the next one.
    std::filesystem::remove(remaining.front(), ec);
    remaining.erase(remaining.begin());
    ProgressWindow->UpdateCurrentOpProgress(
        static_cast<int>((1.0 - static_cast<double>(remaining.size()) / static_cast<double>(initial)) * 100));
  }
  QueryRunning = false;
  ProgressWindow->SetIdle();
  ProgressWindow->hide();
  EnableActions();
  UpdateStatus("Cleaned up cached data");
}

// Retrieval.

bool TMutationExplorerForm::LaunchQueryThread() {
  try {
    {
      // The flag and the queue are set together under one lock, and the replies and errors of an
      // earlier query are dropped, all before the worker starts. Otherwise it could find a stale
      // stop or mix old replies into the new result.
      std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
      RequestState->VorelUploadStopped = false;
      RequestState->VorelUploadQueue.assign(CacheFiles.begin(), CacheFiles.end());
    }
    {
      std::lock_guard<std::mutex> lock(RequestState->VorelReplyLock);
      RequestState->VorelReplies.clear();
      RequestState->VorelUploadErrors.clear();
    }
    FRepliesSeen = 0;
    AwaitingFirstReply = true;
    ProgressWindow->UpdateCurrentOpStatus("Retrieving predictions");
    UpdateStatus("Retrieving predictions");
    auto thread = std::make_unique<TVorelThread>(RequestState);
    QPointer<TMutationExplorerForm> self(this);
    // The worker posts its end and does not wait for the GUI. The window pointer is tested when
    // the posted call runs, since the window may have been closed in the meantime.
    thread->OnTerminate = [self](TVorelThread&) {
      QMetaObject::invokeMethod(
          qApp,
          [self] {
            if (self) self->QueryThreadTerminated();
          },
          Qt::QueuedConnection);
    };
    // The time-out measures silence, not total duration: it starts here and
    // ResponseQueueTimerTimer restarts it whenever the number of replies has grown.
    ResultsQueueTimeoutTimer->setInterval(VorelTimeoutMs());
    ResultsQueueTimeoutTimer->start();
    ResponseQueueTimer->start();
    TVorelThread::Start(std::move(thread));
    return true;
  } catch (const std::exception& e) {
    UI().ShowMessage("Failed to launch query thread: " + std::string(e.what()));
    return false;
  }
}

void TMutationExplorerForm::ResponseQueueTimerTimer() {
  // Replies are taken when the thread ends; each one that arrives restarts the retrieval time-out.
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelReplyLock);
    count = RequestState->VorelReplies.size();
  }
  if (count > FRepliesSeen) {
    FRepliesSeen = count;
    ResultsQueueTimeoutTimer->start();
  }
}

void TMutationExplorerForm::ResultsQueueTimeoutTimerTimer() {
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
    // Setting the flag is also what makes later replies harmless to the table: when the worker
    // ends, ProcessReply sees it and returns before adding rows.
    RequestState->VorelUploadStopped = true;
  }
  ResponseQueueTimer->stop();
  EndQuery();
  UI().ShowMessage("Predictions retrieval timed out. The server has not responded");
}

// Returns the window to its idle state after success, failure, time-out or cancel. It does not set
// the stop flag, so a caller that ends a query early has to do that as well.
void TMutationExplorerForm::EndQuery() {
  QueryRunning = false;
  ResultsQueueTimeoutTimer->stop();
  ProgressWindow->SetIdle();
  ProgressWindow->hide();
  EnableActions();
  if (TMutationDetailViewForm* d = MutationDetailViewForm()) d->UpdateToolbarEnabled();
}

void TMutationExplorerForm::QueryThreadTerminated() {
  // The timer must stop before the lock is taken below, because its handler runs on this same
  // thread and locks the same mutex.
  ResponseQueueTimer->stop();
  ResultsQueueTimeoutTimer->stop();
  std::vector<std::string> errors;
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelReplyLock);
    // Replies are handled in order of arrival while VorelReplyLock is held. ProcessReply takes
    // VorelUploadLock inside it, so code that needs both must lock in this order, and ProcessReply
    // itself must not take the reply lock.
    while (!RequestState->VorelReplies.empty()) {
      CurrentReply = std::move(RequestState->VorelReplies.front());
      HaveCurrentReply = true;
      RequestState->VorelReplies.erase(RequestState->VorelReplies.begin());
      ProcessReply();
    }
    errors.swap(RequestState->VorelUploadErrors);
  }
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
    // Read after the replies are handled, since ProcessReply may have set it. An error message is
    // then left out for a query that was already stopped or timed out.
    stopped = RequestState->VorelUploadStopped;
  }
  // A failed upload ends the query here, or it would wait for a reply that never comes.
  if (!errors.empty() && QueryRunning && RepliesDone < QueryCount) {
    EndQuery();
    if (!stopped) UI().ShowMessage("Oops! An error occurred when querying the server: " + errors.front());
  }
}

// Accepts a reply whose first line starts with "chr" or "NA" and does not contain "error" in any
// letter case. For an error line it overwrites that first line with a readable message, which
// ProcessReply then shows.
bool TMutationExplorerForm::IsValidReply() {
  try {
    if (CurrentReply.empty()) return false;
    const std::string s = UpperCase(Trim(CurrentReply.front()));
    const size_t p = s.find("ERROR");
    if (p != std::string::npos) {
      // Skips the five letters and one character after them, then everything up to a quote. From
      // ERROR: "BAD ID" this leaves BAD ID with its closing quote; the minimum keeps substr within
      // range when the line ends right after the word.
      std::string rest = s.substr(std::min(s.size(), p + 1 + 5));
      const size_t quote = rest.find('"');
      if (quote != std::string::npos) rest = rest.substr(quote + 1);
      CurrentReply.front() = "Oops! The Kest-MD server returned an error message instead of results: " + rest;
      return false;
    }
    const std::string& first = CurrentReply.front();
    return first.rfind("chr", 0) == 0 || first.rfind("NA", 0) == 0;
  } catch (const std::exception& e) {
    UI().ShowMessage("Oops! Kest-MD encountered an error: " + std::string(e.what()));
    return false;
  }
}

void TMutationExplorerForm::ShowCount() {
  FStatus1->setText(
      Q("  " + Format("Displaying %u prediction(s)", static_cast<int64_t>(Predictions.size())) + "   "));
}

// Handles the reply in CurrentReply: drops it if the query was stopped, ends the query if it is
// invalid, otherwise counts it, moves the progress and adds its rows. The last expected reply
// closes the query.
void TMutationExplorerForm::ProcessReply() {
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
    if (RequestState->VorelUploadStopped) return;
  }
  if (!IsValidReply()) {
    EndQuery();
    {
      std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
      // Stops the uploads and also makes the remaining replies of this query return at the top of
      // this method, so one bad reply gives at most one message.
      RequestState->VorelUploadStopped = true;
    }
    if (AwaitingFirstReply) {
      std::string text;
      for (const std::string& l : CurrentReply) text += l + "\n";
      if (CurrentReply.empty())
        UI().ShowMessage("Oops! The Kest-MD server did not return a valid response.");
      else if (!Trim(CurrentReply.front()).empty())
        UI().ShowMessage(CurrentReply.front());
      else
        UI().ShowMessage("Oops! The Kest-MD server did not return a valid response. " + text);
      AwaitingFirstReply = false;
    }
    return;
  }
  AwaitingFirstReply = false;
  ++RepliesDone;
  // Keeps the divisions below from dividing by zero. With 2 of 4 replies done the current bar
  // shows 50 and the overall bar 62, which is 150 / 4 = 37 plus the 25 of the caching stage.
  const int q = std::max(QueryCount, 1);
  bool goOn = ProgressWindow->UpdateCurrentOpProgress(RepliesDone * 100 / q);
  if (goOn) goOn = ProgressWindow->UpdateOverallProgress(RepliesDone * 75 / q + 25);
  // A cancel is noticed only here, between replies. The reply at hand is not added, but rows from
  // earlier replies stay in the table.
  if (!goOn) {
    {
      std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
      RequestState->VorelUploadStopped = true;
    }
    EndQuery();
    UpdateStatus("Cancelled - cleaned up thread pool");
    ShowCount();
    return;
  }
  PageControl->setCurrentWidget(PredictionDataPage);
  // Only the first accepted reply in the life of the window builds the view and fits the columns.
  // Later replies, including those of later queries, are appended, so columns the user has resized
  // are left alone.
  if (!MasterViewBuilt) {
    CreateMasterView();
    MasterViewBuilt = true;
  } else {
    try {
      const int first = static_cast<int>(Predictions.size());
      std::vector<std::unique_ptr<TMutationDiagnosis>> added;
      for (const std::string& line : CurrentReply) {
        TVorelRow values;
        // Rows are collected first and handed to the model in one call, so that the view is told
        // of the whole batch at once. Lines that do not parse are left out without a message.
        if (ParseRowValues(SplitVorelCommaText(line), values))
          added.push_back(std::make_unique<TMutationDiagnosis>(values));
      }
      PredictionsModel->Append(added);
      ShowCount();
      if (BatchesShown == 0 && !Predictions.empty()) {
        SelectFoundCell(first + 1, 1);
        ShowDetailViewActionExecute();
      }
      ++BatchesShown;
      if (RepliesDone == QueryCount) {
        UpdateStatus("Request completed");
        Action("ImportQueryDataFileAction")->setEnabled(true);
        if (TMutationDetailViewForm* d = MutationDetailViewForm()) d->UpdateToolbarEnabled();
        show();
        ShowDetailViewActionExecute();
      }
    } catch (const std::exception& e) {
      EndQuery();
      UI().ShowMessage("Oops. An error occured when updating the tree view: " + std::string(e.what()));
    }
  }
  if (RepliesDone == QueryCount) EndQuery();
}

// Fills the table from the first reply. It writes to Predictions directly and then resets the
// model, unlike the append branch of ProcessReply, and it raises BatchesShown so that the next
// reply does not move the selection.
void TMutationExplorerForm::CreateMasterView() {
  try {
    ProgressWindow->UpdateCurrentOpProgress(RepliesDone * 100 / std::max(QueryCount, 1));
    ++BatchesShown;
    const int first = static_cast<int>(Predictions.size());
    for (const std::string& line : CurrentReply) {
      TVorelRow values;
      if (ParseRowValues(SplitVorelCommaText(line), values))
        Predictions.push_back(std::make_unique<TMutationDiagnosis>(values));
      else
        UI().ShowMessage("Oops! An error occured when loading query results into the table");
    }
    PredictionsModel->Reset();
    ShowCount();
    if (!Predictions.empty()) {
      SelectFoundCell(first + 1, 1);
      EnsureDetailView();
      MutationDetailViewForm()->SetMutation(SelectedPrediction());
    }
    FitPredictionColumns();
    RedrawPredictions();
    if (RepliesDone == QueryCount) {
      ProgressWindow->SetIdle();
      ProgressWindow->hide();
      show();
      ShowDetailViewActionExecute();
      UpdateStatus("Request completed");
      Action("ImportQueryDataFileAction")->setEnabled(true);
      MutationDetailViewForm()->UpdateToolbarEnabled();
    }
  } catch (const std::exception& e) {
    UI().ShowMessage("Error in MutationExplorer.CreateMasterView: " + std::string(e.what()));
  }
}

// Export and copy.

std::unique_ptr<TExcelWrite> TMutationExplorerForm::BuildPredictionWorkbook() {
  TMultiStageProgressForm progress(this);
  progress.CancelButton()->setEnabled(false);
  progress.show();
  progress.StartNewOperation("Exporting to Excel", "Preparing Data");
  auto book = std::make_unique<TExcelWrite>("Kest_MD Data");
  book->SetIsSpreadsheet(true);
  constexpr TColor kWhite = 0xFFFFFF;
  try {
    for (int c = 1; c < 19; ++c) book->Add(GetColumnHeader(c), kWhite);
    book->WriteLine(0, "A");
    progress.UpdateOverallProgress(1);
    const size_t n = Predictions.size();
    for (size_t i = 0; i < n; ++i) {
      for (int c = 1; c < 19; ++c) {
        const std::string text = GetCellText(*Predictions[i], c);
        int32_t iv = 0;
        Extended dv = 0;
        // Selected columns are stored as numbers when their text parses, so position "152" becomes
        // the integer 152. Text that does not parse, such as NA, is stored as it stands.
        if ((c == 1 || c == 3 || c == 4) && TryStrToInt(text, iv))
          book->Add(static_cast<int64_t>(iv), kWhite);
        else if ((c == 2 || (c >= 5 && c <= 10) || c == 12 || c == 14 || c == 16) && TryStrToFloat(text, dv))
          book->Add(static_cast<double>(dv), kWhite);
        else
          book->Add(text, kWhite);
      }
      book->WriteLine(0, "A");
      progress.UpdateCurrentOpProgress(static_cast<int>(i * 100 / n));
    }
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occurred when writing the Excel file: " + std::string(e.what()));
  }
  return book;
}

void TMutationExplorerForm::CopyActionExecute() {
  const int top = SelectionTop(), bottom = SelectionBottom();
  if (top < 0 || bottom < 0) return;
  const auto book = BuildPredictionWorkbook();
  book->SetCsvFullPrecision(false);  // a copy carries the table as the window shows it
  const auto lines = book->GetTabDelimitedList();
  std::string text;
  // The title line has index 0, so a row number counted from 1 is directly the index of its line.
  // Whole rows are copied even when only some of their cells are selected.
  for (int i = top; i <= bottom && i < lines->Count(); ++i) text += (*lines)[i] + "\r\n";
  QApplication::clipboard()->setText(Q(Trim(text)));
}

std::string TMutationExplorerForm::AskSaveFile(const std::string& title, const TStringList& filters) {
  // A host that supplies its own chooser takes precedence over the standard dialog. It gets the
  // filters as one string of names and patterns, such as "CSV files (*.csv)|*csv|All files
  // (*.*)|*.*". The callers treat an empty result as no export.
  if (MutationExplorerHost().ChooseSaveFile) {
    std::string joined;
    for (int i = 0; i < filters.Count(); ++i)
      joined += (i ? "|" : "") + filters.Names(i) + "|" + filters.ValueFromIndex(i);
    return MutationExplorerHost().ChooseSaveFile(title, joined);
  }
  std::string fileName;
  AskForSaveFileName(&filters, fileName);
  return fileName;
}

void TMutationExplorerForm::ExportCSVActionExecute() {
  std::string fileName;
  try {
    fileName = AskSaveFile("Export Table to a CSV File",
                           TStringList{"CSV files (*.csv)=*csv", "All files (*.*)=*.*"});
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occured when displaying the save dialog: " + std::string(e.what()));
    return;
  }
  if (fileName.empty()) return;
  // The extension is replaced whatever was typed, so table.txt is written as table.csv. An empty
  // table is exported too and yields just the title line.
  fileName = ChangeFileExt(fileName, ".csv");
  try {
    const auto book = BuildPredictionWorkbook();
    book->GetCsvList()->SaveToFile(fileName);
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occurred when writing the csv file: " + std::string(e.what()));
  }
}

void TMutationExplorerForm::ExportExcelActionExecute() {
  if (Predictions.empty()) {
    UI().ShowMessage("Oops! There is no data yet to export");
    return;
  }
  std::string fileName;
  try {
    fileName = AskSaveFile("Export Table to Excel File",
                           TStringList{"Excel files (*.xls, *.xlsx)=*xls;*xlsx", "All files (*.*)=*.*"});
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occured when displaying the save dialog: " + std::string(e.what()));
    return;
  }
  if (fileName.empty()) return;
  // The file is written in the xls format below, so a name such as table.xlsx is changed to
  // table.xls to agree with its content.
  fileName = ChangeFileExt(fileName, ".xls");
  const auto book = BuildPredictionWorkbook();
  try {
    TMultiStageProgressForm progress(this);
    progress.CancelButton()->setEnabled(false);
    progress.show();
    progress.StartNewOperation("Exporting to Excel", "Preparing Data");
    progress.UpdateCurrentOpStatus("Launching Excel Writer");
    QAction* onTop = Action("ToggleDetailsOnTopAction");
    // The earlier state is remembered before the action is triggered, because triggering a
    // checkable action flips it.
    KeepOnTopBeforeExport = onTop->isChecked();
    if (KeepOnTopBeforeExport) onTop->trigger();
    book->SetFitColumnWidths(true);
    if (!book->SaveFile(fileName, oftXls)) throw EKestError(book->LastError());
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occurred when writing the Excel file: " + std::string(e.what()));
  }
}

// The sequence data explorer's road.

void AddSiteQueryCommand(QMainWindow* sequenceExplorer, const std::string& peptide) {
  if (!sequenceExplorer) return;
  // The object name identifies the command on later calls, so the menu is added once per window
  // and further calls only renew the peptide.
  QAction* action = sequenceExplorer->findChild<QAction*>(QStringLiteral("MutationSiteQueryAction"));
  if (!action) {
    QMenu* menu = sequenceExplorer->menuBar()->addMenu(QStringLiteral("&Diagnose"));
    action = menu->addAction(QStringLiteral("Diagnose Substitutions at Site..."));
    action->setObjectName(QStringLiteral("MutationSiteQueryAction"));
    auto* explorer = qobject_cast<TV_SeqDataExplorer*>(sequenceExplorer);
    QObject::connect(action, &QAction::triggered, sequenceExplorer, [explorer, action] {
      if (!explorer || !explorer->View()) return;
      // The peptide is read when the command runs, not when it is connected, so it is the one
      // given by the latest call of AddSiteQueryCommand.
      const std::string pep = action->property("peptide").toString().toStdString();
      const int32_t site = explorer->View()->CurrentSite;
      if (site < 1) {
        UI().ShowMessage("Please choose a site in the alignment first");
        return;
      }
      // Coding sequences are shown by nucleotide: the variant's position is its codon's.
      const int32_t position = ActiveData().IsNucleotideData() ? (site + 2) / 3 : site;
      std::string residues;
      if (!UI().InputQuery(
              "Diagnose Substitutions",
              "Mutant amino acid(s) at position " + std::to_string(position) + " of " + pep + ":", residues))
        return;
      std::string lines;
      // Each recognised letter gives one query line with peptide, position and residue. An input
      // of "kx" at position 12 gives a single line ending in "12 K", since X is not among the
      // twenty letters; commas and spaces drop out the same way.
      for (char c : UpperCase(residues))
        if (std::string("ACDEFGHIKLMNPQRSTVWY").find(c) != std::string::npos)
          lines += pep + " " + std::to_string(position) + " " + std::string(1, c) + "\n";
      if (lines.empty()) {
        UI().ShowMessage("Please give one or more amino acid letters");
        return;
      }
      const std::string file = NewVorelTempFile("site_query.txt");
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before ProcessQueryFile hands it to the caching worker.
      std::ofstream(file, std::ios::binary) << lines;
      EnsureMutationExplorerForm()->ProcessQueryFile(file);
    });
  }
  action->setProperty("peptide", Q(peptide));
}

}  // namespace kest
