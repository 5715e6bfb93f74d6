/*
 * Shows allele frequencies in a grid, one row per population, and runs analyses on them. SetData
 * takes the data, and the first show event builds the column maps, the row list and the cell
 * sizes; until then the cells are empty. The model, the column sizer and the painting share
 * CellText, while DrawCell adds colours, alignment and the boxes that tick populations in or out.
 * An analysis goes through RunAnalysis: checks, an options dialog, a report, then a results
 * window. Confirmed choices stay in file-level variables, from which the next dialog starts.
 */
#include "tumour/ui/AlleleFreqViewer.h"

#include "core/ui/DlgToolbar.h"
#include "core/ui/QtText.h"
#include "tumour/ui/AlleleFreqGridModel.h"
#include "tumour/ui/GridColumnSizing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "data/OtuInfo.h"

namespace kest {

namespace {

// Side of the check box in pixels, shared by the image, the click area, the painting and the width
// sums. The points of the tick in CheckBoxImage are fixed numbers made for 11 and have to change
// with it.
constexpr int kBoxSize = 11;

QPixmap CheckBoxImage(bool checked) {
  QPixmap pm(kBoxSize, kBoxSize);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setPen(QColor(64, 64, 64));
  // An outline drawn with a one-pixel pen covers one pixel more than the given width and height,
  // so 10 fills the 11-pixel image exactly.
  p.drawRect(0, 0, kBoxSize - 1, kBoxSize - 1);
  if (checked) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(2, 5, 4, 8);
    p.drawLine(4, 8, 8, 2);
  }
  return pm;
}

// The choices of the last confirmed dialog of each kind, for the program's life.
bool gAlleleFreq = false, gObsH = true, gExpH = true, gFIndex = true, gHwTest = true, gMeanAlleleFreq = false;
// These belong to the among-populations dialog and the gMl ones below to the multilocus dialog.
// Both have boxes for Hs, Ht and Dst, so separate variables keep a choice in one from changing the
// other.
bool gHo = true, gHs = true, gHt = true, gFis = true, gFit = true, gFst = true, gDst = true;
bool gMlHs = true, gMlHt = true, gMlDst = true, gMlDm = true, gMlGst = true, gWritePops = true,
     gWriteLoci = true;

}  // namespace

// Passes the painting of each cell to the form, which knows the populations and the current view.
// The form is also the delegate's parent, so Qt deletes the delegate along with it and FForm holds
// for the delegate's life.
class TAlleleFreqGridDelegate : public QStyledItemDelegate {
 public:
  explicit TAlleleFreqGridDelegate(TAlleleFreqDispForm* form) : QStyledItemDelegate(form), FForm(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    FForm->DrawCell(*painter, option.rect, index.column(), index.row(), option.state & QStyle::State_Selected,
                    option.state & QStyle::State_HasFocus);
  }

 private:
  TAlleleFreqDispForm* FForm;
};

