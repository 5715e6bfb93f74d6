/*
 * Builds the update notice in code and reports the user's choice as the dialog result: Accepted
 * after Download, Rejected after Cancel. The members are public, so the caller fills in the
 * headline, the lines and the address after construction. The toolbar sits in a panel without a
 * layout and is therefore placed by hand whenever the dialog is shown or resized.
 */
#include "external/ui/UpdatesDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "core/VersionInfo.h"

namespace kest {

TUpdatesDlg::TUpdatesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UpdatesDlg"));
  setWindowTitle(QStringLiteral("Kest Update Check"));
  setMinimumSize(520, 320);
  resize(560, 340);
  auto* layout = new QVBoxLayout(this);
  HeaderLbl = new QLabel(this);
  HeaderLbl->setObjectName(QStringLiteral("HeaderLbl"));
  QFont bold = HeaderLbl->font();
  bold.setBold(true);
  HeaderLbl->setFont(bold);
  HeaderLbl->setWordWrap(true);
  layout->addWidget(HeaderLbl);
  MessagesMemo = new QPlainTextEdit(this);  // release notes are plain text, never markup
  MessagesMemo->setObjectName(QStringLiteral("MessagesMemo"));
  MessagesMemo->setReadOnly(true);
  layout->addWidget(MessagesMemo, 1);
  IgnoreUpdateCheckBox = new QCheckBox(QStringLiteral("Ignore this update"), this);
  IgnoreUpdateCheckBox->setObjectName(QStringLiteral("IgnoreUpdateCheckBox"));
  layout->addWidget(IgnoreUpdateCheckBox);

  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  // A child of Panel3 but in no layout: its size comes from adjustSize and its position from
  // PlaceToolBar. The panel's minimum height below leaves 8 pixels beyond the bar's hint.
  ToolBar1 = new QToolBar(Panel3);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The shared dialog pictures have no Download button: both buttons show their captions alike.
  ToolBar1->setStyleSheet(QStringLiteral(
      "QToolButton { border: 1px solid #7a8290; border-radius: 4px; padding: 4px 16px; margin: 0 4px; }"
      "QToolButton:hover { background: #e4e8ef; }"));
  CancelAction = new QAction(QStringLiteral("Cancel"), this);
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
  DownloadAction = new QAction(QStringLiteral("Download"), this);
  DownloadAction->setObjectName(QStringLiteral("DownloadAction"));
  ToolBar1->addAction(CancelAction);
  ToolBar1->addAction(DownloadAction);
  ToolBar1->adjustSize();
  Panel3->setMinimumHeight(ToolBar1->sizeHint().height() + 8);
  layout->addWidget(Panel3);
  connect(CancelAction, &QAction::triggered, this, [this] { CancelBtnClick(); });
  connect(DownloadAction, &QAction::triggered, this, [this] { DownloadBtnClick(); });

  // Only a default. DownloadBtnClick reads the field at the click, so an address assigned before
  // then is the one opened.
  DownloadUrl = QString::fromStdString(ProductWebsiteUrl());
}

void TUpdatesDlg::DownloadBtnClick() {
  QDesktopServices::openUrl(QUrl(DownloadUrl));
  done(QDialog::Accepted);
}

void TUpdatesDlg::CancelBtnClick() {
  done(QDialog::Rejected);
}

// The size hint is taken again here, since style and fonts may be settled only when the dialog
// appears.
void TUpdatesDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ToolBar1->adjustSize();
  PlaceToolBar();
}

void TUpdatesDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceToolBar();
}

// Right-aligned with a 40 pixel margin and centred vertically. In a panel 540 wide, a bar 200 wide
// starts at x = 300.
void TUpdatesDlg::PlaceToolBar() {
  const QSize size = ToolBar1->sizeHint();
  ToolBar1->setGeometry(Panel3->width() - size.width() - 40, (Panel3->height() - size.height()) / 2,
                        size.width(), size.height());
}

}  // namespace kest
