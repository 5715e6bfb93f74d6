/*
 * Lets the user name a file and pick its format, and hands both back through getters once the
 * dialog is accepted. Each change of the file name, whether typed, browsed or set by the caller,
 * runs through the edit's textChanged signal, which selects the format again. The buttons only end
 * the dialog or show help; conversion is left to the caller.
 */
#include "formats/ui/FormatConvertOptDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/HelpFiles.h"
#include "core/VersionInfo.h"
#include "core/ui/DialogButtonBar.h"
#include "formats/FormatConvertToKest.h"

namespace kest {

TFormatConvertOptDlg::TFormatConvertOptDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FormatConvertOptDlg");
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Select File and Format"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  grid->addWidget(new QLabel("DATA FILE TO CONVERT:", this), 0, 0, 1, 2);
  FileNameEdit = new QLineEdit("*.*", this);
  FileNameEdit->setObjectName("FileNameEdit");
  grid->addWidget(FileNameEdit, 1, 0);
  BitBtn4 = new QPushButton("...", this);
  BitBtn4->setObjectName("BitBtn4");
  // Push buttons in a QDialog are auto-default, so without this Enter in the name box could open
  // the file chooser.
  BitBtn4->setAutoDefault(false);
  grid->addWidget(BitBtn4, 1, 1);
  grid->addWidget(new QLabel("DATA FORMAT", this), 2, 0, 1, 2);
  FormatCbx = new QComboBox(this);
  FormatCbx->setObjectName("FormatCbx");
  // Entries are added in caption order because the index itself is the format value:
  // GetImportFormat returns it unchanged, and gm_NONE is used as an index below. Sorting or
  // filtering the list would break this.
  for (const char* caption : ImportFormatCaptions) FormatCbx->addItem(caption);
  FormatCbx->setCurrentIndex(gm_NONE);
  grid->addWidget(FormatCbx, 3, 0, 1, 2);
  main->addLayout(grid);
  const TDialogButtons buttons = AddDialogButtonBar(this, main);
  ToolButton1 = buttons.Help;
  ToolButton2 = buttons.Cancel;
  ToolButton3 = buttons.Ok;
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(ToolButton1, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  auto* help = new QAction(this);
  help->setObjectName("HelpAction");
  help->setShortcut(QKeySequence(Qt::Key_F1));
  // The shortcut works only once the action belongs to a widget, here the dialog.
  addAction(help);
  connect(help, &QAction::triggered, this, [this] { HelpBtnClick(); });
  connect(ToolButton2, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(ToolButton3, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
}

void TFormatConvertOptDlg::SetFileName(const std::string& name) {
  FileNameEdit->setText(QString::fromStdString(name));
}

std::string TFormatConvertOptDlg::GetFileName() const {
  return FileNameEdit->text().toStdString();
}

int TFormatConvertOptDlg::GetImportFormat() const {
  return FormatCbx->currentIndex();
}

// Replaces a format picked by hand, so a caller or user who wants another format must choose it
// after the name is final.
void TFormatConvertOptDlg::FileNameEditChange() {
  FormatCbx->setCurrentIndex(ImportFormatFromCaption(GetFileName()));
}

void TFormatConvertOptDlg::BitBtn4Click() {
  const QString current = FileNameEdit->text();
  // A name that does not exist, such as a pattern, gives the chooser no starting path. A cancelled
  // chooser returns an empty string, and the name then stays as it was.
  const QString start = QFileInfo::exists(current) ? current : QString();
  const QString chosen = QFileDialog::getOpenFileName(this, "Select File", start);
  if (!chosen.isEmpty()) FileNameEdit->setText(chosen);
}

void TFormatConvertOptDlg::SaveBtnClick() {
  accept();
}

void TFormatConvertOptDlg::CancelBtnClick() {
  reject();
}

void TFormatConvertOptDlg::HelpBtnClick() {
  ShowHelpPage(HelpTopicForContext(kHelpContext));
}

}  // namespace kest