TAlleleFreqDispForm::TAlleleFreqDispForm(QWidget* owner) : QMainWindow(owner) {
  setWindowFlag(Qt::Window);
  // Closing only hides the window, so its data and view settings are still there when it is shown
  // again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Allele Frequencies"));
  resize(640, 420);

  const auto action = [this](const char* text, bool checkable = false) {
    auto* a = new QAction(QString::fromUtf8(text), this);
    a->setCheckable(checkable);
    return a;
  };
  PValuesAction = action("P-values", true);
  PValuesAction->setToolTip(QStringLiteral("Toggle the display between allele frequencies and p-values"));
  PValuesAction->setShortcut(QKeySequence(Qt::Key_P));
  FrequenciesAction = action("Frequencies", true);
  FrequenciesAction->setToolTip(QStringLiteral("Display allele frequencies in the data grid"));
  FrequenciesAction->setShortcut(QKeySequence(Qt::Key_F));
  // The grid opens on frequencies. PValuesAction starts unchecked, and ShowFrequencies keeps the
  // two marks opposite from then on.
  FrequenciesAction->setChecked(true);
  ShowOnlySelectedAction = action("Show Only Selected &Populations", true);
  ChangeFontAction = action("Change &Font");
  WithinPopAction = action("Analyze Individual Loci &Within Populations");
  AmongPopAction = action("Analyze Individual Loci in a Subdivided populations");
  MultiLocusAction = action("Analyze Multiple Loci in a Subdivided Population");
  // Actions of the data model that have no behaviour here.
  SelectLociAction = action("Select Loci");
  ShowObservedGenotypeFreqAction = action("Observed Genotype Frequencies");
  ShowExpGenotypeFreqAction = action("Expected Genotype Frequencies");
  QuitViewerAction = action("Quit Viewer");
  ExportAction = action("&Export...");

  QToolBar* bar = addToolBar(QStringLiteral("Display"));
  bar->setObjectName(QStringLiteral("DisplayToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(PValuesAction);
  bar->addAction(FrequenciesAction);

  QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
  data->addAction(ShowOnlySelectedAction);
  data->addAction(ChangeFontAction);
  QMenu* display = data->addMenu(QStringLiteral("&Display"));
  display->addAction(FrequenciesAction);
  display->addAction(PValuesAction);
  QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
  analysis->addAction(WithinPopAction);
  analysis->addAction(AmongPopAction);
  analysis->addAction(MultiLocusAction);

  // triggered comes after Qt has flipped the check mark, so isChecked gives the new state.
  // ShowFrequencies sets both marks with setChecked, which does not emit triggered, so the two
  // actions do not set each other off.
  connect(PValuesAction, &QAction::triggered, this, [this] { ShowFrequencies(!PValuesAction->isChecked()); });
  connect(FrequenciesAction, &QAction::triggered, this,
          [this] { ShowFrequencies(FrequenciesAction->isChecked()); });
  connect(ShowOnlySelectedAction, &QAction::triggered, this, [this] { ShowOnlySelectedActionExecute(); });
  connect(ChangeFontAction, &QAction::triggered, this, [this] { ChangeFontActionExecute(); });
  connect(WithinPopAction, &QAction::triggered, this, [this] { WithinPopulationsActionExecute(); });
  connect(AmongPopAction, &QAction::triggered, this, [this] { AmongPopulationsActionExecute(); });
  connect(MultiLocusAction, &QAction::triggered, this, [this] { MultiLocusActionExecute(); });

  DataGrid = new QTableView(this);
  DataGrid->setObjectName(QStringLiteral("DataGrid"));
  // The model keeps no text of its own and asks the form for each cell when the view needs it.
  FModel = new TAlleleFreqGridModel(this, [this](int column, int row) { return CellText(column, row); });
  DataGrid->setModel(FModel);
  // setItemDelegate does not take ownership; the form given as parent does.
  DataGrid->setItemDelegate(new TAlleleFreqGridDelegate(this));
  // Rows 0 and 1 and column 0 of the model serve as the headings, so the view's own headers are
  // hidden. They still carry the row heights and column widths.
  DataGrid->horizontalHeader()->hide();
  DataGrid->verticalHeader()->hide();
  // Without this the style's own minimum would limit how narrow a column can get.
  DataGrid->horizontalHeader()->setMinimumSectionSize(1);
  DataGrid->verticalHeader()->setMinimumSectionSize(1);
  DataGrid->setShowGrid(true);
  DataGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  DataGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  DataGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A table view gets its mouse events on the viewport, so the filter for the check boxes sits
  // there and not on the view.
  DataGrid->viewport()->installEventFilter(this);
  // Installed after the check-box filter, so it sees the mouse first: a border drag never ticks a box.
  ColumnSizer = new TGridColumnSizer(DataGrid, true, [this](int col, int row) {
    // The width a cell needs. A population row has the box and its gaps beside the name, 1 + 11 +
    // 2 + 4 = 18 pixels over the text, matching where DrawCell puts the name; other cells get 8.
    const int text = DataGrid->fontMetrics().horizontalAdvance(QString::fromStdString(CellText(col, row)));
    return col == 0 && row >= 2 ? 1 + kBoxSize + 2 + text + 4 : text + 8;
  });
  setCentralWidget(DataGrid);

  FileNamePanel = new QLabel(QStringLiteral("Input Data File Name"));
  FileNamePanel->setFixedWidth(300);
  statusBar()->addWidget(FileNamePanel);
  auto* second = new QLabel;
  second->setFixedWidth(50);
  statusBar()->addWidget(second);
}

TAlleleFreqDispForm::~TAlleleFreqDispForm() = default;

// Takes over the loci and the table; the populations are plain pointers, which must stay valid
// while the form uses them. The table must not be null. Call this before the window is first
// shown, because Initialize builds the column maps only once.
void TAlleleFreqDispForm::SetData(bool genotypeData, char missingSymbol, std::vector<TOtuInfo*> pops,
                                  std::vector<std::unique_ptr<TLocusInfo>> loci,
                                  std::unique_ptr<TPopulationFrequencies> table) {
  Data.IsGenotypeData = genotypeData;
  MissingSymbol = missingSymbol;
  Data.Pops = std::move(pops);
  NumPops = Data.NumPops();
  Data.LocusInfos = std::move(loci);
  Data.FreqTable = std::move(table);
  // Uses the table in Data, as the parameter is empty after the move.
  PrepareFrequencyTable(*Data.FreqTable, genotypeData);
}

void TAlleleFreqDispForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Initialize();
}

// Does its work once, at the first show with data; while NumPops is negative it returns and leaves
// the work to a later show. BuildColumns must come before UpdateRowCount, which takes the number
// of columns from ColumnLoci.
void TAlleleFreqDispForm::Initialize() {
  if (IsInitialized || NumPops < 0) return;
  CheckedBitmap = CheckBoxImage(true);
  UncheckedBitmap = CheckBoxImage(false);
  DisplayedRows.clear();
  // At first every population is listed, ticked or not.
  for (int32_t i = 0; i < NumPops; ++i) DisplayedRows.push_back(i);
  Data.MarkIncompleteLoci();
  BuildColumns();
  UpdateRowCount();
  SizeCells();
  const QFontMetrics fm(DataGrid->font());
  // Room for the digit before the decimal point, which is 0 or 1 in a frequency. DrawCell places
  // its anchor by it.
  DigitWidth = std::max(fm.horizontalAdvance(QLatin1Char('0')), fm.horizontalAdvance(QLatin1Char('1')));
  FileNamePanel->setText(Q(std::filesystem::path(FileName).filename().string()));
  if (!FileName.empty())
    setWindowTitle(Q("Allele Frequencies (" + std::filesystem::path(FileName).filename().string() + ")"));
  // Set late because CellText and DrawCell give nothing until the maps and sizes above are
  // complete.
  IsInitialized = true;
  UpdateActions();
}

// Lays the alleles of the used loci side by side. With 2 alleles at locus 0, locus 1 unused and 3
// alleles at locus 2, ColumnLoci is 0 0 2 2 2 and ColumnAlleles 0 1 0 1 2. The two always have the
// same length, and grid column c belongs to entry c - 1.
void TAlleleFreqDispForm::BuildColumns() {
  ColumnLoci.clear();
  ColumnAlleles.clear();
  for (int32_t l = 0; l < Data.NumLoci(); ++l) {
    if (!Data.LocusInfos[l]->IsUsed) continue;
    for (int32_t a = 0; a < Data.LocusInfos[l]->NoOfAlleles(); ++a) {
      ColumnLoci.push_back(l);
      ColumnAlleles.push_back(a);
    }
  }
}

// The 2 stands for the locus and allele heading rows, the extra column for the population names.
// DisplayedRows must be up to date before this call, since the new rows are looked up in it. The
// call also repaints after a tick that leaves the row count alone.
void TAlleleFreqDispForm::UpdateRowCount() {
  const int32_t rows = (ShowOnlySelectedAction->isChecked() ? Data.SelectedCount() : NumPops) + 2;
  FModel->Resize(static_cast<int>(ColumnLoci.size()) + 1, rows);
  DataGrid->viewport()->update();
}

void TAlleleFreqDispForm::SizeCells() {
  const QFontMetrics fm(DataGrid->font());
  DataGrid->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(QStringLiteral("Locus #99")));
  // Four pixels more than the font needs: DrawCell starts the text 2 below the top, which leaves 2
  // beneath it.
  DataGrid->verticalHeader()->setDefaultSectionSize(fm.height() + 4);
  UpdateFirstColumnWidth();
}

