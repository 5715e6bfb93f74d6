/*
 * Asks for an output format, whether to display or save the result, and where to save it. FChoice
 * holds the formats and the selected one; changes go there first and FillCombo copies them to the
 * combo box. One shared dialog lives in gDialog, and InstallWriteOutputDlg creates it and sets the
 * hooks through which callers reach Prompt. Prompt presets the controls, runs the dialog and turns
 * the answer into an export type and a file name. An accepted answer passes the checks in
 * OKBtnClick and then those in done, which also stores the settings for the next dialog.
 */
#include "results/ui/WriteOutputDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "core/ExcelWrite.h"
#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DrawingStylesQt.h"
#include "core/ui/HelpKey.h"
#include "core/ui/QtText.h"
#include "core/ui/TitleRoom.h"
#include "shell/RememberedFolder.h"
#include "shell/ResultFileQuestion.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

const QColor kDialogColour = ToQColor(0xF7F8F8);
const QColor kWarningColour = ToQColor(0xFFE5EB);
const QColor kFrameColour = ToQColor(0xC6AA8B);

// Owns the shared dialog; null until InstallWriteOutputDlg has run and again after
// ReleaseWriteOutputDlg.
std::unique_ptr<TWriteOutputDlg> gDialog;

// A panel with the thin frame of the dialog's look, 4 pixels inside its edges.
class TFramedPanel : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(kFrameColour);
    // drawRect paints its right and bottom lines one pixel beyond the rectangle's size, hence -5
    // against 4. In a panel 100 wide the lines fall on columns 4 and 95, leaving four free pixels
    // on either side.
    p.drawRect(rect().adjusted(4, 4, -5, -5));
  }
};

void SetPanelColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  // Without this a child widget would not paint the Window colour of its palette, and the panel
  // would show its parent's background.
  w->setAutoFillBackground(true);
}

void SetTextRed(QLineEdit* e, bool red) {
  QPalette p = e->palette();
  p.setColor(QPalette::Text, red ? ToQColor(0x0000FF) : QColor(Qt::black));
  e->setPalette(p);
  // The property records the verdict apart from the colour; FileNameShownValid and
  // DirectoryShownValid read it back.
  e->setProperty("invalid", red);
}

const char* DefaultExtension(TExportType kind) {
  switch (kind) {
    case EXCsvDisp:
    case EXCsvSave:
      return "csv";
    case EXXlsDisp:
    case EXXlsSave:
      return "xls";
    case EXXlsxDisp:
    case EXXlsxSave:
      return "xlsx";
    case EXFasta:
    case EXFastaSave:
      return "fas";
    case EXOdsDisp:
    case EXOdsSave:
      return "ods";
    default:
      return "txt";
  }
}

}  // namespace

