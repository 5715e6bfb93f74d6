#include "formats/ui/FormatConvertOptDlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/VersionInfo.h"
#include "core/helpfiles.h"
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
  BitBtn4->setAutoDefault(false);
  grid->addWidget(BitBtn4, 1, 1);
  grid->addWidget(new QLabel("DATA FORMAT", this), 2, 0, 1, 2);
  FormatCbx = new QComboBox(this);
  FormatCbx->setObjectName("FormatCbx");
  for (const char* caption : ImportFormatCaptions) FormatCbx->addItem(caption);
  FormatCbx->setCurrentIndex(gm_NONE);
  grid->addWidget(FormatCbx, 3, 0, 1, 2);
  main->addLayout(grid);
  auto* bar = new QHBoxLayout();
  bar->addStretch();
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  };
  ToolButton1 = button("ToolButton1", "Help");
  ToolButton2 = button("ToolButton2", "Cancel");
  ToolButton3 = button("ToolButton3", "OK");
  bar->addStretch();
  main->addLayout(bar);
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(ToolButton1, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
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

void TFormatConvertOptDlg::FileNameEditChange() {
  FormatCbx->setCurrentIndex(ImportFormatFromCaption(GetFileName()));
}

void TFormatConvertOptDlg::BitBtn4Click() {
  const QString current = FileNameEdit->text();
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