void TAlleleFreqDispForm::UpdateFirstColumnWidth() {
  // Names are not measured one by one: the longest is taken as if it were made of the wide letter
  // W, so a name of 10 letters gets 11 + 10 times that width + 4 pixels.
  MaxPopNameLength = Data.LongestPopulationName();
  MaxLocusNameLength = Data.LongestLocusName();
  const QFontMetrics fm(DataGrid->font());
  // The right-aligned headings need their own width too: with short population names " Locus-> " alone
  // cut the front of "Allele->  ".
  const int width = std::max({fm.horizontalAdvance(QStringLiteral(" Locus-> ")),
                              fm.horizontalAdvance(QStringLiteral("Allele->  ")) + 4,
                              kBoxSize + MaxPopNameLength * fm.horizontalAdvance(QLatin1Char('W')) + 4});
  DataGrid->setColumnWidth(0, width);
}

// Goes by how many populations were loaded, not by how many are ticked, so ticking need not call
// it again. The ticks are looked at when an analysis starts.
void TAlleleFreqDispForm::UpdateActions() {
  const int32_t loci = Data.NumLoci();
  SelectLociAction->setEnabled(loci > 1);
  ShowOnlySelectedAction->setEnabled(NumPops > 1);
  AmongPopAction->setEnabled(NumPops > 1);
  ShowObservedGenotypeFreqAction->setEnabled(Data.IsGenotypeData);
  MultiLocusAction->setEnabled(NumPops >= 2 && loci >= 2);
}

// Turns a grid row into an index into Data.Pops, or -1 for the two heading rows and rows past the
// list. With populations 0, 2 and 5 displayed, row 3 is entry 1 and gives population 2.
int TAlleleFreqDispForm::PopulationOfRow(int row) const {
  const int r = row - 2;
  return r >= 0 && r < static_cast<int>(DisplayedRows.size()) ? DisplayedRows[r] : -1;
}

