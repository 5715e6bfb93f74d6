/*
 * Builds the export options dialog for a distance matrix and turns the state of its controls into
 * a TDistExportOptions. The caller sets the public fields and may pick a preset format before
 * showing it; showEvent then runs Prepare, which drops the disallowed formats and applies the
 * presets. After that UpdateControls keeps dependent controls consistent when the format, the type
 * or the standard-error choice changes. Formats are recognised by the text of their entry, because
 * removals shift the combo indices. The matrix-format choice is held at file level, so all dialogs
 * share it.
 */
#include "results/ui/OutputMatrixDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/HelpKey.h"

namespace kest {

namespace {

// The position of a text is also its export format code: GetExportOptions casts the index to
// ExportFormat, and the Select and Is methods use fixed positions. Reordering the list would
// change what gets exported.
const char* const kFormats[] = {"XLSX: MS Excel workbook (2007+)",
                                "XLS: MS Excel Workbook (all versions)",
                                "ODS: Open/Libre Office Workbook",
                                "CSV: Comma-Separated-Values",
                                "Unformatted text",
                                "Kest format"};
constexpr int64_t kSheetRows = 1048576;

// The matrix-format choice of the first dialog, applied again to every later one.
int gMatrixFormatChoice = -1;

}  // namespace

TOutputMatrixDlg::TOutputMatrixDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Distance Data Export Options"));
  auto* form = new QFormLayout();
  OutputFormatComboBox = new QComboBox(this);
  for (const char* f : kFormats) OutputFormatComboBox->addItem(QString::fromLatin1(f));
  // Entry 3 is CSV. The signals are connected further down, so none of these starting values runs
  // a handler.
  OutputFormatComboBox->setCurrentIndex(3);
  TypeCombo = new QComboBox(this);
  TypeCombo->addItems({QStringLiteral("Matrix"), QStringLiteral("Column")});
  MatrixSideComboBx = new QComboBox(this);
  MatrixSideComboBx->addItems({QStringLiteral("Lower-left"), QStringLiteral("Upper-right")});
  MatrixFormatComboBx = new QComboBox(this);
  MatrixFormatComboBx->addItems({QStringLiteral("Opposite sides"), QStringLiteral("Distance [Std. Err.]")});
  if (gMatrixFormatChoice < 0) gMatrixFormatChoice = 0;
  MatrixFormatComboBx->setCurrentIndex(gMatrixFormatChoice);
  PrecisionSE = new QSpinBox(this);
  PrecisionSE->setRange(0, 10);
  TypeLabel = new QLabel(QStringLiteral("Export Type"), this);
  SideLabel = new QLabel(QStringLiteral("Matrix"), this);
  FormatLabel = new QLabel(QStringLiteral("Matrix Format"), this);
  form->addRow(QStringLiteral("Output File Format"), OutputFormatComboBox);
  form->addRow(TypeLabel, TypeCombo);
  form->addRow(SideLabel, MatrixSideComboBx);
  form->addRow(FormatLabel, MatrixFormatComboBx);
  FullPrecisionBox = new QCheckBox(QStringLiteral("Full precision"), this);
  FullPrecisionBox->setChecked(true);
  auto* decimals = new QHBoxLayout();
  decimals->addWidget(PrecisionSE);
  decimals->addWidget(FullPrecisionBox);
  form->addRow(QStringLiteral("Decimal Places"), decimals);
  auto* write = new QGroupBox(QStringLiteral("Information to Write"), this);
  auto* writeLayout = new QVBoxLayout(write);
  DistancesBtn = new QRadioButton(QStringLiteral("Distances"), write);
  StdErrBtn = new QRadioButton(QStringLiteral("Distances and Std Err"), write);
  DistancesBtn->setChecked(true);
  StdErrBtn->setEnabled(false);
  writeLayout->addWidget(DistancesBtn);
  writeLayout->addWidget(StdErrBtn);
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowWindowHelp(this); });
  InstallHelpKey(this, 3537);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(write);
  layout->addWidget(buttons);
  const auto update = [this] { UpdateControls(); };
  connect(OutputFormatComboBox, &QComboBox::currentIndexChanged, this, update);
  connect(TypeCombo, &QComboBox::currentIndexChanged, this, update);
  connect(StdErrBtn, &QRadioButton::toggled, this, update);
  // Any change of the value, by the user or by code, means explicit decimals and so unticks full
  // precision.
  connect(PrecisionSE, &QSpinBox::valueChanged, this, [this] { FullPrecisionBox->setChecked(false); });
  connect(MatrixFormatComboBx, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!FUpdating && i >= 0) gMatrixFormatChoice = i;
  });
}

