/*
 * Edits a table that pairs each gene tree taxon with a species name. Model holds the data and the
 * grid mirrors it: typed edits are written back through itemChanged, while import, paste, copy and
 * cleaning change Model first and then call RefreshGrid. FFilling is raised while code fills or
 * selects cells, so that the grid's signals are not taken for user actions. Selections travel as
 * one rectangle with rows counted from 1 and row 0 for the header, whereas Model's vectors and the
 * grid count from 0. Cleaning of names runs in a child dialog through callbacks, with
 * SpeciesBackup as the state to return to.
 */
#include "treebuild/ui/SpeciesMapDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/IniPropStorage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/ui/ButtonPictures.h"
#include "core/ui/HelpKey.h"
#include "core/ui/QtText.h"
#include "shell/RememberedFolder.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/ui/CleanSpeciesNamesDlg.h"

namespace kest {

namespace {

// Species cells of the selection in the pale highlight, taxa in button face, with grey text for taxa.
class TMapCellDelegate : public QStyledItemDelegate {
 public:
  // The grid is both the parent and the stored pointer, so the delegate is deleted along with the
  // grid it reads the cursor from.
  explicit TMapCellDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
  // Paints the whole cell itself without calling the base class, so background, grid lines and
  // text all have to be drawn here.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    painter->fillRect(
        r, selected ? (index.column() == 1 ? QColor(0xBA, 0xE6, 0xEB) : option.palette.button().color())
                    : QColor(Qt::white));
    // Only the right and bottom edges are drawn; the neighbouring cells supply the other two,
    // which keeps the lines one pixel wide.
    painter->setPen(QColor(0xC0, 0xC0, 0xC0));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(index.column() == 0 ? option.palette.color(QPalette::Disabled, QPalette::Text)
                                        : QColor(Qt::black));
    painter->drawText(r.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    // The taxon of the grid cursor's row is marked on its left edge.
    if (index.column() == 0 && index.row() == FGrid->currentRow()) {
      painter->setPen(QColor(0x00, 0x80, 0x00));
      painter->drawLine(r.topLeft(), r.bottomLeft());
    }
  }

 private:
  QTableWidget* FGrid;
};

}  // namespace

