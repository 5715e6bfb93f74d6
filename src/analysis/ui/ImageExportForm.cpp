/*
 * Asks for a file name and picture format and decides whether that file may be written; the export
 * itself is left to the caller, who reads FileName and FormatIndex after an mrOk result. The
 * position in the format list is also the index into kFormats, which supplies the extension and
 * the dialog filter. Choosing a format rewrites the extension of the name, and ValidateSaveTarget
 * does so again before it looks for an existing file. Name and format are restored in the
 * constructor and stored in done, whatever the result.
 */
#include "analysis/ui/ImageExportForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {

// The order is part of the stored data: the settings file keeps the bare index, so moving a row
// would change what a remembered format means. The constructor's default of 1 also relies on PDF
// being the second row. The count in the header has to match the rows, since a missing row would
// leave null pointers for the list to read.
const TImageExportFormat kFormats[kImageExportFormatCount] = {
    {"BMP (Windows Bitmap)", ".bmp", "Windows Bitmap(.bmp)|*.bmp|All files|*.*"},
    {"PDF (Portable Document Format)", ".pdf", "Portable Document Format(.pdf)|*.pdf|All files|*.*"},
    {"PNG (Portable Network Graphic)", ".png", "Portable Network Graphics(.png)|*.png|All files|*.*"},
    {"SVG (Scalable Vector Graphic)", ".svg", "Scalable Vector Graphics (.svg)|*.svg|All files|*.*"},
    {"TIFF (Tagged Image File Format)", ".tif", "Tagged Image Format(.tif)|*.tif|All files|*.*"},
    {"EMF (Enhanced Meta File)", ".emf", "Enhanced Meta File (.emf)|*.emf|All files|*.*"},
};

constexpr const char* kGroup = "TImageExportForm";
constexpr const char* kFileNameKey = "FilenameEdit.Text";
constexpr const char* kFormatKey = "FormatListBox.ItemIndex";

// "Text|pattern|Text|pattern" as the file dialog writes filters: "Text (pattern);;Text (pattern)".
QString QtFilter(const char* filter) {
  // The PNG row splits into four parts and becomes "Portable Network Graphics(.png) (*.png);;All
  // files (*.*)". The loop takes parts in pairs, so a last part without a pattern is ignored.
  const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i + 1 < parts.size(); i += 2) entries << parts[i] + " (" + parts[i + 1] + ")";
  return entries.join(QStringLiteral(";;"));
}

// Makes the hover picture by laying translucent white over a copy. SourceAtop keeps the alpha of
// what is already painted, so the transparent surroundings stay transparent and no white square
// appears. With alpha 90 of 255, an opaque channel value of 100 becomes about 155.
QPixmap Lighter(const QPixmap& source) {
  QPixmap out(source.size());
  // A new pixmap has undefined content, so it must be cleared before a picture with transparent
  // parts is drawn on it.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.drawPixmap(0, 0, source);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(out.rect(), QColor(255, 255, 255, 90));
  return out;
}

}  // namespace

const TImageExportFormat& ImageExportFormat(int index) {
  // The check also catches -1, which a combo box gives when nothing is selected.
  if (index < 0 || index >= kImageExportFormatCount) throw EKestError("Invalid image file format");
  return kFormats[index];
}

std::string ImageExportSettingsFile() {
  return GetPrivateFilePath("Private/Ini/ImageExportOptions.ini");
}

