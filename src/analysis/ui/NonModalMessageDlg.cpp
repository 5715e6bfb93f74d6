/*
 * Builds a tool window that floats above the others without blocking, either as a message with a
 * closing toolbar button or as a message over a row of caller-defined buttons. Two free functions
 * create it, fill it, show it and only then set its final width. In the button form a click is
 * turned into an index, handed to the callback and followed by close(), so the callback still
 * finds a live window.
 */
#include "analysis/ui/NonModalMessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/DlgToolbar.h"

namespace kest {

namespace {
constexpr int kPanelMargin = 10;
}

TNonModalMessageDlg::TNonModalMessageDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NonModalMessageDlg"));
  // close() also destroys the window, so it must be created with new, and a pointer kept by a
  // caller dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  FLabel1 = new QLabel(QStringLiteral("Custom Message here"), this);
  FLabel1->setObjectName(QStringLiteral("Label1"));
  // Markup in a message, such as <b>, appears literally instead of being interpreted.
  FLabel1->setTextFormat(Qt::PlainText);
  layout->addWidget(FLabel1, 1);
  FPanel1 = new QWidget(this);
  FPanel1->setObjectName(QStringLiteral("Panel1"));
  FToolBar1 = new QToolBar(FPanel1);
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FOkAction = FToolBar1->addAction(QStringLiteral("CloseAction"));
  FOkAction->setObjectName(QStringLiteral("OkAction"));
  SetDlgImageIndex(FOkAction, kDlgImageClose);
  connect(FOkAction, &QAction::triggered, this, &TNonModalMessageDlg::OkActionExecute);
  KeepToolbarCentred(FToolBar1, kPanelMargin);
  layout->addWidget(FPanel1);
  FDeveloperAction = new QAction(QStringLiteral("DeveloperAction"), this);
  FDeveloperAction->setObjectName(QStringLiteral("DeveloperAction"));
  FDeveloperAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
  // No menu or toolbar shows this action; adding it to the dialog itself is what makes Ctrl+Alt+D
  // work.
  addAction(FDeveloperAction);
  connect(FDeveloperAction, &QAction::triggered, this, &TNonModalMessageDlg::DeveloperActionExecute);
}

void TNonModalMessageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TNonModalMessageDlg::FormActivate() {
  ApplyDlgButtonPictures(FToolBar1);
}

void TNonModalMessageDlg::OkActionExecute() {
  close();
}

std::string TNonModalMessageDlg::DeveloperStateText() const {
  // Qt gives null when no window of this application is active, and the text then reads "nil".
  const QWidget* active = QApplication::activeWindow();
  const std::string name = active ? active->objectName().toStdString() : "nil";
  return Format("ok action enabled = %s %s active form = %s", BoolToStr(FOkAction->isEnabled(), true),
                std::string("\r\n"), name);
}

void TNonModalMessageDlg::DeveloperActionExecute() {
  UI().ShowMessage(DeveloperStateText());
}

void TNonModalMessageDlg::CustomButtonClick(QPushButton* button) {
  // The position in FCustomButtons is the caption's position in the caller's list, so the third
  // caption reports 2.
  const auto it = std::find(FCustomButtons.begin(), FCustomButtons.end(), button);
  SelectedButton = it == FCustomButtons.end() ? -1 : static_cast<int>(it - FCustomButtons.begin());
  if (OnButtonClicked) OnButtonClicked(this);
  close();
}

TNonModalMessageDlg* ShowNonModalMessage(const std::string& message, const std::string& caption,
                                         QPoint position) {
  auto* dlg = new TNonModalMessageDlg(nullptr);
  dlg->setWindowTitle(QString::fromStdString(caption));
  dlg->Label1()->setText(QString::fromStdString(message));
  dlg->move(position);
  dlg->show();
  // The label does not wrap here, so a message 300 pixels wide asks for a width of 350; the height
  // stays as show() left it.
  dlg->resize(dlg->Label1()->sizeHint().width() + 50, dlg->height());
  return dlg;
}

TNonModalMessageDlg* ShowNonModalButtons(const QStringList& buttonCaptions, const std::string& caption,
                                         const std::string& message, TNonModalButtonClicked onButtonClicked,
                                         QPoint position) {
  auto* dlg = new TNonModalMessageDlg(nullptr);
  dlg->setWindowTitle(QString::fromStdString(caption));
  QLabel* label = dlg->Label1();
  label->setText(QString::fromStdString(message));
  label->setWordWrap(true);
  // A few pixels over the text: wrapping measures with a small margin of its own.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 8);
  dlg->move(position);
  dlg->FToolBar1->hide();
  // Buttons are placed by hand, with 20 pixels between them. Captions 40 and 60 pixels wide give
  // buttons at 10 (width 50) and 80 (width 70), leaving x at 170 and asking for a window at least
  // 180 wide.
  int x = 10;
  for (const QString& text : buttonCaptions) {
    auto* button = new QPushButton(text, dlg->FPanel1);
    // The size is read before the button is added, so names start at CustomButton0 and match
    // SelectedButton.
    button->setObjectName(QStringLiteral("CustomButton%1").arg(dlg->FCustomButtons.size()));
    const int width = button->fontMetrics().horizontalAdvance(text) + 10;
    button->setGeometry(x, 5, width, button->sizeHint().height());
    QObject::connect(button, &QPushButton::clicked, dlg, [dlg, button] { dlg->CustomButtonClick(button); });
    dlg->FCustomButtons.push_back(button);
    x += width + 20;
  }
  // Hand-placed buttons do not raise the panel's height, so room is reserved for one button with 5
  // pixels above and below.
  if (!dlg->FCustomButtons.empty())
    dlg->FPanel1->setMinimumHeight(dlg->FCustomButtons.front()->height() + 2 * 5);
  dlg->OnButtonClicked = std::move(onButtonClicked);
  dlg->show();
  // Never narrower than the unwrapped message with the window's margins.
  dlg->resize(std::max(x + 10, dlg->minimumSizeHint().width()), dlg->height());
  return dlg;
}

}  // namespace kest
