/*
 * Collects the settings for exporting sequence data and turns them into one options record. The
 * constructor builds the controls, connects them and then loads the stored choices; done writes
 * them back on every close. Format, interleaving, site numbers and line length depend on each
 * other, and the change handlers keep them consistent, with FUpdating muting the handlers while
 * code sets values. Callers describe the data and may preset texts or format before showing the
 * window, then call GetExportOptions.
 */
#include "formats/ui/SeqDataExportOptionsDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {
// These three enums are row numbers of the combo boxes SiteNumCBx, MissingAndGapDataCBx and
// ExportSitesCBx. The rows are also what gets stored between sessions, so reordering entries
// changes the meaning of saved choices as well.
enum { snNone, snForEachSite, snAtLineEnd };
enum { mgIncludeAll, mgExcludeBoth, mgExcludeMissing, mgExcludeGaps };
enum { esAll, esHighlighted, esUnhighlighted };
constexpr int kExcelSitesPerLine = 250;
constexpr int kMaxSitesPerLine = 50000000;

// Indexed by the row of FormatCBx, so it needs one code per entry, in the same order: row 3,
// "PHYLIP 3.0", gives sefPhylip.
constexpr uint8_t kFormatCodes[] = {sefKest, sefNexusPaup4, sefNexusPaup3, sefPhylip,
                                    sefXls,  sefCsv,        sefFasta};

QComboBox* MakeList(QWidget* parent, const char* name, std::initializer_list<const char*> entries) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (const char* e : entries) box->addItem(QString::fromLatin1(e));
  return box;
}

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}
}  // namespace