TImageExportForm::TImageExportForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ImageExportForm"));
  setWindowTitle(QStringLiteral("Image Export Options"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xF7, 0xF8, 0xF8));
  setPalette(colours);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const QColor grey = palette().color(QPalette::Disabled, QPalette::WindowText);
  const auto boldGrey = [&](QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, grey);
    label->setPalette(p);
  };
  FLabel1 = new QLabel(QStringLiteral("Filename"), this);
  FLabel1->setObjectName(QStringLiteral("Label1"));
  boldGrey(FLabel1);
  FFilenameEdit = new QLineEdit(this);
  FFilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
  FFilenameEdit->setMinimumWidth(320);
  FBrowseBtn = new QToolButton(this);
  FBrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
  FBrowseBtn->setAutoRaise(true);
  const QPixmap folder = style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(24, 24);
  // Position 0 is the normal picture and 1 the hovered one; the mouse handlers and
  // BrowseImageIndex use these same numbers.
  FBrowseImages << folder << Lighter(folder);
  FBrowseBtn->setIcon(QIcon(FBrowseImages[0]));
  FBrowseBtn->setIconSize(QSize(24, 24));
  // A tool button has no signals for the mouse entering or leaving, so the dialog watches the
  // button's events in eventFilter.
  FBrowseBtn->installEventFilter(this);
  FLabel2 = new QLabel(QStringLiteral("     Tree Image Format"), this);
  FLabel2->setObjectName(QStringLiteral("Label2"));
  boldGrey(FLabel2);
  FFormatListBox = new QComboBox(this);
  FFormatListBox->setObjectName(QStringLiteral("FormatListBox"));
  for (const auto& f : kFormats) FFormatListBox->addItem(QString::fromLatin1(f.ListEntry));
  // PDF is the default, and LoadSessionProperties reads it back as the fallback when no format is
  // stored.
  FFormatListBox->setCurrentIndex(1);
  grid->addWidget(FLabel1, 0, 0);
  grid->addWidget(FFilenameEdit, 1, 0);
  grid->addWidget(FBrowseBtn, 1, 1);
  grid->addWidget(FLabel2, 2, 0);
  grid->addWidget(FFormatListBox, 3, 0);
  layout->addLayout(grid);

  FGetFilenameAction = new QAction(QStringLiteral("&Save As..."), this);
  FGetFilenameAction->setObjectName(QStringLiteral("GetFilenameAction"));
  FGetFilenameAction->setToolTip(QStringLiteral("Specify a file location and name"));
  FBrowseBtn->setToolTip(FGetFilenameAction->toolTip());
  connect(FGetFilenameAction, &QAction::triggered, this, &TImageExportForm::GetFilenameActionExecute);
  // Connected straight to the handler and not through the action, so disabling the action would
  // leave the button working.
  connect(FBrowseBtn, &QToolButton::clicked, this, &TImageExportForm::GetFilenameActionExecute);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  FToolBar1 = new QToolBar(panel);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FCancelAction = FToolBar1->addAction(QStringLiteral("&Cancel"));
  FCancelAction->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(FCancelAction, kDlgImageCancel);
  FSaveAction = FToolBar1->addAction(QStringLiteral("&Export"));
  FSaveAction->setObjectName(QStringLiteral("SaveAction"));
  SetDlgImageIndex(FSaveAction, kDlgImageExport);
  // The toolbar creates a button for each action in addAction, so the names can only be given
  // after that.
  FToolBar1->widgetForAction(FCancelAction)->setObjectName(QStringLiteral("ToolButton1"));
  FToolBar1->widgetForAction(FSaveAction)->setObjectName(QStringLiteral("ToolButton2"));
  connect(FSaveAction, &QAction::triggered, this, &TImageExportForm::SaveActionExecute);
  connect(FCancelAction, &QAction::triggered, this, &TImageExportForm::CancelActionExecute);
  KeepToolbarCentred(FToolBar1, 10);
  layout->addWidget(panel);

  connect(FFormatListBox, &QComboBox::currentIndexChanged, this,
          &TImageExportForm::FormatListBoxSelectionChanged);
  LoadSessionProperties();
}

// Restores what SaveSessionProperties wrote. The present contents of the controls serve as
// defaults, so the constructor must have filled them first; with no settings file the name stays
// empty and the format PDF.
void TImageExportForm::LoadSessionProperties() {
  QSettings ini(QString::fromStdString(ImageExportSettingsFile()), QSettings::IniFormat);
  ini.beginGroup(QLatin1String(kGroup));
  const QString name = ini.value(QLatin1String(kFileNameKey), FFilenameEdit->text()).toString();
  const int index = ini.value(QLatin1String(kFormatKey), FFormatListBox->currentIndex()).toInt();
  // Restoring is not choosing: the stored name keeps its own extension.
  const QSignalBlocker block(FFormatListBox);
  // A stored index outside the list, such as 7, is ignored and the default stays selected.
  if (index >= 0 && index < kImageExportFormatCount) FFormatListBox->setCurrentIndex(index);
  FFilenameEdit->setText(name);
}

// Writes under the same group and keys that LoadSessionProperties reads; the QSettings object
// flushes to the file when it goes out of scope.
void TImageExportForm::SaveSessionProperties() const {
  QSettings ini(QString::fromStdString(ImageExportSettingsFile()), QSettings::IniFormat);
  ini.beginGroup(QLatin1String(kGroup));
  ini.setValue(QLatin1String(kFileNameKey), FFilenameEdit->text());
  ini.setValue(QLatin1String(kFormatKey), FFormatListBox->currentIndex());
}

// Export, Cancel, Esc and the window's close button all end here, so the name and format are
// remembered even when the user backs out.
void TImageExportForm::done(int result) {
  SaveSessionProperties();
  QDialog::done(result);
}

void TImageExportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// The order matters: the width is measured after the pictures are applied, so any change they make
// to the buttons counts, and centring comes last, when the minimum width is settled.
void TImageExportForm::FormActivate() {
  ApplyDlgButtonPictures(FToolBar1);
  setMinimumWidth(FToolBar1->sizeHint().width() + 20);
  CentreToolbar(FToolBar1);
}

bool TImageExportForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBrowseBtn) {
    if (event->type() == QEvent::Enter) BrowseBtnMouseEnter();
    if (event->type() == QEvent::Leave) BrowseBtnMouseLeave();
  }
  // The event is passed on and not swallowed, because the button needs Enter and Leave itself for
  // its auto-raise look.
  return QDialog::eventFilter(watched, event);
}

void TImageExportForm::BrowseBtnMouseEnter() {
  FBrowseImageIndex = 1;
  FBrowseBtn->setIcon(QIcon(FBrowseImages[1]));
}

void TImageExportForm::BrowseBtnMouseLeave() {
  FBrowseImageIndex = 0;
  FBrowseBtn->setIcon(QIcon(FBrowseImages[0]));
}

// Gives the name the extension of the selected format: with PNG selected, "/out/tree.pdf" becomes
// "/out/tree.png". The flag chooses what an invalid index does: raise, for the list's handler, or
// leave the name as it is, for ValidateSaveTarget.
void TImageExportForm::ApplyFormatExtension(bool raiseOnBadIndex) {
  const std::string name = FFilenameEdit->text().toStdString();
  // A blank name is left alone; otherwise choosing a format in an empty form would produce a name
  // made of the extension only.
  if (Trim(name).empty()) return;
  const int index = FFormatListBox->currentIndex();
  if (index < 0 || index >= kImageExportFormatCount) {
    // Called only for the exception it raises; the return below serves the silent case.
    if (raiseOnBadIndex) ImageExportFormat(index);
    return;
  }
  FFilenameEdit->setText(QString::fromStdString(ChangeFileExt(name, kFormats[index].Extension)));
}

void TImageExportForm::FormatListBoxSelectionChanged() {
  // A signal handler must not let an exception into the event loop: the failure is shown instead.
  try {
    ApplyFormatExtension(true);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

void TImageExportForm::GetFilenameActionExecute() {
  const int index = FFormatListBox->currentIndex();
  // Without a valid selection the filter is empty and the file dialog shows files of every kind.
  const QString filter =
      index >= 0 && index < kImageExportFormatCount ? QtFilter(kFormats[index].Filter) : QString();
  // The overwrite question is ours (ValidateSaveTarget), asked once on export.
  const QString chosen = QFileDialog::getSaveFileName(this, QString(), QDir::currentPath(), filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
  // An empty result means the user cancelled, so the earlier name stays. The chosen name is taken
  // as given; its extension is adjusted on export or at the next format change.
  if (!chosen.isEmpty()) FFilenameEdit->setText(chosen);
}

// Checks in a fixed order: folder, extension, existing file. The extension has to be settled
// before the last check, so that "/out/tree" with PNG selected asks about "/out/tree.png", the
// name FileName will return.
int TImageExportForm::ValidateSaveTarget() {
  const std::string folder = ExtractFileDir(FFilenameEdit->text().toStdString());
  std::error_code ec;
  // A bare name such as "tree.pdf" has no folder part and is refused here too. The error_code
  // overload reports a failed lookup as "not a directory" and does not throw.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    UI().ShowMessage("The specified save location does not exist");
    return mrCancel;
  }
  ApplyFormatExtension(false);
  if (!std::filesystem::exists(FFilenameEdit->text().toStdString(), ec)) return mrOk;
  const int answer = UI().MessageDlg("Overwrite File?", "The specified file already exists. Overwrite it?",
                                     mtConfirmation, {mbYes, mbNo, mbCancel}, mbNo);
  // No and Cancel give the same result; only an explicit Yes lets an existing file be replaced.
  return answer == mrYes ? mrOk : mrCancel;
}

void TImageExportForm::SaveActionExecute() {
  // Closes the dialog on every outcome: a missing folder or a declined overwrite ends with
  // mrCancel, just like the Cancel button. The name typed is still stored by done and returns in
  // the next dialog.
  done(ValidateSaveTarget());
}

void TImageExportForm::CancelActionExecute() {
  // Esc and the window's close button go through QDialog::reject and end with 0 instead, so a
  // caller should test for mrOk and not for mrCancel.
  done(mrCancel);
}

std::string TImageExportForm::FileName() const {
  return FFilenameEdit->text().toStdString();
}

int TImageExportForm::FormatIndex() const {
  // Is -1 when nothing is selected, which ImageExportFormat rejects with an exception.
  return FFormatListBox->currentIndex();
}

}  // namespace kest