// The one source for the text that the model serves, the column sizer measures and DrawCell
// paints, so a change here reaches all three.
std::string TAlleleFreqDispForm::CellText(int col, int row) const {
  if (!IsInitialized) return "";
  if (col == 0) {
    if (row == 0) return "Locus->  ";
    if (row == 1) return "Allele->  ";
    const int pop = PopulationOfRow(row);
    return pop >= 0 ? Data.Pops[pop]->Name : "";
  }
  // Column 0 holds the names, so the last valid column equals the size of the maps, not the size
  // less one.
  if (col > static_cast<int>(ColumnLoci.size())) return "";
  const int32_t locus = ColumnLoci[col - 1];
  const int32_t allele = ColumnAlleles[col - 1];
  if (row == 0) return Data.LocusInfos[locus]->Name;
  std::string name;
  Data.LocusInfos[locus]->GetAlleleName(allele, name);
  if (row == 1) return name;
  const int pop = PopulationOfRow(row);
  if (pop < 0) return "";
  const TLocusPopFreqInfo& f = Data.Freq(locus, pop);
  // In the p-value view the text comes from the population's own AlleleNames entry and not from
  // Freqs.
  if (PValuesAction->isChecked())
    return allele < static_cast<int32_t>(f.AlleleNames.size()) ? f.AlleleNames[allele] : "";
  // -1 stands for an allele the population has no entry for. Together with stored negatives it is
  // shown as a question mark, so that a missing value does not pass for a frequency of 0.
  const double v = allele < static_cast<int32_t>(f.Freqs.size()) ? f.Freqs[allele] : -1.0;
  if (v < 0) return "?";
  return FloatToStrF(v, ffFixed, 7, Decimals);
}

// Has to match the place where DrawCell paints the box, 1 pixel in and centred in height, or
// clicks would miss it. A cell 21 pixels high leaves (21 - 11) / 2 = 5 above the box.
QRect TAlleleFreqDispForm::CheckBoxRect(int row) const {
  const QRect cell = DataGrid->visualRect(FModel->index(row, 0));
  return {cell.left() + 1, cell.top() + (cell.height() - kBoxSize) / 2, kBoxSize, kBoxSize};
}

// Paints a cell in one of four ways: right-aligned headings in the top left, a box with the name
// for a population, centred locus and allele names above the values, and the values themselves.
// save and restore enclose the changes of font and pen, because the view goes on with the same
// painter.
void TAlleleFreqDispForm::DrawCell(QPainter& painter, const QRect& rect, int col, int row, bool selected,
                                   bool focused) const {
  if (!IsInitialized || col > static_cast<int>(ColumnLoci.size())) return;
  const QPalette& pal = palette();
  const QColor fixed = pal.color(QPalette::Button);
  const QColor grey = pal.color(QPalette::Disabled, QPalette::Text);
  painter.save();
  const std::string text = CellText(col, row);
  const QFontMetrics fm(DataGrid->font());
  painter.setFont(DataGrid->font());
  const int baseline = rect.top() + 2 + fm.ascent();
  if (col == 0 && row < 2) {
    painter.fillRect(rect, fixed);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(rect.right() - 2 - fm.horizontalAdvance(Q(text)), baseline, Q(text));
  } else if (col == 0) {
    painter.fillRect(rect, fixed);
    const int pop = PopulationOfRow(row);
    // pop is tested first, so a row without a population gets the empty box and -1 is not used as
    // an index.
    const QPixmap& box = pop >= 0 && Data.Pops[pop]->IsUsed ? CheckedBitmap : UncheckedBitmap;
    const int top = rect.top() + (rect.height() - kBoxSize) / 2;
    painter.drawPixmap(rect.left() + 1, top, box);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(rect.left() + 1 + kBoxSize + 2, baseline, Q(text));
  } else if (row < 2) {
    painter.fillRect(rect, fixed);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(rect.left() + (rect.width() - fm.horizontalAdvance(Q(text))) / 2, baseline, Q(text));
  } else {
    QColor pen = pal.color(QPalette::Text);
    painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    if (selected) pen = pal.color(QPalette::HighlightedText);
    if (!PValuesAction->isChecked()) {
      if (text == "?") {
        painter.setPen(Qt::red);
        painter.drawText(rect.left() + (rect.width() - fm.horizontalAdvance(QLatin1Char('?'))) / 2, baseline,
                         QStringLiteral("?"));
      } else {
        const int32_t locus = ColumnLoci[col - 1];
        const double v = Data.Freq(locus, PopulationOfRow(row)).Freqs[ColumnAlleles[col - 1]];
        // Zero frequencies are greyed. The small margin takes in values that miss zero only by
        // rounding.
        if (std::fabs(v) <= 1e-7) pen = grey;
        painter.setPen(pen);
        // The units digit starts at one fixed point, so that the decimal points line up.
        const std::size_t point = text.find('.');
        // Finds the units digit. In "0.2500" the point is at 1, so units is 0 and the whole text
        // starts at the anchor; in "12.5" units is 1, and the leading 1 is drawn to the left of
        // the anchor. Without a point the last character is the units digit.
        const std::size_t units = point == std::string::npos ? text.size() - 1 : point - 1;
        const int anchor = rect.left() + DigitWidth + 1;
        const QString before = Q(text.substr(0, units));
        painter.drawText(anchor - fm.horizontalAdvance(before), baseline, before);
        painter.drawText(anchor, baseline, Q(text.substr(units)));
      }
    } else {
      Extended number = 0;
      // A number gets a background of its own: 0.97 is painted on green, 0.40 on white. Text that
      // is no number, such as NA, keeps the background painted before.
      if (TryStrToFloat(Trim(text), number))
        painter.fillRect(rect, number > 0.95 ? QColor(0x00, 0xFF, 0x00) : QColor(Qt::white));
      if (SameText(Trim(text), "NA")) pen = grey;
      painter.setPen(pen);
      painter.drawText(
          rect.left() + static_cast<int>(std::lround((rect.width() - fm.horizontalAdvance(Q(text))) / 2.0)),
          baseline, Q(text));
    }
  }
  if (focused) {
    painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
    // One pixel less each way, as the outline would otherwise run into the cells to the right and
    // below.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

// Flips a population when the left button is released inside its box; a release on the name beside
// it changes nothing. The event is passed on in either case, so the view still does its own
// selecting.
bool TAlleleFreqDispForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DataGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    const QModelIndex index = DataGrid->indexAt(me->position().toPoint());
    if (me->button() == Qt::LeftButton && index.isValid() && index.column() == 0 && index.row() >= 2 &&
        CheckBoxRect(index.row()).contains(me->position().toPoint()))
      FlipPopulation(index.row());
  }
  return QMainWindow::eventFilter(watched, event);
}