TSeqDataExportOptionsDlg::TSeqDataExportOptionsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SeqDataExportOptionsDlg"));
  setWindowTitle(QStringLiteral("Sequence Data Export Options"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  form->addRow(QStringLiteral("Title"), TitleEdit);
  DescriptionEdit = new QPlainTextEdit(this);
  DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
  // Room for three lines of text, plus 12 pixels for the frame and margins.
  DescriptionEdit->setFixedHeight(DescriptionEdit->fontMetrics().lineSpacing() * 3 + 12);
  form->addRow(QStringLiteral("Description"), DescriptionEdit);
  FormatCBx = MakeList(this, "FormatCBx",
                       {"Kest", "Nexus (PAUP 4.0)", "Nexus (PAUP 3.0/MacClade)", "PHYLIP 3.0",
                        "Excel Workbook", "CSV (Excel Importable)", "Fasta"});
  form->addRow(QStringLiteral("Format"), FormatCBx);
  SiteNumCBx = MakeList(this, "SiteNumCBx", {"None", "For each site", "At the end of line"});
  form->addRow(QStringLiteral("Site Numbers"), SiteNumCBx);
  MissingAndGapDataCBx =
      MakeList(this, "MissingAndGapDataCBx",
               {"Include sites with missing/ambiguous data and gaps",
                "Exclude sites with missing/ambiguous data and gaps",
                "Exclude sites with missing/ambiguous data only", "Exclude sites with alignment gaps only"});
  form->addRow(QStringLiteral("Missing Data and Alignment Gaps"), MissingAndGapDataCBx);
  ExportSitesCBx =
      MakeList(this, "ExportSitesCBx", {"All sites", "Only highlighted sites", "Only unhighlighted sites"});
  form->addRow(QStringLiteral("Selected Sites to Include"), ExportSitesCBx);
  auto* layoutRow = new QHBoxLayout();
  SitesPerLineSE = new QSpinBox(this);
  SitesPerLineSE->setObjectName(QStringLiteral("SitesPerLineSE"));
  SitesPerLineSE->setRange(1, kMaxSitesPerLine);
  SitesPerLineSE->setValue(80);
  layoutRow->addWidget(SitesPerLineSE);
  InterleavedChkBx = MakeBox(this, "InterleavedChkBx", "&Interleaved Output", false);
  layoutRow->addWidget(InterleavedChkBx);
  layoutRow->addStretch();
  form->addRow(QStringLiteral("Sites Per Line"), layoutRow);
  main->addLayout(form);

  auto* codons = new QGroupBox(QStringLiteral("Include Codon Positions"), this);
  codons->setObjectName(QStringLiteral("CodonPositionsGBx"));
  auto* codonRow = new QHBoxLayout(codons);
  NoncodingChkBx = MakeBox(codons, "NoncodingChkBx", "&Noncoding", true);
  Pos1stChkBx = MakeBox(codons, "Pos1stChkBx", "&1st", true);
  Pos2ndChkBx = MakeBox(codons, "Pos2ndChkBx", "&2nd", true);
  Pos3rdChkBx = MakeBox(codons, "Pos3rdChkBx", "&3rd", true);
  for (QCheckBox* b : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx}) codonRow->addWidget(b);
  codonRow->addStretch();
  main->addWidget(codons);
  KeepFullCodonsCbox = MakeBox(this, "KeepFullCodonsCbox", "Keep Full Codons", false);
  main->addWidget(KeepFullCodonsCbox);
  IdenticalSymbolChkBx =
      MakeBox(this, "IdenticalSymbolChkBx",
              "Write the identical symbol for residues the same as in the first sequence", false);
  main->addWidget(IdenticalSymbolChkBx);

  const TDlgActions bar = AddHelpCancelOkToolbar(this, main);
  ToolBar1 = bar.ToolBar;
  OkAction = bar.Ok;
  CancelAction = bar.Cancel;
  HelpAction = bar.Help;
  connect(OkAction, &QAction::triggered, this, [this] { OkBtnClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
  connect(HelpAction, &QAction::triggered, this, [this] { HelpBtnClick(); });
  connect(FormatCBx, &QComboBox::currentIndexChanged, this, [this] { FormatCBxChange(); });
  connect(SiteNumCBx, &QComboBox::currentIndexChanged, this, [this] { SiteNumCBxChange(); });
  connect(InterleavedChkBx, &QCheckBox::toggled, this, [this] { InterleavedChkBxChange(); });

  // The codon controls start disabled until a caller reports coding data. The stored choices come
  // last because they need all controls to exist.
  SetIsCoding(false);
  ReadStoredChoices();
}

// FUpdating keeps the format and site-number handlers quiet while values arrive one by one;
// otherwise a stored "For each site" would bring up the interleaving message before the window is
// shown. The dependent rules are applied once at the end.
void TSeqDataExportOptionsDlg::ReadStoredChoices() {
  FUpdating = true;
  const TIniPropStorage& ini = FIniPropStorage;
  auto index = [&](QComboBox* box) {
    // A missing or out-of-range entry falls back to row 0: a stored 9 in a list of four selects
    // the first entry.
    const int i = ini.ReadInteger(box->objectName().toStdString() + ".ItemIndex", 0);
    box->setCurrentIndex(i >= 0 && i < box->count() ? i : 0);
  };
  for (QComboBox* box : {SiteNumCBx, MissingAndGapDataCBx, ExportSitesCBx}) index(box);
  for (QCheckBox* box : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx})
    box->setChecked(ini.ReadBool(box->objectName().toStdString() + ".Checked", true));
  IdenticalSymbolChkBx->setChecked(ini.ReadBool("IdenticalSymbolChkBx.Checked", false));
  // The spin box clamps to its range of 1 to kMaxSitesPerLine. If the stored format is Excel,
  // UpdateForFormat then lowers the value further, so a stored 400 becomes 250.
  SitesPerLineSE->setValue(ini.ReadInteger("SitesPerLineSE.Value", 80));
  index(FormatCBx);
  FUpdating = false;
  // Runs before the interleaving check because the format may tick or untick that box. With "For
  // each site" stored, Excel ticks interleaving and the choice stays; with Kest the box is still
  // unticked, and the choice becomes "At the end of line".
  UpdateForFormat();
  // Called directly because toggled fires only when the tick really changes, and an unticked box
  // may have stayed unticked.
  InterleavedChkBxChange();
}

// The keys are built from object names, so renaming a control abandons its saved value. Title,
// description, interleaving and the full-codon box are not stored and start afresh in each new
// window.
void TSeqDataExportOptionsDlg::StoreChoices() {
  FIniPropStorage.BeginUpdate();
  for (QComboBox* box : {FormatCBx, SiteNumCBx, MissingAndGapDataCBx, ExportSitesCBx})
    FIniPropStorage.WriteInteger(box->objectName().toStdString() + ".ItemIndex", box->currentIndex());
  for (QCheckBox* box : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx, IdenticalSymbolChkBx})
    FIniPropStorage.WriteBool(box->objectName().toStdString() + ".Checked", box->isChecked());
  FIniPropStorage.WriteInteger("SitesPerLineSE.Value", SitesPerLineSE->value());
  FIniPropStorage.EndUpdate();
}