// Builds the actions first, because the menus and the toolbar share them, then the grid and
// buttons, and connects the signals last.
TSpeciesMapDlg::TSpeciesMapDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TSpeciesMapDlg");
  WatchButtonPictures(this);
  setWindowTitle("Gene to Species Mapping");
  setModal(true);
  auto make = [this](const char* text, const char* hint) {
    auto* a = new QAction(text, this);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
  };
  ImportDataAction = make("Import", "Import the taxa to species mapping from a text file");
  ExportDataAction = make("Export", "Export the taxa to species mapping to a text file");
  SaveAction = make("&Save...", "Save the taxa to species mapping");
  CopyAction = make("Copy", "Copy selected items to the clip board");
  PasteAction = make("Paste", "Paste selected to the grid");
  SelectAllAction = make("Select All", "Select all text");
  CopySelectedToRightAction = make("&Selected Taxa", "Copy selected taxa to the right");
  CopyAllToRightAction = make("&All Taxa", "Copy all taxa names to the right");
  CleanSpeciesNamesAction =
      make("C&lean Species Names...", "Remove unwanted tokens/characters from species names");
  SearchUpAction = make("Search &Up", "Search keyword up");
  SearchDownAction = make("Search &Down", "Search keyword down");
  HelpContentsAction = make("&Contents...", "Display the application help contents");

  auto* layout = new QVBoxLayout(this);
  MainMenu = new QMenuBar(this);
  QMenu* file = MainMenu->addMenu("File");
  file->addActions({ImportDataAction, ExportDataAction, SaveAction});
  QMenu* edit = MainMenu->addMenu("&Edit");
  edit->addActions({SearchUpAction, SearchDownAction});
  QMenu* copyTo = edit->addMenu("&Copy Taxa Names to Species");
  copyTo->addActions({CopyAllToRightAction, CopySelectedToRightAction});
  edit->addAction(CleanSpeciesNamesAction);
  MainMenu->addMenu("Help")->addAction(HelpContentsAction);
  layout->setMenuBar(MainMenu);
  connect(HelpContentsAction, &QAction::triggered, this, [this] { ShowWindowHelp(this); });
  InstallHelpKey(this, 3094);

  ToolBar = new QToolBar(this);
  ToolBar->addActions({ImportDataAction, ExportDataAction, CopyAction, PasteAction, SelectAllAction,
                       CopySelectedToRightAction, CopyAllToRightAction, CleanSpeciesNamesAction});
  ToolBar->addSeparator();
  SearchEdit = new QLineEdit(this);
  SearchEdit->setObjectName("SearchEdit");
  // The text is restored from the same section and key that SaveSearchText writes. It is kept
  // untrimmed here, and SearchStep trims it before use.
  SearchEdit->setText(Q(TIniPropStorage("TSpeciesMapDlg").ReadString("SearchEdit", " Find")));
  SearchEdit->setMaximumWidth(160);
  ToolBar->addWidget(SearchEdit);
  SearchUpBtn = new QToolButton(this);
  SearchUpBtn->setDefaultAction(SearchUpAction);
  // setDefaultAction copies the action's text to the button, so the short caption has to be set
  // after it.
  SearchUpBtn->setText("Up");
  SearchDownBtn = new QToolButton(this);
  SearchDownBtn->setDefaultAction(SearchDownAction);
  SearchDownBtn->setText("Down");
  ToolBar->addWidget(SearchUpBtn);
  ToolBar->addWidget(SearchDownBtn);
  layout->addWidget(ToolBar);

  DrawGrid = new QTableWidget(0, 2, this);
  DrawGrid->setObjectName("DrawGrid");
  DrawGrid->setHorizontalHeaderLabels({"Gene Name", "Species Name"});
  QFont bold = DrawGrid->horizontalHeader()->font();
  bold.setBold(true);
  bold.setUnderline(true);
  DrawGrid->horizontalHeader()->setFont(bold);
  DrawGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  DrawGrid->verticalHeader()->hide();
  // Contiguous selection keeps the selected cells in one block, which fits the single rectangle
  // that Selection returns.
  DrawGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  DrawGrid->setItemDelegate(new TMapCellDelegate(DrawGrid));
  // These triggers apply to the species column only in effect, as RefreshGrid creates the taxon
  // cells without the editable flag.
  DrawGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  layout->addWidget(DrawGrid);

  auto* lower = new QHBoxLayout();
  CancelBtn = new QPushButton("Cancel", this);
  SaveBtn = new QPushButton("Save", this);
  // Without this, Enter in the search field would also press one of the dialog's buttons instead
  // of just starting a search.
  CancelBtn->setAutoDefault(false);
  SaveBtn->setAutoDefault(false);
  lower->addStretch();
  lower->addWidget(CancelBtn);
  lower->addWidget(SaveBtn);
  lower->addStretch();
  layout->addLayout(lower);
  resize(800, 480);

  // One cleaning dialog is created with this window and reused; it is shown and hidden, and its
  // three callbacks do their work on this object's Model.
  CleanDlg = new TCleanSpNamesDlg(this);
  CleanDlg->OnApply = [this](TCleanSpNamesDlg&) { ApplyCleaning(); };
  CleanDlg->OnRevert = [this](TCleanSpNamesDlg&) { RevertSpecies(); };
  CleanDlg->OnDone = [this](TCleanSpNamesDlg&) { FinishCleaning(); };

  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveActionExecute(); });
  const std::vector<std::pair<QAction*, void (TSpeciesMapDlg::*)()>> handlers = {
      {ImportDataAction, &TSpeciesMapDlg::ImportDataActionExecute},
      {ExportDataAction, &TSpeciesMapDlg::ExportDataActionExecute},
      {SaveAction, &TSpeciesMapDlg::SaveActionExecute},
      {CopyAction, &TSpeciesMapDlg::CopyActionExecute},
      {PasteAction, &TSpeciesMapDlg::PasteActionExecute},
      {SelectAllAction, &TSpeciesMapDlg::SelectAllActionExecute},
      {CopySelectedToRightAction, &TSpeciesMapDlg::CopySelectedToRightActionExecute},
      {CopyAllToRightAction, &TSpeciesMapDlg::CopyAllToRightActionExecute},
      {CleanSpeciesNamesAction, &TSpeciesMapDlg::CleanSpeciesNamesActionExecute},
  };
  for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler);
  connect(SearchUpAction, &QAction::triggered, this, [this] { SearchStep(false); });
  connect(SearchDownAction, &QAction::triggered, this, [this] { SearchStep(true); });
  // Carries a typed species name into Model. Changes made by RefreshGrid are skipped, since they
  // come from Model already, and the row check guards against a species list shorter than the
  // grid.
  connect(DrawGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (FFilling || item->column() != 1) return;
    const auto row = static_cast<size_t>(item->row());
    if (row < Model.Species.size()) Model.Species[row] = item->text().toStdString();
  });
  // A selection made by the user covers data rows only, so it drops the header mark. SelectCells
  // raises FFilling to keep the mark it is about to set.
  connect(DrawGrid, &QTableWidget::itemSelectionChanged, this, [this] {
    if (!FFilling) FHeaderSelected = false;
  });
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { SearchStep(true); });
}

