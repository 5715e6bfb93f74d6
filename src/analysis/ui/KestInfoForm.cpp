/*
 * Shows a message with an OK button in a window whose height follows the number of line feeds in
 * the text. The constructor builds the controls and announces the window, SetMessageText fills and
 * sizes it, and each showing refreshes the toolbar's pictures and position. OK closes it with
 * QDialog::Accepted.
 */
#include "analysis/ui/KestInfoForm.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestWindowInfo.h"

namespace kest {

namespace {
constexpr int kTextTop = 10;
constexpr int kPanelMargin = 20;
}  // namespace

TKestInfoForm::TKestInfoForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KestInfoForm"));
  setMinimumHeight(60);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kTextTop, kTextTop, kTextTop, 0);
  layout->setSpacing(kTextTop);
  FStaticText1 = new QLabel(this);
  FStaticText1->setObjectName(QStringLiteral("StaticText1"));
  // Plain text keeps Qt from reading a message that contains angle brackets as markup.
  FStaticText1->setTextFormat(Qt::PlainText);
  FStaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FStaticText1->setWordWrap(true);
  QFont font = FStaticText1->font();
  font.setPointSize(12);
  FStaticText1->setFont(font);
  FStaticText1->setStyleSheet(QStringLiteral("color: #333333;"));
  layout->addWidget(FStaticText1, 1);
  FPanel1 = new QWidget(this);
  FPanel1->setObjectName(QStringLiteral("Panel1"));
  FToolBar1 = new QToolBar(FPanel1);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FOkAction = FToolBar1->addAction(QStringLiteral("&OK"));
  FOkAction->setObjectName(QStringLiteral("OkAction"));
  SetDlgImageIndex(FOkAction, kDlgImageOk);
  connect(FOkAction, &QAction::triggered, this, &TKestInfoForm::Image1Click);
  KeepToolbarCentred(FToolBar1, kPanelMargin);
  layout->addWidget(FPanel1);
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix()));
  NotifyWindowOpened(this);
}

TKestInfoForm::~TKestInfoForm() {
  // Pairs with the NotifyWindowOpened call at the end of the constructor, so a window counts as
  // open from construction to destruction, not just while visible.
  NotifyWindowClosed(this);
}

void TKestInfoForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TKestInfoForm::FormActivate() {
  ApplyDlgButtonPictures(FToolBar1);
  CentreToolbar(FToolBar1);
}

void TKestInfoForm::Image1Click() {
  done(QDialog::Accepted);
}

void TKestInfoForm::SetMessageText(const std::string& text) {
  FStaticText1->setText(QString::fromStdString(text));
  const int lineFeeds = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const int panelHeight = FToolBar1->sizeHint().height() + kPanelMargin;
  const int lineHeight = fontMetrics().boundingRect(QLatin1Char('W')).height();
  // With two line feeds, a toolbar 30 high and lines of 16, this gives 20 + 50 + 5 * 16 = 150. An
  // empty text still gets three lines.
  const int height = 2 * kTextTop + panelHeight + (lineFeeds + 3) * lineHeight;
  resize(width(), std::max(minimumHeight(), height));
}

}  // namespace kest