// Refuses to clear the last tick, so that at least one population stays in use. IsUsed is kept in
// the object behind the pointer given to SetData, so the change is visible to other users of that
// object too.
void TAlleleFreqDispForm::FlipPopulation(int row) {
  const int pop = PopulationOfRow(row);
  if (pop < 0) return;
  TOtuInfo& p = *Data.Pops[pop];
  // Tests IsUsed first, because only clearing a tick can leave none; setting one is allowed at any
  // count.
  if (p.IsUsed && Data.SelectedCount() <= 1) {
    UI().ShowMessage("Sorry, you cannot unselect all sequences");
    return;
  }
  p.IsUsed = !p.IsUsed;
  // With only ticked populations listed, a cleared one leaves the grid at once. The list must be
  // rebuilt before UpdateRowCount sets the new number of rows.
  if (ShowOnlySelectedAction->isChecked()) {
    DisplayedRows.clear();
    for (int32_t i = 0; i < NumPops; ++i)
      if (Data.Pops[i]->IsUsed) DisplayedRows.push_back(i);
  }
  UpdateRowCount();
}

// Builds the list anew in the order of Data.Pops, so switching back and forth does not change the
// order of the rows.
void TAlleleFreqDispForm::ShowOnlySelectedActionExecute() {
  DisplayedRows.clear();
  for (int32_t i = 0; i < NumPops; ++i)
    if (!ShowOnlySelectedAction->isChecked() || Data.Pops[i]->IsUsed) DisplayedRows.push_back(i);
  UpdateRowCount();
}

// Sets both marks so that exactly one is on. Clicking the action that is already checked clears it
// and so brings up the other view. A repaint is enough, because rows and columns are the same in
// both views.
void TAlleleFreqDispForm::ShowFrequencies(bool frequencies) {
  FrequenciesAction->setChecked(frequencies);
  PValuesAction->setChecked(!frequencies);
  DataGrid->viewport()->update();
}

void TAlleleFreqDispForm::ChangeFontActionExecute() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, DataGrid->font(), this);
  if (!ok) return;
  DataGrid->setFont(font);
  // Takes the font from the grid, so it has to follow setFont.
  SizeCells();
  const QFontMetrics fm(font);
  // SizeCells does not cover this width. Left at the old font's value, it would put the units
  // digits in the wrong place.
  DigitWidth = std::max(fm.horizontalAdvance(QLatin1Char('0')), fm.horizontalAdvance(QLatin1Char('1')));
  DataGrid->viewport()->update();
}

// Shows the report in a modal window and returns when that is closed. The data file's name goes
// along so that saving can start in its folder.
void TAlleleFreqDispForm::ShowResults(const TStringList& lines, const std::string& title) {
  auto* results = new TAlleleFreqResultsForm(this);
  results->setWindowTitle(Q(title));
  results->SetFileName(FileName);
  // Line ends at the tail are cut below, or the view would finish with empty lines.
  std::string text = lines.Text();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  results->SetText(text);
  results->exec();
}

namespace {
// RunAnalysis picks this text when one locus is enough and the next when more are needed.
constexpr const char* kNoLoci = "There are no loci in the data after complete-deletion-by locus operation";
constexpr const char* kTooFewLoci =
    "There are less than 2 loci in the data after complete-deletion-by locus operation";
}  // namespace