TWriteOutputDlg::TWriteOutputDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(VersionCaptionPrefix() + ": Select Output Format"));
  SetPanelColour(this, kDialogColour);
  auto* layout = new QVBoxLayout(this);

  auto* formatPanel = new TFramedPanel(this);
  formatPanel->setObjectName(QStringLiteral("FormatAndFilePanel"));
  auto* fl = new QGridLayout(formatPanel);
  fl->setContentsMargins(10, 10, 10, 10);
  auto* formatLbl = new QLabel(QStringLiteral("Select Output Format"), formatPanel);
  SelectOutputCBx = new QComboBox(formatPanel);
  SaveToDiskRadioBtn = new QRadioButton(QStringLiteral("Save to Disk"), formatPanel);
  DisplayOnlyBtn = new QRadioButton(QStringLiteral("Display Results"), formatPanel);
  DisplayOnlyBtn->setChecked(true);
  fl->addWidget(formatLbl, 0, 0, 1, 2);
  fl->addWidget(SelectOutputCBx, 1, 0, 1, 2);
  fl->addWidget(SaveToDiskRadioBtn, 2, 0);
  fl->addWidget(DisplayOnlyBtn, 2, 1);
  layout->addWidget(formatPanel);

  FilenamePanel = new TFramedPanel(this);
  FilenamePanel->setObjectName(QStringLiteral("FilenamePanel"));
  SetPanelColour(FilenamePanel, kDialogColour);
  auto* nl = new QGridLayout(FilenamePanel);
  nl->setContentsMargins(10, 10, 10, 10);
  outputFilenameLbl = new QLabel(QStringLiteral("Output Filename"), FilenamePanel);
  selFilename = new QLineEdit(FilenamePanel);
  directoryLbl = new QLabel(QStringLiteral("Directory"), FilenamePanel);
  selDirectory = new QLineEdit(FilenamePanel);
  FilePickBtn = new QPushButton(QStringLiteral(". . ."), FilenamePanel);
  nl->addWidget(outputFilenameLbl, 0, 0);
  nl->addWidget(selFilename, 1, 0, 1, 2);
  nl->addWidget(directoryLbl, 2, 0);
  nl->addWidget(selDirectory, 3, 0);
  nl->addWidget(FilePickBtn, 3, 1);
  layout->addWidget(FilenamePanel);

  SitesPanel = new TFramedPanel(this);
  auto* sl = new QVBoxLayout(SitesPanel);
  sl->setContentsMargins(10, 10, 10, 10);
  sl->addWidget(new QLabel(QStringLiteral("Sites to Choose for Analysis"), SitesPanel));
  chosenSitesCBx = new QComboBox(SitesPanel);
  chosenSitesCBx->addItems({QStringLiteral("Use all sites"), QStringLiteral("Use only highlighted sites"),
                            QStringLiteral("Use only UNhighlighted sites")});
  sl->addWidget(chosenSitesCBx);
  layout->addWidget(SitesPanel);

  // The search goes through the panels too, so it has to run after all of them are built; a label
  // added later would keep the default look.
  for (QLabel* l : findChildren<QLabel*>()) {
    QFont f = l->font();
    f.setPointSize(8);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    l->setPalette(p);
  }

  auto* buttons = new QHBoxLayout();
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setDefault(true);
  buttons->addStretch();
  for (QPushButton* b : {HelpBtn, CancelBtn, OkBtn}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);

  // The stored values are put in before any signal is connected, so no handler runs on a
  // half-built dialog. The call to EnableDisableFilenameOptions at the end brings the file name
  // controls in line with them.
  SaveToDiskRadioBtn->setChecked(FStoredProperties.ReadBool("SaveToDiskRadioBtn.Checked", false));
  DisplayOnlyBtn->setChecked(!SaveToDiskRadioBtn->isChecked());
  selDirectory->setText(Q(FStoredProperties.ReadString("selDirectory.Text", "")));
  selFilename->setText(Q(FStoredProperties.ReadString("selFilename.Text", "")));
  FSaveDlgInitialDir = FStoredProperties.ReadString("SaveDlg.InitialDir", "");
  FSaveDlgFileName = FStoredProperties.ReadString("SaveDlg.FileName", "");

  FillCombo();
  SelectOutputCBx->setCurrentIndex(SelectOutputCBx->count() - 1);
  // FChoice has to be told directly, because the combo's signal is not connected yet.
  FChoice.SelectIndex(SelectOutputCBx->currentIndex());
  ChosenSites = chosenSitesCBx->currentIndex();

  connect(SelectOutputCBx, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (FFilling) return;
    FChoice.SelectIndex(i);
    SelectOutputCBxChange();
  });
  connect(SaveToDiskRadioBtn, &QRadioButton::toggled, this, [this] { EnableDisableFilenameOptions(); });
  connect(selFilename, &QLineEdit::textChanged, this, [this] { ValidateFileNameFields(); });
  connect(selDirectory, &QLineEdit::textChanged, this, [this] { ValidateFileNameFields(); });
  connect(FilePickBtn, &QPushButton::clicked, this, [this] { FilePickBtnClick(); });
  connect(chosenSitesCBx, &QComboBox::currentIndexChanged, this, [this](int i) { ChosenSites = i; });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowWindowHelp(this); });
  InstallHelpKey(this, kHelpContext, kHelpTopic);
  EnableDisableFilenameOptions();
}

TWriteOutputDlg::~TWriteOutputDlg() = default;

// Clearing the combo and adding its first entry both change the current index. Without FFilling
// the handler would pass those passing indices to FChoice and lose the selection that is read back
// after the loop.
void TWriteOutputDlg::FillCombo() {
  FFilling = true;
  SelectOutputCBx->clear();
  for (const std::string& e : FChoice.Entries()) SelectOutputCBx->addItem(Q(e));
  SelectOutputCBx->setCurrentIndex(FChoice.SelectedIndex());
  FFilling = false;
}

void TWriteOutputDlg::RefreshFormatList() {
  FChoice.RefreshFormatList();
  FillCombo();
}