// The cleaning dialog is a child and is deleted by the base class destructor, after this class's
// own members are gone. Clearing OnDone keeps it from calling FinishCleaning at that point. The
// search text is saved here while SearchEdit still exists.
TSpeciesMapDlg::~TSpeciesMapDlg() {
  if (CleanDlg) CleanDlg->OnDone = nullptr;
  SaveSearchText();
}

void TSpeciesMapDlg::SaveSearchText() const {
  TIniPropStorage("TSpeciesMapDlg").WriteString("SearchEdit", SearchEdit->text().toStdString());
}

// Loads the taxa together with what the model takes from the saved map. If that throws, the taxa
// are still shown, each with an empty species name, so the two lists keep equal length and the
// user can fill them in.
void TSpeciesMapDlg::SetTaxaNames(const std::vector<std::string>& names) {
  try {
    Model.SetTaxaNames(names, SavedSpeciesMapPath());
  } catch (const std::exception&) {
    Model.Taxa = names;
    Model.Species.assign(names.size(), std::string());
  }
  RefreshGrid();
  // Starts the cursor on the first species cell, ready for typing; with no taxa there is no cell
  // to go to.
  if (!names.empty()) DrawGrid->setCurrentCell(0, 1);
}

// Redraws the grid from Model and must follow each change made to Model by code. Existing cells
// are reused and only missing ones are created, so it can be called repeatedly with any number of
// taxa.
void TSpeciesMapDlg::RefreshGrid() {
  FFilling = true;
  DrawGrid->setRowCount(static_cast<int>(Model.Taxa.size()));
  for (size_t i = 0; i < Model.Taxa.size(); ++i) {
    auto* taxon = DrawGrid->item(static_cast<int>(i), 0);
    if (!taxon) {
      taxon = new QTableWidgetItem();
      // Leaving out the editable flag makes the gene name read-only while it can still be selected
      // and copied.
      taxon->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      DrawGrid->setItem(static_cast<int>(i), 0, taxon);
    }
    taxon->setText(Q(Model.Taxa[i]));
    auto* species = DrawGrid->item(static_cast<int>(i), 1);
    if (!species) {
      species = new QTableWidgetItem();
      DrawGrid->setItem(static_cast<int>(i), 1, species);
    }
    // A species list shorter than the taxa shows as empty cells instead of being read past its
    // end.
    species->setText(Q(i < Model.Species.size() ? Model.Species[i] : std::string()));
  }
  FFilling = false;
  DrawGrid->viewport()->update();
}