// The common course of the three analyses. makeDlg builds the options dialog, whose Choices must
// be of the type that report takes; report gets the data and returns the lines to show. The checks
// come before the dialog, so that nobody makes choices for an analysis that cannot run, and
// cancelling the dialog ends it without a message.
template <class TMakeDlg, class TReport>
void TAlleleFreqDispForm::RunAnalysis(bool severalPops, int32_t minLoci, TMakeDlg makeDlg, TReport report,
                                      const char* title) {
  try {
    if (severalPops && Data.SelectedCount() <= 1) {
      UI().ShowMessage("At least 2 or more populations needed.");
      return;
    }
    if (Data.CountUsableLoci() < minLoci) {
      UI().ShowMessage(minLoci > 1 ? kTooFewLoci : kNoLoci);
      return;
    }
    // Held until the report is made, because Choices reads the dialog's check boxes.
    const auto dlg = makeDlg();
    if (dlg->exec() != QDialog::Accepted) return;
    ShowResults(*report(Data, dlg->Choices()), title);
  } catch (const std::exception& e) {
    // Exceptions must not pass through Qt's signal handling, so a failure in the dialog or the
    // report ends as a message here.
    UI().ShowMessage(e.what());
  }
}

// One ticked population is enough. The dialog is told whether there are more, which decides if the
// box for mean frequencies is enabled.
void TAlleleFreqDispForm::WithinPopulationsActionExecute() {
  const auto makeDlg = [this] {
    return std::make_unique<TOneLocusOnePopDlg>(this, Data.IsGenotypeData, Data.SelectedCount() > 1);
  };
  RunAnalysis(false, 1, makeDlg, WithinPopulationsReport, "Analysis for one locus in one population");
}

// Passing true makes RunAnalysis insist on two ticked populations, however many are loaded.
void TAlleleFreqDispForm::AmongPopulationsActionExecute() {
  const auto makeDlg = [this] { return std::make_unique<TOneLocusMultiPopDlg>(this, Data.IsGenotypeData); };
  RunAnalysis(true, 1, makeDlg, AmongPopulationsReport, "One Locus in Multiple Populations Analysis");
}

// The minimum of 2 loci also selects the matching refusal text in RunAnalysis.
void TAlleleFreqDispForm::MultiLocusActionExecute() {
  const auto makeDlg = [this] { return std::make_unique<TMultiLocusMultiPopDlg>(this); };
  RunAnalysis(false, 2, makeDlg, MultiLocusReport, "Multilocus Multipopulation Analysis");
}

// ---------------------------------------------------------------------------------------------------------

TAlleleFreqOptionsDlg::TAlleleFreqOptionsDlg(QWidget* owner, const char* title, const char* group,
                                             std::vector<TBox> boxes, bool okShortcut)
    : QDialog(owner), FBoxes(std::move(boxes)) {
  // Makes one check box for each entry of FBoxes, from its caption, stored tick and enabled flag.
  // The subclasses supply that table and read the boxes back by name in Choices.
  setWindowTitle(QString::fromUtf8(title));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(QString::fromUtf8(group));
  auto* inner = new QVBoxLayout(frame);
  for (const TBox& b : FBoxes) {
    auto* box = new QCheckBox(QString::fromUtf8(b.Caption));
    // This name is the key by which Box finds the widget, so it must agree with the strings used
    // in Choices.
    box->setObjectName(QString::fromUtf8(b.Name));
    box->setChecked(*b.Remembered);
    box->setEnabled(b.Enabled);
    inner->addWidget(box);
  }
  layout->addWidget(frame);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("ButtonPanel"));
  ToolBar = new QToolBar(panel);
  ToolBar->setObjectName(QStringLiteral("ToolBar1"));
  // Has to come before the connects below, which use the two actions it fills in.
  AddCancelOkActions(ToolBar, CancelAction, OkAction, "&Ok", okShortcut);
  KeepToolbarCentred(ToolBar, 10);
  layout->addWidget(panel);
  connect(OkAction, &QAction::triggered, this, [this] {
    // Ticks are stored only on OK, so Cancel leaves the remembered ones alone. Checked is used and
    // not Counts, so a box that is disabled for this data keeps its tick for data that enables it.
    for (const TBox& b : FBoxes) *b.Remembered = Checked(b.Name);
    accept();
  });
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
}

// The bar is measured after its pictures are applied, and centred after its size and the window's
// minimum width are set; another order would work with outdated sizes.
void TAlleleFreqOptionsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(ToolBar);
  ToolBar->adjustSize();
  if (MinWidthFromBar) setMinimumWidth(ToolBar->sizeHint().width() + 20);
  CentreToolbar(ToolBar);
}

// Gives null for a name that no box has, which Checked and Counts both answer with false.
QCheckBox* TAlleleFreqOptionsDlg::Box(const char* name) const {
  return findChild<QCheckBox*>(QString::fromUtf8(name));
}

bool TAlleleFreqOptionsDlg::Checked(const char* name) const {
  QCheckBox* b = Box(name);
  return b && b->isChecked();
}