// Both accept and reject end here, as does closing the window, so the choices are remembered after
// Cancel too.
void TSeqDataExportOptionsDlg::done(int result) {
  StoreChoices();
  QDialog::done(result);
}

// Disabling leaves the ticks untouched, so they come back when coding is switched on again.
// GetExportOptions therefore tests FIsCoding and not only the boxes.
void TSeqDataExportOptionsDlg::SetIsCoding(bool on) {
  FIsCoding = on;
  for (QCheckBox* box : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx, KeepFullCodonsCbox})
    box->setEnabled(on);
}

void TSeqDataExportOptionsDlg::SetTitle(const std::string& title) {
  TitleEdit->setText(QString::fromStdString(Trim(title)));
}

// Outer blanks and line breaks are trimmed first, then each inner line-break character becomes one
// space, so "a\r\nb" turns into "a  b" with two spaces.
void TSeqDataExportOptionsDlg::SetDescription(const std::string& description) {
  std::string line = Trim(description);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  DescriptionEdit->setPlainText(QString::fromStdString(line));
}

// The three presets go through the combo box, so a real change of row also runs UpdateForFormat.
void TSeqDataExportOptionsDlg::SetFormatNative() {
  FormatCBx->setCurrentIndex(feKest);
}
void TSeqDataExportOptionsDlg::SetFormatExcel() {
  FormatCBx->setCurrentIndex(feExcel);
}
void TSeqDataExportOptionsDlg::SetFormatCsv() {
  FormatCBx->setCurrentIndex(feCsv);
}

void TSeqDataExportOptionsDlg::FormatCBxChange() {
  if (!FUpdating) UpdateForFormat();
}

// Applies what a format dictates to the other controls. The line-length limit works one way: 1000
// becomes 250 under Excel and remains 250 after switching back to another format.
void TSeqDataExportOptionsDlg::UpdateForFormat() {
  const int format = FormatCBx->currentIndex();
  // FASTA is always written with its residues.
  IdenticalSymbolChkBx->setEnabled(format != feFasta);
  if (format == feFasta) {
    // Unticking fires InterleavedChkBxChange, which also moves "For each site" to the end of the
    // line.
    InterleavedChkBx->setChecked(false);
    InterleavedChkBx->setEnabled(false);
  } else if (format == feExcel) {
    InterleavedChkBx->setChecked(true);
    InterleavedChkBx->setEnabled(false);
  } else {
    // Only unlocks the box. The tick keeps its last state, so it is still set after leaving Excel
    // and still clear after leaving Fasta.
    InterleavedChkBx->setEnabled(true);
  }
  // A lower maximum lowers a larger value with it.
  SitesPerLineSE->setMaximum(format == feExcel ? kExcelSitesPerLine : kMaxSitesPerLine);
}

// Numbers above each site need interleaved output, so that choice is refused with a message. The
// setCurrentIndex at the end calls this handler again, which returns at once because the row is no
// longer snForEachSite.
void TSeqDataExportOptionsDlg::SiteNumCBxChange() {
  if (FUpdating || SiteNumCBx->currentIndex() != snForEachSite || InterleavedChkBx->isChecked()) return;
  UI().ShowMessage("You need to select interleaved output if you want to write the site numbers on top.");
  SiteNumCBx->setCurrentIndex(snAtLineEnd);
}

// The other half of the same rule: when interleaving goes away, the site numbers move to the line
// end without a message. FUpdating is cleared afterwards, so this must not run inside a muted
// section that still has values to set.
void TSeqDataExportOptionsDlg::InterleavedChkBxChange() {
  if (!InterleavedChkBx->isChecked() && SiteNumCBx->currentIndex() == snForEachSite) {
    FUpdating = true;
    SiteNumCBx->setCurrentIndex(snAtLineEnd);
    FUpdating = false;
  }
}

// Noncoding sites do not count here; leaving them out does not break up codons.
bool TSeqDataExportOptionsDlg::AllCodonPositionsIncluded() const {
  return Pos1stChkBx->isChecked() && Pos2ndChkBx->isChecked() && Pos3rdChkBx->isChecked();
}