// Gives the selection as one rectangle with columns 0 and 1 and rows counted from 1. Grid rows 2
// to 4 come back as Top 3 and Bottom 5.
TMapSelection TSpeciesMapDlg::Selection() const {
  TMapSelection sel;
  const QList<QTableWidgetSelectionRange> ranges = DrawGrid->selectedRanges();
  if (ranges.isEmpty()) {
    // The grid cursor alone counts as a one-cell selection.
    if (DrawGrid->currentRow() >= 0)
      sel = {DrawGrid->currentColumn(), DrawGrid->currentRow() + 1, DrawGrid->currentColumn(),
             DrawGrid->currentRow() + 1};
    return sel;
  }
  sel = {ranges[0].leftColumn(), ranges[0].topRow() + 1, ranges[0].rightColumn(), ranges[0].bottomRow() + 1};
  // Several ranges are merged into the smallest rectangle that encloses them all.
  for (const auto& r : ranges) {
    sel.Left = std::min(sel.Left, r.leftColumn());
    sel.Right = std::max(sel.Right, r.rightColumn());
    sel.Top = std::min(sel.Top, r.topRow() + 1);
    sel.Bottom = std::max(sel.Bottom, r.bottomRow() + 1);
  }
  // The grid cannot select its header, so the flag set by SelectCells is what turns Top into 0.
  if (FHeaderSelected) sel.Top = 0;
  return sel;
}

// Takes the same coordinates as Selection returns. With 5 rows, SelectCells(0, 0, 1, 5) selects
// grid rows 0 to 4 in both columns and marks the header as selected. A bottom beyond the last row
// is cut to it, and a bottom below 1 just clears the selection.
void TSpeciesMapDlg::SelectCells(int left, int top, int right, int bottom) {
  FFilling = true;
  DrawGrid->clearSelection();
  if (bottom >= 1 && DrawGrid->rowCount() > 0)
    DrawGrid->setRangeSelected(QTableWidgetSelectionRange(std::max(top, 1) - 1, left,
                                                          std::min(bottom, DrawGrid->rowCount()) - 1, right),
                               true);
  // Set while FFilling is still raised, so the selection signals sent above cannot reset it.
  FHeaderSelected = top == 0;
  FFilling = false;
  DrawGrid->viewport()->update();
}

bool TSpeciesMapDlg::ValidateSpeciesNames() {
  // The index counts from 0 and so serves directly as the grid row; a negative one means that no
  // name is missing.
  const int32_t missing = Model.FirstMissingSpecies();
  if (missing < 0) return true;
  DrawGrid->setCurrentCell(missing, 1);
  DrawGrid->setFocus();
  UI().ShowMessage("All taxa require a species name");
  return false;
}

// An incomplete map is neither written nor accepted: the dialog stays open with the cursor on the
// first empty species cell.
void TSpeciesMapDlg::SaveActionExecute() {
  if (!ValidateSpeciesNames()) return;
  SaveSpeciesMapInBackground(SavedSpeciesMapPath(), Model.GetMap());
  accept();
}

