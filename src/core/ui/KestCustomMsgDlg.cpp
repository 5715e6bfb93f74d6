#include "core/ui/KestCustomMsgDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/ErrorReporting.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {

TKestCustomMsgDlg* gInstance = nullptr;

// The captions of ButtonsImageList by index; the dialog addresses 0 (Cancel), 4 (No), 5 (OK), 7 (Yes) and
// 11 (the close question's OK).
const char* const kButtonCaptions[] = {"Cancel", "Close", "Help",   "Abort", "No",       "OK",
                                       "Retry",  "Yes",   "Ignore", "All",   "Continue", "Exit Kest"};
constexpr int kImgCancel = 0;
constexpr int kImgNo = 4;
constexpr int kImgOk = 5;
constexpr int kImgYes = 7;
constexpr int kImgCloseKest = 11;

QPixmap ButtonPicture(const QString& text, bool hover) {
  QPixmap pixmap(QSize(90, 30));
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QColor(0x1f, 0x4f, 0x73));
  painter.setBrush(hover ? QColor(0x3f, 0x8f, 0xc8) : QColor(0x2f, 0x6f, 0x9f));
  painter.drawRoundedRect(QRectF(1, 1, 88, 28), 5, 5);
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
  return pixmap;
}

}  // namespace

TKestCustomMsgDlg* KestCustomMsgDlg() {
  return gInstance;
}

TKestCustomMsgDlg::TKestCustomMsgDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("KestCustomMsgDlg"));
  setWindowTitle(QStringLiteral("KestCustomMsgDlg"));
  setModal(true);
  static_assert(std::size(kButtonCaptions) == 12);
  // The captions name the pictures: the order above is the index the actions use.
  for (const char* caption : kButtonCaptions) {
    FButtonsImages << ButtonPicture(QString::fromLatin1(caption), false);
    FButtonsHoverImages << ButtonPicture(QString::fromLatin1(caption), true);
  }
  FIconImages << style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48)
              << style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel1 = new QWidget(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(panel1);
  auto* panel2 = new QWidget(panel1);
  panel2->setObjectName(QStringLiteral("Panel2"));
  auto* iconBox = new QVBoxLayout(panel2);
  FIconImage = new QLabel(panel2);
  FIconImage->setObjectName(QStringLiteral("IconImage"));
  iconBox->addWidget(FIconImage);
  iconBox->addStretch(1);
  row->addWidget(panel2);
  auto* panel3 = new QWidget(panel1);
  panel3->setObjectName(QStringLiteral("Panel3"));
  auto* text = new QVBoxLayout(panel3);
  FMsgLabel = new QLabel(panel3);
  FMsgLabel->setObjectName(QStringLiteral("MsgLabel"));
  FMsgLabel->setWordWrap(true);
  FMsgLabel->setTextFormat(Qt::PlainText);
  FMsgLabel->setMinimumWidth(300);
  text->addWidget(FMsgLabel);
  FCheckBox1 = new QCheckBox(panel3);
  FCheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  text->addWidget(FCheckBox1);
  auto* spacer = new QWidget(panel3);
  spacer->setObjectName(QStringLiteral("Spacer"));
  spacer->setFixedHeight(6);
  text->addWidget(spacer);
  auto* toolPanel = new QWidget(panel3);
  toolPanel->setObjectName(QStringLiteral("ToolPanel"));
  FToolBar1 = new QToolBar(toolPanel);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  text->addWidget(toolPanel);
  row->addWidget(panel3, 1);
  outer->addWidget(panel1, 1);
  FStatusBar1 = new QStatusBar(this);
  FStatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  FStatusBar1->setSizeGripEnabled(false);
  outer->addWidget(FStatusBar1);

  FThirdCancelAction = FToolBar1->addAction(QStringLiteral("&Cancel"));
  FThirdCancelAction->setObjectName(QStringLiteral("ThirdCancelAction"));
  FThirdCancelAction->setVisible(false);
  FThirdCancelAction->setShortcut(QKeySequence::mnemonic(FThirdCancelAction->text()));
  SetDlgImageIndex(FThirdCancelAction, kImgCancel);
  FCancelAction = FToolBar1->addAction(QStringLiteral("&Cancel"));
  FCancelAction->setObjectName(QStringLiteral("CancelAction"));
  FOkAction = FToolBar1->addAction(QStringLiteral("&Ok"));
  FOkAction->setObjectName(QStringLiteral("OkAction"));
  FToolBar1->widgetForAction(FCancelAction)->setObjectName(QStringLiteral("ToolButton1"));
  FToolBar1->widgetForAction(FOkAction)->setObjectName(QStringLiteral("ToolButton2"));
  connect(FOkAction, &QAction::triggered, this, &TKestCustomMsgDlg::OkBtnClick);
  connect(FCancelAction, &QAction::triggered, this, &TKestCustomMsgDlg::CancelBtnClick);
  connect(FThirdCancelAction, &QAction::triggered, this, [this] {
    FClosedByButton = true;
    done(mrCancel);
  });
  KeepToolbarCentred(FToolBar1, 4);
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelpForContext(FHelpContext); });

  // Construction leaves the pictures of the OK/Abort mode.
  FYesNoMode = true;
  SetYesNoMode(false);
  if (!gInstance) gInstance = this;
}