void TWriteOutputDlg::AddFormatOption(TExportType kind) {
  FChoice.AddFormatOption(kind);
  FillCombo();
}

void TWriteOutputDlg::RemoveFormatOption(TExportType kind) {
  FChoice.RemoveFormatOption(kind);
  FillCombo();
}

TExportType TWriteOutputDlg::GetExportType() const {
  // One entry stands for both a display kind and a save kind; the radio button decides which of
  // them is returned.
  return FChoice.GetExportType(DisplayOnlyBtn->isChecked());
}

void TWriteOutputDlg::SelectOutputFormat(TExportType kind) {
  // A kind that FChoice does not accept leaves the combo and the radio buttons untouched.
  if (!FChoice.SelectOutputFormat(kind)) return;
  FillCombo();
  // The radio button follows the requested kind. A kind in neither list, such as EXFasta, leaves
  // the buttons as the user or the stored settings had them.
  const bool save = kind == EXTextSave || kind == EXCsvSave || kind == EXXlsSave || kind == EXXlsxSave ||
                    kind == EXFastaSave || kind == EXOdsSave;
  const bool display = kind == EXCsvDisp || kind == EXXlsDisp || kind == EXXlsxDisp || kind == EXOdsDisp;
  if (save) SaveToDiskRadioBtn->setChecked(true);
  if (display) DisplayOnlyBtn->setChecked(true);
  SelectOutputCBxChange();
}

// "out" and "a.txt" give "out/a.txt", and a directory that already ends in a slash gets no second
// one. With an empty directory the bare name is returned.
std::string TWriteOutputDlg::GetFullFileName() const {
  std::string dir = selDirectory->text().toStdString();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + selFilename->text().toStdString();
}

void TWriteOutputDlg::SelectOutputCBxChange() {
  EnableDisableFilenameOptions();
  // This exact text is left alone: it gets neither a default name nor a new extension.
  if (selFilename->text() == QLatin1String("please provide a name")) return;
  if (Trim(selFilename->text().toStdString()).empty()) selFilename->setText(QStringLiteral("Result"));
  if (SaveToDiskRadioBtn->isChecked()) UpdateFileExtension();
  // The normal colour is put back first because ValidateFileNameFields only ever sets the warning
  // colour.
  SetPanelColour(FilenamePanel, kDialogColour);
  ValidateFileNameFields();
}

// The enabled state of FilenamePanel set here is what ValidateFileNameFields, OKBtnClick and done
// test to see whether a file name is wanted at all.
void TWriteOutputDlg::EnableDisableFilenameOptions() {
  const bool on = SaveToDiskRadioBtn->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{selFilename, selDirectory, outputFilenameLbl,
                                                    directoryLbl, FilePickBtn, FilenamePanel})
    w->setEnabled(on);
  if (on) UpdateFileExtension();
}

void TWriteOutputDlg::UpdateFileExtension() {
  if (!SaveToDiskRadioBtn->isChecked()) return;
  // Passing false asks for the save kind of the selected entry, whose extension the file will
  // carry.
  const TExportType kind = FChoice.GetExportType(false);
  if (kind == EXNone) return;
  const fs::path name = selFilename->text().toStdString();
  if (name.empty()) return;
  // Only the part from the last dot on is replaced. If the new extension is .csv, "Result.v2.txt"
  // becomes "Result.v2.csv", but "Result.v2" becomes "Result.csv".
  selFilename->setText(Q(fs::path(name).replace_extension(SaveKindExtension(kind)).string()));
}

void TWriteOutputDlg::ValidateFileNameFields() {
  if (!FilenamePanel->isEnabled()) return;
  const std::string dir = Trim(selDirectory->text().toStdString());
  std::error_code ec;
  // An empty directory is not marked while the user is still typing, though OKBtnClick refuses it.
  const bool dirValid = dir.empty() || fs::is_directory(dir, ec);
  SetTextRed(selDirectory, !dirValid);
  bool nameValid = true;
  // The name is judged only under a valid directory; otherwise it keeps the colour it had.
  if (dirValid) {
    nameValid = IsValidFileName(Trim(selFilename->text().toStdString()));
    SetTextRed(selFilename, !nameValid);
  }
  if (!dirValid || !nameValid) SetPanelColour(FilenamePanel, kWarningColour);
}