// Reads the mapping lines and lets Model match them. A cancelled dialog, or none installed, gives
// an empty file name and changes nothing.
void TSpeciesMapDlg::ImportDataActionExecute() {
  try {
    const auto& open = GeneDupsDialogs().OpenFile;
    const std::string fileName = open ? open("Please select a taxa to species mapping file",
                                             "Text files|*.txt|All files|*", "txt", RememberedFolder())
                                      : std::string();
    if (fileName.empty()) return;
    TStringList lines;
    lines.LoadFromFile(fileName);
    TStringList pairs;
    for (const std::string& line : lines)
      if (!line.empty()) pairs.Add(line);
    std::string message;
    // An import that fails midway may already have changed Model, so the grid is refreshed before
    // the error goes on to the outer handler, which shows it.
    try {
      message = Model.ImportLines(pairs);
    } catch (...) {
      RefreshGrid();
      throw;
    }
    RefreshGrid();
    // Reached only when the import did not throw, so a failed one leaves the remembered folder as
    // it was.
    SetRememberedFolder(std::filesystem::path(fileName).parent_path().string());
    if (!message.empty()) UI().ShowMessage(message);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
}

// Writes the current pairs without requiring that each taxon has a species, so unfinished work can
// be exported, unlike with Save.
void TSpeciesMapDlg::ExportDataActionExecute() {
  try {
    const auto& save = GeneDupsDialogs().SaveFile;
    const std::string fileName =
        save ? save("Please specify a file to save to", RememberedFolder()) : std::string();
    if (fileName.empty()) return;
    std::error_code ec;
    // The error code form of exists does not throw; if the check itself fails, the file counts as
    // absent and no question is asked. No is the default answer, so a stray Enter does not
    // overwrite.
    if (std::filesystem::exists(fileName, ec) &&
        UI().MessageDlg("", "That file already exists. Are you sure you want to over write it?",
                        mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
      return;
    TStringList lines;
    lines.AddStrings(Model.GetMap());
    lines.SaveToFile(fileName, "\r\n");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
}

void TSpeciesMapDlg::CopyActionExecute() {
  const std::string text = Model.CopyText(Selection());
  // An empty result leaves the clipboard's present content alone.
  if (!text.empty() && GeneDupsDialogs().SetClipboard) GeneDupsDialogs().SetClipboard(text);
}

// Model decides where the text goes from the current selection. The grid is refreshed even when a
// message came back, so it shows whatever Model now holds.
void TSpeciesMapDlg::PasteActionExecute() {
  const std::string text = GeneDupsDialogs().GetClipboard ? GeneDupsDialogs().GetClipboard() : std::string();
  if (text.empty()) return;
  const std::string message = Model.Paste(text, Selection());
  if (!message.empty()) UI().ShowMessage(message);
  RefreshGrid();
}

void TSpeciesMapDlg::SelectAllActionExecute() {
  // Top 0 takes in the header row, and columns 0 to 1 cover both names.
  SelectCells(0, 0, 1, static_cast<int>(Model.Taxa.size()));
}

// Uses only the rows of the selection for counting and asks first if names already filled in would
// be lost; with k at 0 the copy goes ahead without a question.
void TSpeciesMapDlg::CopySelectedToRightActionExecute() {
  const TMapSelection sel = Selection();
  if (sel.Left < 0 || sel.Top < 0 || sel.Bottom < 1) return;
  const int32_t k = Model.CountSpeciesInRows(sel);
  if (k > 0 && UI().MessageDlg("", std::to_string(k) + " species name(s) will be overwritten. Is this ok?",
                               mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
    return;
  Model.CopyTaxaToSpecies(sel);
  RefreshGrid();
}

void TSpeciesMapDlg::CopyAllToRightActionExecute() {
  if (Model.Taxa.empty()) return;
  if (Model.HasAnySpeciesName() &&
      UI().MessageDlg("", "One or more species names will be overwritten. Is this ok?", mtConfirmation,
                      {mbYes, mbNo}, mbNo) != mrYes)
    return;
  Model.CopyAllTaxaToSpecies();
  RefreshGrid();
}

// Settles which rows the cleaning will work on before its dialog opens, and returns false if the
// user backs out. With 10 taxa, a selection of rows 3 to 5 brings up the question, while rows 1 to
// 10 pass at once.
bool TSpeciesMapDlg::ConfirmEditScope() {
  const TMapSelection sel = Selection();
  const int rows = static_cast<int>(Model.Taxa.size());
  // The grid cursor alone counts as a one-cell selection, so this case arises only when there is
  // no cursor either.
  if (sel.Bottom <= 0) {
    if (UI().MessageDlg("", "Nothing is selected. Edit all species names?", mtConfirmation, {mbYes, mbCancel},
                        mbYes) != mrYes)
      return false;
    SelectAllActionExecute();
    return true;
  }
  // Top is 1 for a selection of all data rows and 0 when the header is included; both mean that
  // there is nothing to narrow down.
  if (sel.Top <= 1 && sel.Bottom >= rows) return true;
  const int answer = UI().QuestionDlg("", "Edit species names only for selected rows?", mtConfirmation,
                                      {{mrYes, "Selected"}, {mrAll, "All"}}, mrYes);
  if (answer == mrAll) {
    SelectAllActionExecute();
    return true;
  }
  // Selected keeps the selection as it stands; an answer other than the two offered cancels the
  // cleaning.
  return answer == mrYes;
}

// Turns the selection into indexes into Model.Species. Top 0 and Bottom 3 give 0, 1 and 2, since
// the header is no data row. An empty result means that the user declined to apply to all rows.
std::vector<int32_t> TSpeciesMapDlg::GetSelectedRows() {
  TMapSelection sel = Selection();
  if (!(sel.Top >= 0 && sel.Bottom > 0)) {
    if (UI().MessageDlg("", "Nothing selected. Apply filter(s) to all rows?", mtConfirmation, {mbYes, mbNo},
                        mbYes) != mrYes)
      return {};
    SelectCells(1, 1, 1, static_cast<int>(Model.Taxa.size()));
    // Read again, because SelectCells changed the grid and not the local copy.
    sel = Selection();
  }
  std::vector<int32_t> rows;
  for (int32_t r = std::max(sel.Top, 1); r <= sel.Bottom; ++r) rows.push_back(r - 1);
  return rows;
}

// The backup is taken before the cleaning dialog appears, so that Revert can restore the names as
// they were then. show returns at once; the rest happens in the OnApply, OnRevert and OnDone
// callbacks.
void TSpeciesMapDlg::CleanSpeciesNamesActionExecute() {
  if (!ConfirmEditScope()) return;
  SpeciesBackup = Model.Species;
  CleanDlg->move(pos() + QPoint(20, 20));
  CleanDlg->show();
}

// Reads the selection anew on each apply. IsModified is only ever raised here, so a later apply
// that changes nothing does not hide an earlier change from FinishCleaning.
void TSpeciesMapDlg::ApplyCleaning() {
  const std::vector<int32_t> rows = GetSelectedRows();
  if (rows.empty()) return;
  try {
    if (ApplyCleanChoices(FCleaner, CleanDlg->Choices(), Model.Species, rows)) IsModified = true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
  // Also runs after an error, since some names may have been changed before it was thrown.
  RefreshGrid();
}

// The backup itself is kept, so the user can apply other choices and revert again.
void TSpeciesMapDlg::RevertSpecies() {
  Model.Species = SpeciesBackup;
  IsModified = false;
  RefreshGrid();
}

// Asks only if something was changed. Yes makes the cleaned names the new backup, anything else
// restores the old one; neither writes the map to disk, which is left to Save.
void TSpeciesMapDlg::FinishCleaning() {
  if (IsModified) {
    if (UI().MessageDlg("", "One or more species names have been modified. Save these changes?",
                        mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes)
      SpeciesBackup = Model.Species;
    else
      RevertSpecies();
    IsModified = false;
  }
  CleanDlg->hide();
}

void TSpeciesMapDlg::ShowSearchHit(const TMapSearchResult* hit) {
  if (!hit) return;
  // A hit counts rows from 1, the grid from 0, so a hit in row 1 goes to grid row 0; the column
  // needs no shift.
  DrawGrid->setCurrentCell(hit->Row - 1, hit->Col);
  // The cursor's mark is drawn in the taxon column, which may lie outside the cell the cursor
  // moved to, so the whole view is repainted.
  DrawGrid->viewport()->update();
}

// Runs a new search only when the text differs from the model's last one, and otherwise steps
// through the hits already found. The comparison uses the lower-case text, so changing only the
// case of a word does not restart the search.
void TSpeciesMapDlg::SearchStep(bool down) {
  const std::string text = Trim(SearchEdit->text().toStdString());
  if (text.empty()) return;
  if (LowerCase(text) != Model.SearchText) {
    const std::string message = Model.RunSearch(text);
    if (!message.empty()) UI().ShowMessage(message);
  }
  // With no hit to go to, the model returns null and the cursor stays where it is.
  ShowSearchHit(down ? Model.SelectNextResult() : Model.SelectPreviousResult());
}

}  // namespace kest