QString TKestCustomMsgDlg::PictureCaption(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kButtonCaptions))) return {};
  return QString::fromLatin1(kButtonCaptions[index]);
}

TKestCustomMsgDlg::~TKestCustomMsgDlg() {
  if (gInstance == this) gInstance = nullptr;
}

void TKestCustomMsgDlg::SetIcon(int index) {
  FIconIndex = index;
  FIconImage->setPixmap(FIconImages.value(index));
}

void TKestCustomMsgDlg::SetYesNoMode(bool value) {
  if (FYesNoMode == value) return;
  FYesNoMode = value;
  ApplyModePictures();
  SetIcon(value ? 0 : 1);
}

void TKestCustomMsgDlg::SetCloseQuestionMode(bool flag) {
  FCloseQuestion = flag;
  ApplyModePictures();
}

void TKestCustomMsgDlg::ApplyModePictures() {
  // Only the close question has pictures of its own; any other keeps those of its option switch, so a
  // Yes/No question never shows OK and Cancel.
  const int ok = FCloseQuestion ? kImgCloseKest : FYesNoMode ? kImgYes : kImgOk;
  const int cancel = FYesNoMode && !FCloseQuestion ? kImgNo : kImgCancel;
  for (const auto& [action, index] : {std::pair{FOkAction, ok}, std::pair{FCancelAction, cancel}}) {
    SetDlgImageIndex(action, index);
    // The caption says what the picture says, and its letter with Alt chooses it.
    action->setText(QStringLiteral("&") + PictureCaption(index));
    action->setShortcut(QKeySequence::mnemonic(action->text()));
  }
  ApplyButtonPictures(FToolBar1, FButtonsImages, FButtonsHoverImages);
}

void TKestCustomMsgDlg::SetWithCancel(bool on) {
  FWithCancel = on;
  FThirdCancelAction->setVisible(on);
}

int TKestCustomMsgDlg::ShowDialog(const std::string& caption, const std::string& checkBoxCaption,
                                  bool& checked, int helpContext, const std::string& message) {
  FClosedByButton = false;
  setWindowTitle(QString::fromStdString(caption));
  FMsgLabel->setText(QString::fromStdString(" " + message));
  FCheckBox1->setText(QString::fromStdString(checkBoxCaption));
  FCheckBox1->setChecked(checked);
  FCheckBox1->setVisible(!checkBoxCaption.empty());
  FHelpContext = helpContext;
  // Sized for this question's words and buttons, not the last one's: the nested layouts would otherwise
  // answer from what they measured then, cutting a longer message off. The buttons' panel follows its
  // toolbar on the toolbar's layout events, which a toolbar never laid out has not had yet.
  QEvent relayout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(FToolBar1, &relayout);
  for (QWidget* child : findChildren<QWidget*>()) child->updateGeometry();
  for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
  adjustSize();
  const int result = exec();
  checked = FCheckBox1->isChecked();
  return result;
}

void TKestCustomMsgDlg::OkBtnClick() {
  FClosedByButton = true;
  done(FYesNoMode ? mrYes : mrOk);
}

void TKestCustomMsgDlg::CancelBtnClick() {
  FClosedByButton = true;
  done(FYesNoMode ? mrNo : mrAbort);
}

int TKestCustomMsgDlg::FrameCloseResult() const {
  if (FWithCancel && FYesNoMode) return mrCancel;
  return FYesNoMode ? mrNo : mrAbort;
}

void TKestCustomMsgDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TKestCustomMsgDlg::FormActivate() {
  ApplyButtonPictures(FToolBar1, FButtonsImages, FButtonsHoverImages);
  setMinimumWidth(FToolBar1->sizeHint().width() + 10 + FIconImage->parentWidget()->sizeHint().width());
  // From the left edge: where it was centred for a question of fewer buttons would push the last past the
  // edge, and centring leaves a toolbar as wide as its panel where it finds it.
  FToolBar1->move(0, FToolBar1->y());
  CentreToolbar(FToolBar1);
}

void TKestCustomMsgDlg::closeEvent(QCloseEvent* event) {
  if (!FClosedByButton) setResult(FrameCloseResult());
  QDialog::closeEvent(event);
}

void TKestCustomMsgDlg::reject() {
  // Escape and the frame's close box: like the cancel button, without counting as one.
  if (!FClosedByButton) done(FrameCloseResult());
}

}  // namespace kest