// A disabled box can still carry a remembered tick, which must not reach the report. Without
// genotype data a ticked ObsHChkBx makes Checked true but Counts false.
bool TAlleleFreqOptionsDlg::Counts(const char* name) const {
  QCheckBox* b = Box(name);
  return b && b->isChecked() && b->isEnabled();
}

// Observed heterozygosity, the fixation index and the chi-square test are open only with genotype
// data, the means only with several populations.
TOneLocusOnePopDlg::TOneLocusOnePopDlg(QWidget* owner, bool genotypeData, bool severalPops)
    : TAlleleFreqOptionsDlg(
          owner, "Within Population Description of Loci", "Compute for Each Locus (within subpopulations)",
          {{"AlleleFreqChkBx", "A&llele Frequencies", &gAlleleFreq, true},
           {"ObsHChkBx", "Observed &Heterozygosity (ho)", &gObsH, genotypeData},
           {"ExpHChkBx", "&Expected Heterozygosity (he)", &gExpH, true},
           {"FIndexChkBx", "&Fixation Index (F)", &gFIndex, genotypeData},
           {"HWTestChkBx", "Chi-&Square Test for H. W. Genotype Freqs", &gHwTest, genotypeData},
           {"MeanAlleleFreqChkBx", "Mean Allele Frequencies in Subpopulations", &gMeanAlleleFreq,
            severalPops}},
          false) {
  MinWidthFromBar = true;
  // Ticking or clearing the means box does the same to the allele frequencies box, while that one
  // can also be changed alone. The connection is made after the stored ticks are set, so opening
  // the dialog does not set it off.
  connect(Box("MeanAlleleFreqChkBx"), &QCheckBox::toggled, this,
          [this](bool on) { Box("AlleleFreqChkBx")->setChecked(on); });
}

// Reads every box through Counts, as some of them may be disabled for the present data.
TWithinPopChoices TOneLocusOnePopDlg::Choices() const {
  TWithinPopChoices c;
  c.AlleleFreqs = Counts("AlleleFreqChkBx");
  c.Ho = Counts("ObsHChkBx");
  c.He = Counts("ExpHChkBx");
  c.F = Counts("FIndexChkBx");
  c.HwTest = Counts("HWTestChkBx");
  c.MeanAlleleFreqs = Counts("MeanAlleleFreqChkBx");
  return c;
}

// The observed heterozygosities, Fis and Fit are open only with genotype data; the other four
// boxes are enabled with any data.
TOneLocusMultiPopDlg::TOneLocusMultiPopDlg(QWidget* owner, bool genotypeData)
    : TAlleleFreqOptionsDlg(
          owner, "Among Population Description of Loci", "Compute for Each Locus (among subpopulations)",
          {{"HoChkBx", "Observed Heterozygosities over all subpopulations (ho)", &gHo, genotypeData},
           {"HsChkBx", "Expected Heterozygosities over all subpopulations (hs)", &gHs, true},
           {"HtChkBx", "Total observed heterozygosity (ht)", &gHt, true},
           {"FisChkBx", "Fis", &gFis, genotypeData},
           {"FitChkBx", "Fit", &gFit, genotypeData},
           {"FstChkBx", "Fst", &gFst, true},
           {"DstChkBx", "Average allele differentiation (d'st)", &gDst, true}},
          true) {
  MinWidthFromBar = true;
  // Shown, but no report reads it.
  auto* primed = new QGroupBox(QStringLiteral("F'-Statistics"));
  auto* inner = new QHBoxLayout(primed);
  // These two boxes have no object name and no entry in FBoxes, so Box does not find them and
  // their state is not remembered.
  inner->addWidget(new QCheckBox(QStringLiteral("F'it")));
  inner->addWidget(new QCheckBox(QStringLiteral("F'st")));
  // The base constructor has made a QVBoxLayout with the options at 0 and the buttons at 1, so the
  // cast holds and inserting at 1 puts this group between them.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, primed);
}

// Counts is needed only for the boxes that genotype data switches. The others are enabled in any
// case, so Checked gives the same answer.
TAmongPopChoices TOneLocusMultiPopDlg::Choices() const {
  TAmongPopChoices c;
  c.Ho = Counts("HoChkBx");
  c.Hs = Checked("HsChkBx");
  c.Ht = Checked("HtChkBx");
  c.Fis = Counts("FisChkBx");
  c.Fit = Counts("FitChkBx");
  c.Fst = Checked("FstChkBx");
  c.Dst = Checked("DstChkBx");
  return c;
}