void TOutputMatrixDlg::SetHasStdErr(bool on) {
  FHasStdErr = on;
  StdErrBtn->setEnabled(on);
}

// The entry is remembered in FPreset as well as selected at once, because Prepare applies it again
// after removing entries. A text that is not in the list leaves the current selection as it is.
void TOutputMatrixDlg::SelectFormat(const std::string& entry) {
  FPreset = entry;
  const int i = OutputFormatComboBox->findText(QString::fromStdString(entry));
  if (i >= 0) OutputFormatComboBox->setCurrentIndex(i);
}

void TOutputMatrixDlg::SelectKestFormat() {
  SelectFormat(kFormats[5]);
}
void TOutputMatrixDlg::SelectXlsxFormat() {
  SelectFormat(kFormats[0]);
  TypeCombo->setCurrentIndex(1);
}
void TOutputMatrixDlg::SelectCsvFormat() {
  SelectFormat(kFormats[3]);
}
void TOutputMatrixDlg::SelectTextFormat() {
  SelectFormat(kFormats[4]);
}

bool TOutputMatrixDlg::IsKestFormatSelected() const {
  return OutputFormatComboBox->currentText() == kFormats[5];
}
bool TOutputMatrixDlg::IsXlsxSelected() const {
  return OutputFormatComboBox->currentText() == kFormats[0];
}
bool TOutputMatrixDlg::IsOdsSelected() const {
  return OutputFormatComboBox->currentText() == kFormats[2];
}

// The body runs once per dialog, so showing it a second time keeps what the user chose the first
// time.
void TOutputMatrixDlg::Prepare() {
  if (FPrepared) return;
  FPrepared = true;
  const std::pair<bool, const char*> removals[] = {{AllowKestFormat, kFormats[5]},
                                                   {AllowXlsx, kFormats[0]},
                                                   {AllowCsv, kFormats[3]},
                                                   {AllowText, kFormats[4]}};
  for (const auto& [allowed, entry] : removals) {
    // The index is looked up afresh for each entry, since a removal moves the later ones: without
    // XLSX, CSV goes from 3 to 2.
    const int i = OutputFormatComboBox->findText(QString::fromLatin1(entry));
    if (!allowed && i >= 0) OutputFormatComboBox->removeItem(i);
  }
  if (!FPreset.empty()) {
    const int i = OutputFormatComboBox->findText(QString::fromStdString(FPreset));
    if (i >= 0) OutputFormatComboBox->setCurrentIndex(i);
  }
  MatrixSideComboBx->setCurrentIndex(0);
  StdErrBtn->setChecked(FHasStdErr);
  DistancesBtn->setChecked(!FHasStdErr);
  {
    // Without the blocker, moving the spin box from 0 to the default of 2 would fire valueChanged
    // and untick full precision before the user had touched anything.
    const QSignalBlocker quiet(PrecisionSE);
    PrecisionSE->setValue(Precision);
  }
  UpdateControls();
}

void TOutputMatrixDlg::showEvent(QShowEvent* e) {
  Prepare();
  QDialog::showEvent(e);
}

