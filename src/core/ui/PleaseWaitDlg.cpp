/*
 * Shows a small modeless window with a message, a bar and a Cancel button while the caller's work
 * runs. The work drives it: it sets the text and the bar, calls ProcessMessages so that clicks and
 * timer ticks get handled, and polls CancelPressed. A bar maximum of 0 marks the marquee, which
 * SetBarPosition and the timer both test for. Paths that show the window call KeepAboveOwner
 * first, and a change of window flags goes through ApplyFlags.
 */
#include "core/ui/PleaseWaitDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/KeepAboveOwner.h"
#include "core/ui/QtText.h"

namespace kest {

namespace {

QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

TPleaseWaitDlg::TPleaseWaitDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PleaseWaitDlg"));
  setWindowTitle(QStringLiteral("PROGRESS"));
  setModal(false);
  resize(517, 120);
  auto* main = new QVBoxLayout(this);
  FStringDispPanel = new QLabel(QStringLiteral("PLEASE WAIT..."), this);
  FStringDispPanel->setObjectName(QStringLiteral("StringDispPanel"));
  FStringDispPanel->setAlignment(Qt::AlignCenter);
  FStringDispPanel->setFrameShape(QFrame::StyledPanel);
  QFont font = FStringDispPanel->font();
  font.setPointSize(10);
  font.setItalic(true);
  FStringDispPanel->setFont(font);
  QPalette navy = FStringDispPanel->palette();
  navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
  FStringDispPanel->setPalette(navy);
  main->addWidget(FStringDispPanel, 1);
  auto* row = new QHBoxLayout;
  FProgressBar1 = new QProgressBar(this);
  FProgressBar1->setRange(0, 100);
  FProgressBar1->setValue(0);
  FProgressBar1->setTextVisible(false);
  FCancelBtn = new QPushButton(QStringLiteral("CANCEL"), this);
  FCancelBtn->setAutoDefault(false);
  row->addWidget(FProgressBar1, 1);
  row->addWidget(FCancelBtn);
  main->addLayout(row);
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  FTimer1 = new QTimer(this);
  FTimer1->setInterval(500);
  connect(FTimer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  FTimer1->start();
  ApplyFlags();
}

TPleaseWaitDlg::~TPleaseWaitDlg() {
  FTimer1->stop();
}

void TPleaseWaitDlg::ApplyFlags() {
  // setWindowFlags hides a visible window, so the state is read beforehand and the window shown
  // again below; a hidden one stays hidden.
  const bool shown = isVisible();
  // In front of its owner only (KeepAboveOwner, on show), so that questions and menus come above it.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (FShowCancel) flags |= Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  if (!shown) return;
  KeepAboveOwner(this, true, FOwnerWindow);
  show();
}

void TPleaseWaitDlg::Show() {
  KeepAboveOwner(this, true, FOwnerWindow);
  show();
  raise();
}

void TPleaseWaitDlg::Hide() {
  hide();
}

void TPleaseWaitDlg::Close() {
  // Hide leaves the timer running. Close ends the crawl as well, and showing the window again does
  // not restart it; SetTimerEnabled(true) does.
  FTimer1->stop();
  hide();
}

void TPleaseWaitDlg::SetVisible(bool on) {
  if (on) KeepAboveOwner(this, true, FOwnerWindow);
  setVisible(on);
}

bool TPleaseWaitDlg::Visible() const {
  return isVisible();
}

void TPleaseWaitDlg::SetCaption(const std::string& text) {
  setWindowTitle(Q(text));
}

void TPleaseWaitDlg::SetAction(const std::string& text) {
  FStringDispPanel->setText(Q(text));
  // Painted at once, since the work may not return to the event loop for a while.
  FStringDispPanel->repaint();
}

void TPleaseWaitDlg::SetBarPosition(int percent) {
  // Leaves the marquee first, because its 0..0 range has no room for a percent. QProgressBar
  // ignores values outside its range, hence the clamp: 130 shows as 100.
  if (FProgressBar1->maximum() == 0) FProgressBar1->setRange(0, 100);
  FProgressBar1->setValue(std::clamp(percent, 0, 100));
}

void TPleaseWaitDlg::SetShowCancel(bool on) {
  // isVisibleTo gives the button's own state even while the dialog is hidden. Returning early
  // avoids the hide and show in ApplyFlags.
  if (on == FShowCancel && FCancelBtn->isVisibleTo(this) == on) return;
  FShowCancel = on;
  FCancelBtn->setVisible(on);
  ApplyFlags();
}

bool TPleaseWaitDlg::CancelButtonShown() const {
  return FCancelBtn->isVisibleTo(this);
}

void TPleaseWaitDlg::SetMarquee() {
  FProgressBar1->setRange(0, 0);
}

void TPleaseWaitDlg::SetTimerEnabled(bool on) {
  if (on)
    FTimer1->start();
  else
    FTimer1->stop();
}

void TPleaseWaitDlg::SetPosition(TPosition placement) {
  QRect area;
  if (placement == poScreenCenter) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
  } else if (placement == poMainFormCenter || placement == poOwnerFormCenter) {
    QWidget* owner =
        placement == poOwnerFormCenter && parentWidget() ? parentWidget()->window() : MainWindow();
    if (owner) area = owner->frameGeometry();
  }
  // The area stays invalid when no screen or window was found, or for another placement; the
  // window then keeps its place.
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

void TPleaseWaitDlg::ProcessMessages() {
  QCoreApplication::processEvents();
}

void TPleaseWaitDlg::Timer1Timer() {
  if (FProgressBar1->maximum() == 0) return;  // a marquee bar animates itself
  if (FProgressBar1->value() >= 100)
    FProgressBar1->setValue(0);
  else
    FProgressBar1->setValue(FProgressBar1->value() + 1);
}

void TPleaseWaitDlg::CancelBtnClick() {
  FModalResult = mrCancel;
}

void TPleaseWaitDlg::reject() {
  // Escape and the title-bar close both arrive here. The base reject is not called, so the window
  // stays open until the work hides it; without a Cancel button the request is dropped.
  if (FShowCancel) CancelBtnClick();
}

}  // namespace kest