// Shares names such as HsChkBx with the among-populations dialog. That causes no mix-up, because
// Box searches only the children of its own dialog.
TMultiLocusMultiPopDlg::TMultiLocusMultiPopDlg(QWidget* owner)
    : TAlleleFreqOptionsDlg(
          owner, "Analysis of Multiple Loci in Subpopulations", "Compute for all loci over all subpopulation",
          {{"HsChkBx", "Average Gene Diversity (Hs)", &gMlHs, true},
           {"HtChkBx", "Total Gene Diversity (Ht)", &gMlHt, true},
           {"DstChkBx", "Total Allele Frequency Differentiation (Dst)", &gMlDst, true},
           {"DmChkBx", "Minimum Genetic Distance Among Subpopulations (Dm)", &gMlDm, true},
           {"GstChkBx", "Relative Gene Differentiation Among Subpopulations (Gst)", &gMlGst, true},
           {"WritePopNamesChkBx", "Write Used Population Names", &gWritePops, true},
           {"WriteLocusNamesChkBx", "Write Used Locus Names", &gWriteLoci, true}},
          true) {}

// No box is disabled in this dialog, so Checked is enough throughout.
TMultiLocusChoices TMultiLocusMultiPopDlg::Choices() const {
  TMultiLocusChoices c;
  c.Hs = Checked("HsChkBx");
  c.Ht = Checked("HtChkBx");
  c.Dst = Checked("DstChkBx");
  c.Dm = Checked("DmChkBx");
  c.Gst = Checked("GstChkBx");
  c.WritePopNames = Checked("WritePopNamesChkBx");
  c.WriteLocusNames = Checked("WriteLocusNamesChkBx");
  return c;
}

// ---------------------------------------------------------------------------------------------------------

TAlleleFreqResultsForm::TAlleleFreqResultsForm(QWidget* owner) : QDialog(owner) {
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar;
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SaveAction = bar->addAction(QStringLiteral("&Save"));
  SaveAction->setToolTip(QStringLiteral("Save the results to a text file"));
  SaveAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  CopyAction = bar->addAction(QStringLiteral("Copy"));
  CopyAction->setToolTip(QStringLiteral("Copy results to the system clipboard"));
  CopyAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  PrintAction = bar->addAction(QStringLiteral("Print"));
  PrintAction->setToolTip(QStringLiteral("Send the results to a network printer"));
  PrintAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  layout->addWidget(bar);
  TextView = new QPlainTextEdit;
  TextView->setReadOnly(true);
  // Together with the fixed-width font this keeps columns of text in line; long lines scroll
  // sideways.
  TextView->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  TextView->setFont(font);
  layout->addWidget(TextView, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("ButtonPanel"));
  ButtonBar = new QToolBar(panel);
  ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
  CloseAction = ButtonBar->addAction(QStringLiteral("&Close"));
  SetDlgImageIndex(CloseAction, kDlgImageClose);
  KeepToolbarCentred(ButtonBar, 10);
  layout->addWidget(panel);
  connect(SaveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
  connect(CopyAction, &QAction::triggered, this, [this] { CopyActionExecute(); });
  connect(PrintAction, &QAction::triggered, this, [] { UI().ShowMessage("not yet implemented"); });
  // Ends exec with mrClose, a value ShowResults does not look at.
  connect(CloseAction, &QAction::triggered, this, [this] { done(mrClose); });
}

// Follows the same order as the options dialogs: pictures, size, minimum width, centring.
void TAlleleFreqResultsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(ButtonBar);
  ButtonBar->adjustSize();
  setMinimumWidth(ButtonBar->sizeHint().width() + 20);
  CentreToolbar(ButtonBar);
}

void TAlleleFreqResultsForm::SetText(const std::string& text) {
  TextView->setPlainText(Q(text));
}

// Reads the text back from the view, so that saving and copying work on what is shown.
std::string TAlleleFreqResultsForm::Text() const {
  return TextView->toPlainText().toStdString();
}

void TAlleleFreqResultsForm::SaveActionExecute() {
  try {
    QFileDialog dialog(this, QStringLiteral("Save Results As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The question about overwriting is put further down through UI, so the dialog's own is
    // switched off, or the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    // Starts in the data file's folder when its name is known; the results get no suggested name.
    if (!FFileName.empty()) dialog.setDirectory(Q(std::filesystem::path(FFileName).parent_path().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string file = dialog.selectedFiles().first().toStdString();
    // Any answer but yes returns with the existing file untouched.
    if (std::filesystem::exists(file) &&
        UI().MessageDlg("Confirm File Overwrite", "Overwrite the existing file?", mtConfirmation,
                        {mbYes, mbNo}, mbNo) != mrYes)
      return;
    TStringList lines;
    lines.SetText(Text());
    lines.SaveToFile(file);
  } catch (const std::exception& e) {
    // Covers errors from the file system calls as well as from writing; the window stays open, so
    // saving can be tried again elsewhere.
    UI().ShowMessage(e.what());
  }
}

// Copies the whole text, whatever is selected in the view. When there is nothing but blanks the
// clipboard keeps its content.
void TAlleleFreqResultsForm::CopyActionExecute() {
  const std::string text = Text();
  if (Trim(text).empty()) return;
  QApplication::clipboard()->setText(Q(text));
}

}  // namespace kest
