/*
 * Asks whether to go on exploring paths at the current site or move to the next one, and hands
 * back a path limit and an ask-again choice. The constructor builds the widgets and ends by
 * starting a one-second timer. Either button first passes the typed limit through AcceptNumber and
 * closes only if it is accepted, while the timer closes the dialog without reading the limit. The
 * caller tells the outcomes apart by the result code, 1 for continue and 3 for skip.
 */
#include "treebuild/ui/ParsimonyEvoPathsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/PascalRtl.h"

namespace kest {

TEvoPathsDlg::TEvoPathsDlg(QWidget* parent) : QDialog(parent ? parent : QApplication::activeWindow()) {
  setWindowTitle("Current site has many possible evolutionary paths");
  setModal(true);
  Image1 = new QLabel(this);
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
  Image1->setPixmap(icon.pixmap(48, 48));
  Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  Label2 = new QLabel(
      "The number of possible evolutionary paths for the site configuration is very large so the current "
      "calculation may take a long time. You can continue analyzing evolutionary paths for this site or use "
      "the already explored paths and advance to the next site.",
      this);
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  Label2->setMinimumWidth(360);
  Label1 = new QLabel("Num Paths Before Prompt", this);
  NumPathsEdit = new QLineEdit("1000", this);
  NumPathsEdit->setAlignment(Qt::AlignRight);
  // The pattern admits digits only but also an empty edit and 0, so AcceptNumber still has to
  // check for both.
  NumPathsEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), NumPathsEdit));
  NumPathsEdit->setToolTip(
      "The maximum number of evolutionay paths to explore before displaying this dialog again");
  CheckBox1 = new QCheckBox("Ask again", this);
  CheckBox1->setChecked(true);
  InvalidPathsLabel = new QLabel("Invalid Number of Paths!", this);
  InvalidPathsLabel->setStyleSheet("color: red; font-weight: bold;");
  InvalidPathsLabel->setVisible(false);
  Label3 = new QLabel("Continuing in", this);
  CountLabel = new QLabel("30", this);
  Label4 = new QLabel("seconds", this);
  SkipBtn = new QPushButton("Go To Next Site", this);
  ContinueBtn = new QPushButton("Continue At This Site", this);
  ContinueBtn->setDefault(true);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);

  auto* top = new QHBoxLayout;
  top->addWidget(Image1);
  top->addWidget(Label2, 1);
  auto* entry = new QGridLayout;
  entry->addWidget(Label1, 0, 0);
  entry->addWidget(NumPathsEdit, 0, 1);
  entry->addWidget(CheckBox1, 0, 2);
  entry->addWidget(InvalidPathsLabel, 1, 0, 1, 3);
  auto* count = new QHBoxLayout;
  count->addStretch(1);
  count->addWidget(Label3);
  count->addWidget(CountLabel);
  count->addWidget(Label4);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(SkipBtn);
  buttons->addWidget(ContinueBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(entry);
  layout->addLayout(count);
  layout->addLayout(buttons);

  connect(ContinueBtn, &QPushButton::clicked, this, [this] { ContinueBtnClick(); });
  connect(SkipBtn, &QPushButton::clicked, this, [this] { SkipBtnClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Runs last, since it starts the timer whose handler uses the label and connection made above.
  FormCreate();
}

void TEvoPathsDlg::FormCreate() {
  Countdown = 30;
  Timer1->start();
}

// Sets the stored limit along with the text, because the timeout path returns the stored one
// without parsing the edit.
void TEvoPathsDlg::SetNumPaths(int64_t n) {
  NumPathsEdit->setText(QString::number(n));
  FNumPaths = n;
}

bool TEvoPathsDlg::AcceptNumber() {
  int64_t value = 0;
  // Eighteen digits is the longest text taken: 999999999999999999 is below the int64 maximum of
  // about 9.22e18, so the conversion cannot overflow. A text of 19 digits is refused even where
  // its value would fit.
  const std::string text = NumPathsEdit->text().toStdString();
  // Only a positive number that fits the counter is a limit; the limit stays as it was otherwise.
  bool ok = !text.empty() && text.size() <= 18;
  if (ok) {
    value = StrToInt64(text);
    ok = value > 0;
  }
  InvalidPathsLabel->setVisible(!ok);
  if (!ok) return false;
  // Both results are stored only past the check, so a refused number leaves the earlier limit and
  // ask-again choice in place.
  FNumPaths = value;
  FAskAgain = CheckBox1->isChecked();
  return true;
}

void TEvoPathsDlg::ContinueBtnClick() {
  if (AcceptNumber()) done(1);
}

void TEvoPathsDlg::SkipBtnClick() {
  // 3 is the skip result; it must stay different from the 1 that Continue and the timeout return.
  if (AcceptNumber()) done(3);
}

void TEvoPathsDlg::Timer1Timer() {
  // The test comes before the decrement: from 30, thirty ticks bring the label down to 0 and the
  // following tick closes the dialog as Continue.
  if (Countdown < 1) {
    Timer1->stop();
    // The check box is honoured on a timeout too, but a number typed and not confirmed is ignored.
    FAskAgain = CheckBox1->isChecked();
    done(1);
    return;
  }
  --Countdown;
  CountLabel->setText(QString::number(Countdown));
}

void RegisterEvoPathsDlg() {
  // A new dialog is made for each request, so the countdown starts afresh; having no parent given,
  // it attaches to the window active at that moment.
  SetEvoPathsPromptFactory(
      []() -> std::unique_ptr<IEvoPathsPrompt> { return std::make_unique<TEvoPathsDlg>(); });
}

}  // namespace kest