// Setting the type or matrix format below fires signals that lead back here. FUpdating makes such
// a nested call return at once, and it also keeps the matrix-format handler from recording an
// index set by this method.
void TOutputMatrixDlg::UpdateControls() {
  if (FUpdating) return;
  FUpdating = true;
  const bool kest = IsKestFormatSelected();
  // The Kest format is written as a matrix only, so the type is forced to Matrix and locked.
  if (kest) TypeCombo->setCurrentIndex(0);
  TypeCombo->setEnabled(!kest);
  TypeLabel->setEnabled(!kest);
  const bool matrix = TypeCombo->currentIndex() == 0;
  MatrixSideComboBx->setEnabled(matrix && AllowKestFormat);
  SideLabel->setEnabled(matrix && AllowKestFormat);
  // Where the second values go matters only if they exist, are to be written, and the output is a
  // matrix.
  const bool format = StdErrBtn->isChecked() && AllowKestFormat && FHasStdErr && matrix;
  MatrixFormatComboBx->setEnabled(format);
  FormatLabel->setEnabled(format);
  if (gMatrixFormatChoice >= 0) MatrixFormatComboBx->setCurrentIndex(gMatrixFormatChoice);
  // With 16385 columns XLSX and ODS are forced to the Column type, while CSV still leaves the
  // choice open. A single column forces it in every format.
  if (((IsXlsxSelected() || IsOdsSelected()) && NoOfColumns > 16384) || NoOfColumns == 1) {
    TypeCombo->setCurrentIndex(1);
    TypeCombo->setEnabled(false);
  }
  const bool column = TypeCombo->currentIndex() == 1;
  // Widened to 64 bits before squaring: 50000 rows give 2500000000, which does not fit in 32 bits.
  // As a column the estimate is rows times rows, so 1024 rows make exactly 1048576 and pass, while
  // 1025 make 1050625 and bring up the message.
  const auto rows = static_cast<int64_t>(NoOfRows);
  FUpdating = false;
  if (IsXlsxSelected() && (rows > kSheetRows || (column && rows * rows > kSheetRows)))
    UI().ShowMessage(
        "Kest has a limit of 1,048,576 rows for worksheets and because your data exceeds this limit, it will "
        "be "
        "truncated.\r\nAlternatively, you may export this in CSV format so the data will not be truncated.");
}

std::unique_ptr<TDistExportOptions> TOutputMatrixDlg::GetExportOptions() const {
  const QString text = OutputFormatComboBox->currentText();
  // Searching all six texts restores the original code even when entries were removed from the
  // combo; -1 remains if nothing matches, for instance when the combo is empty.
  int code = -1;
  for (int i = 0; i < 6; ++i)
    if (text == kFormats[i]) code = i;
  if (code < 0) RaiseErrorMessage(kHelpContextNoPage, "Invalid export format", true);
  auto o = std::make_unique<TDistExportOptions>();
  o->ExportFormat = static_cast<uint8_t>(code);
  o->StdErrAvailable = FHasStdErr;
  if (code <= defCsv) o->FileName = GetFileNameForFileType(static_cast<TOutputFileType>(code));
  o->NoOfRows = NoOfRows;
  o->Precision = FullPrecisionBox->isChecked() ? kFullPrecision : PrecisionSE->value();
  // The Kest test is needed because UpdateControls sets the type to Column for single-column data
  // whatever the format is.
  o->AsColumn = TypeCombo->currentIndex() == 1 && code != defKest;
  o->OneColumn = IsColumnarData;
  o->ShowNegative = AllowNegative;
  o->IsLowerLeft = MatrixSideComboBx->currentIndex() == 0;
  o->IsUpperRight = !o->IsLowerLeft;
  o->UseStdErr = StdErrBtn->isChecked();
  o->ColumnsPerBlock = NoOfRows;
  o->MatrixFormatIndex = MatrixFormatComboBx->currentIndex();
  return o;
}

}  // namespace kest