bool TWriteOutputDlg::FileNameShownValid() const {
  return !selFilename->property("invalid").toBool();
}
bool TWriteOutputDlg::DirectoryShownValid() const {
  return !selDirectory->property("invalid").toBool();
}

void TWriteOutputDlg::FilePickBtnClick() {
  const std::string ext = DefaultExtension(FChoice.GetExportType(false));
  const std::string name = Trim(selFilename->text().toStdString());
  const std::string dir = Trim(selDirectory->text().toStdString());
  std::string proposed;
  QString filter;
  if (name.empty() && dir.empty()) {
    // With both fields empty the last picked name is proposed, or "Result" with the extension of
    // the selected format if there is none.
    proposed = FSaveDlgFileName.empty() ? "Result." + ext : FSaveDlgFileName;
  } else {
    std::error_code ec;
    proposed = name;
    // A directory that does not exist is left out, so only the name is proposed.
    if (!dir.empty() && fs::is_directory(dir, ec)) proposed = (fs::path(dir) / name).string();
    const std::string e = fs::path(proposed).extension().string();
    // A proposed "Result.csv" gives the filter ".csv files (*.csv);;All files (*.*)".
    if (!e.empty()) filter = Q(e + " files (*" + e + ");;All files (*.*)");
  }
  QFileDialog dlg(this);
  // SaveDlg points at a local dialog and is valid only while that runs, so it is cleared before
  // any return.
  SaveDlg = &dlg;
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is left to done, which asks it for typed names as well as picked ones.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setDefaultSuffix(Q(ext));
  std::error_code dirError;
  // The folder of the last pick wins as long as it still exists; otherwise the remembered folder
  // is used.
  const bool ownFolder = !FSaveDlgInitialDir.empty() && fs::is_directory(FSaveDlgInitialDir, dirError);
  dlg.setDirectory(Q(ownFolder ? FSaveDlgInitialDir : RememberedFolder()));
  if (!filter.isEmpty()) dlg.setNameFilter(filter);
  dlg.selectFile(Q(proposed));
  const bool ok = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
  SaveDlg = nullptr;
  if (!ok) return;
  const fs::path chosen = dlg.selectedFiles().first().toStdString();
  FSaveDlgInitialDir = chosen.parent_path().string();
  FSaveDlgFileName = chosen.filename().string();
  // Setting the two texts fires textChanged, so the picked path is validated like a typed one.
  selDirectory->setText(Q(chosen.parent_path().string() + "/"));
  selFilename->setText(Q(chosen.filename().string()));
}

void TWriteOutputDlg::OKBtnClick() {
  if (FilenamePanel->isEnabled()) {
    if (Trim(selFilename->text().toStdString()).empty()) {
      UI().ShowMessage("Please provide a valid filename for writing the results");
      return;
    }
    const std::string dir = Trim(selDirectory->text().toStdString());
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) {
      UI().ShowMessage("Please provide a valid directory for writing the results");
      return;
    }
  }
  // The tests above looked at trimmed copies, while GetFullFileName reads the fields as they
  // stand, so the blanks must go before done builds the path.
  selFilename->setText(selFilename->text().trimmed());
  selDirectory->setText(selDirectory->text().trimmed());
  done(QDialog::Accepted);
}