// Every condition must hold: nucleotide coding data, all three positions included, no selection by
// highlighting, and a format other than Fasta. Without highlighted sites the site list is ignored,
// so a stored "Only highlighted sites" does not prevent blocks.
bool TSeqDataExportOptionsDlg::IsCodonBlocks() const {
  return FIsNucData && FIsCoding && AllCodonPositionsIncluded() &&
         (!FHasHighlightedSites || ExportSitesCBx->currentIndex() == esAll) &&
         FormatCBx->currentIndex() != feFasta;
}

int TSeqDataExportOptionsDlg::GetSitesPerLine() const {
  return SitesPerLineSE->value();
}

std::string TSeqDataExportOptionsDlg::GetTitle() const {
  return Trim(TitleEdit->text().toStdString());
}

// Has a side effect: the box is rewritten with trailing blanks removed from each line. The result
// joins the non-empty lines with one space, so the lines "Gene A  ", "" and "mouse" return "Gene A
// mouse", while the box still shows three lines. Leading blanks of a line are kept.
std::string TSeqDataExportOptionsDlg::GetDescription() {
  const QStringList lines = DescriptionEdit->toPlainText().split(QLatin1Char('\n'));
  QStringList kept;
  std::string joined;
  for (const QString& l : lines) {
    const std::string line = TrimRight(l.toStdString());
    kept << QString::fromStdString(line);
    if (line.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  DescriptionEdit->setPlainText(kept.join(QLatin1Char('\n')));
  return joined;
}

TSeqExportOptions TSeqDataExportOptionsDlg::GetExportOptions() {
  TSeqExportOptions o;
  o.IsNucData = FIsNucData;
  o.IsCoding = FIsCoding;
  // Disabled codon boxes can still be ticked or unticked, so FIsCoding masks each of these flags;
  // for noncoding data all five are false. The position boxes mean "include", hence the negation.
  o.KeepFullCodons = FIsCoding && KeepFullCodonsCbox->isChecked();
  o.Exclude1stPos = FIsCoding && !Pos1stChkBx->isChecked();
  o.Exclude2ndPos = FIsCoding && !Pos2ndChkBx->isChecked();
  o.Exclude3rdPos = FIsCoding && !Pos3rdChkBx->isChecked();
  o.ExcludeNoncoding = FIsCoding && !NoncodingChkBx->isChecked();
  const int missing = MissingAndGapDataCBx->currentIndex();
  // The first two rows set both flags alike, the last two set one each: row 2, missing data only,
  // gives ExcludeMissing true and ExcludeGaps false.
  o.ExcludeMissing = missing == mgExcludeBoth || missing == mgExcludeMissing;
  o.ExcludeGaps = missing == mgExcludeBoth || missing == mgExcludeGaps;
  o.SiteNumbersOnTop = SiteNumCBx->currentIndex() == snForEachSite;
  o.SiteNumbersAtLineEnd = SiteNumCBx->currentIndex() == snAtLineEnd;
  o.Interleaved = InterleavedChkBx->isChecked();
  // Fasta disables this box without clearing it, so the tick alone would let the identical symbol
  // into Fasta output.
  o.UseIdenticalSymbol = IdenticalSymbolChkBx->isEnabled() && IdenticalSymbolChkBx->isChecked();
  // "All sites" leaves both flags false. Without highlighted sites the list is not consulted, and
  // the record keeps its initial values.
  if (FHasHighlightedSites) {
    o.IncludeHighlighted = ExportSitesCBx->currentIndex() == esHighlighted;
    o.IncludeUnhighlighted = ExportSitesCBx->currentIndex() == esUnhighlighted;
  }
  o.SetExportFormat(kFormatCodes[FormatCBx->currentIndex()]);
  o.CodonBlocks = IsCodonBlocks();
  o.SitesPerLine = GetSitesPerLine();
  o.Title = GetTitle();
  o.Description = GetDescription();
  return o;
}

void TSeqDataExportOptionsDlg::OkBtnClick() {
  accept();
}

void TSeqDataExportOptionsDlg::CancelBtnClick() {
  reject();
}

void TSeqDataExportOptionsDlg::HelpBtnClick() {
  ShowHelpPage(HelpTopicForContext(kHelpContext));
}

}  // namespace kest