// QDialog's accept and reject both end here, so the file checks hold however the dialog is closed.
// Returning without calling QDialog::done keeps it open for a correction.
void TWriteOutputDlg::done(int result) {
  if (result == QDialog::Accepted && FilenamePanel->isEnabled()) {
    const fs::path target = GetFullFileName();
    std::error_code ec;
    if (!fs::is_directory(target.parent_path(), ec)) {
      UI().MessageDlg("",
                      "The directory you have specified is invalid.\r\nPlease check the spelling or specify "
                      "another directory.",
                      mtWarning, {mbOK}, mbOK);
      return;
    }
    if (target.filename().empty()) return;
    // Any answer but Yes, including closing the question, leaves the dialog open and the existing
    // file alone.
    if (fs::exists(target, ec) &&
        UI().MessageDlg("", "A file by this name already exists.\r\nWould you like to overwrite it?",
                        mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
      return;
  }
  // This happens on cancel as well as on accept, and before Prompt calls GetExportType, so the
  // returned kind comes from the selection FChoice holds after the refresh.
  RefreshFormatList();
  if (result == QDialog::Accepted) SaveSettings();
  QDialog::done(result);
}

// The keys must match those read in the constructor. The selected format is not among them, and a
// cancelled dialog stores nothing.
void TWriteOutputDlg::SaveSettings() {
  FStoredProperties.BeginUpdate();
  FStoredProperties.WriteBool("SaveToDiskRadioBtn.Checked", SaveToDiskRadioBtn->isChecked());
  FStoredProperties.WriteString("selDirectory.Text", selDirectory->text().toStdString());
  FStoredProperties.WriteString("selFilename.Text", selFilename->text().toStdString());
  FStoredProperties.WriteString("SaveDlg.InitialDir", FSaveDlgInitialDir);
  FStoredProperties.WriteString("SaveDlg.FileName", FSaveDlgFileName);
  FStoredProperties.EndUpdate();
}

void TWriteOutputDlg::showEvent(QShowEvent* e) {
  SitesPanel->setVisible(!HideSitesChoice);
  // The request to hide the sites counts for one showing only; Prompt sets it anew each time.
  HideSitesChoice = false;
  // A short list of one to four entries starts at its first entry, in place of any earlier
  // selection.
  if (SelectOutputCBx->count() < 5 && SelectOutputCBx->count() > 0) {
    FChoice.SelectIndex(0);
    FillCombo();
  }
  // This has to follow the selection above so that the file name gets the extension of the format
  // finally shown.
  SelectOutputCBxChange();
  KeepTitleWhole(this);
  // Fits the height again after the sites panel was shown or hidden.
  adjustSize();
  QDialog::showEvent(e);
}

// Returns EXNone when the user cancels here or in the later file name question. On input fileName
// is a suggestion; on return it is the target for the display and save kinds listed below, and for
// other kinds it stays as the caller passed it.
TExportType TWriteOutputDlg::Prompt(std::string& fileName, bool hideSites, TExportType preferred) {
  HideSitesChoice = hideSites;
  chosenSitesCBx->setCurrentIndex(WriteOutputSiteChoice());
  if (!Trim(fileName).empty()) {
    // The .txt is provisional: when saving to disk, showEvent leads to UpdateFileExtension, which
    // swaps it for the extension of the selected format.
    selFilename->setText(Q(fs::path(fileName).replace_extension(".txt").string()));
    selDirectory->setText(Q(RememberedFolder()));
  }
  if (preferred != EXNone) SelectOutputFormat(preferred);
  if (exec() != QDialog::Accepted) return EXNone;
  // The choice of sites is passed on only after acceptance, so a cancelled dialog does not change
  // it.
  SetWriteOutputSiteChoice(ChosenSites);
  // The checked kind, not the dialog's raw answer, decides how the file name is found and what is
  // returned.
  const TExportType kind = CheckPromptedExportType(GetExportType());
  switch (kind) {
    case EXCsvDisp:
    case EXXlsDisp:
    case EXXlsxDisp:
    case EXOdsDisp: {
      // Another program opens the file, so it must outlive this one: the user says where it goes.
      const std::string title = fs::path(Trim(fileName)).filename().string();
      if (!AskResultFileName(title, SaveKindExtension(kind), fileName)) return EXNone;
      break;
    }
    case EXTextSave:
    case EXCsvSave:
    case EXXlsSave:
    case EXXlsxSave:
    case EXFastaSave:
    case EXOdsSave:
      fileName = GetFullFileName();
      break;
    default:
      break;
  }
  return kind;
}

TWriteOutputDlg* WriteOutputDlg() {
  return gDialog.get();
}

void InstallWriteOutputDlg() {
  // A repeated call keeps the existing dialog with its state and merely sets the hooks again.
  if (!gDialog) gDialog = std::make_unique<TWriteOutputDlg>();
  SetWriteOutputPrompt([](std::string& fileName, bool hideSites, TExportType preferred) {
    return gDialog->Prompt(fileName, hideSites, preferred);
  });
  SetWriteOutputOffer([](TExportType kind, bool offered) {
    if (offered)
      gDialog->AddFormatOption(kind);
    else
      gDialog->RemoveFormatOption(kind);
  });
}

void RegisterWriteOutputDlg() {
  // Only a factory is registered here; the dialog is built when that factory runs.
  RegisterSharedWindowFactory("TWriteOutputDlg", [] { InstallWriteOutputDlg(); });
}

void ReleaseWriteOutputDlg() {
  SetWriteOutputPrompt(nullptr);
  gDialog.reset();
}

}  // namespace kest
