/*
 * Builds three small dialogs: a choice between search wizard and text file, a one-line search
 * prompt and a message log. The welcome dialog acts on the choice itself, by getting the explorer
 * window and starting the search or the import in it. The other two only carry text: the prompt is
 * read through Text(), and the log grows through AddLine. Layouts and toolbars make the child
 * widgets belong to their dialogs, so nothing is deleted by hand.
 */
#include "tumour/ui/MutationDialogs.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/UIServices.h"
#include "core/ui/QtText.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {

TMdWelcomeForm::TMdWelcomeForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Select Run Mode"));
  // CustomizeWindowHint drops the default window buttons, so the title bar asks for no close
  // button and the toolbar ends the dialog. Escape still rejects it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(288, 160);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Each help text serves twice, as the tooltip of its action and in the message box of its
  // button, so both are set before the toolbar is built.
  WizardHelp =
      "The wizard system allows you to first search for a gene by name, product, or RefSeq Id (mRNA Id or "
      "peptide Id) and then select an amino acid position and mutation(s) of interest using a graphical "
      "alignment explorer.";
  FileHelp =
      "When specifying mutations via text file, coordinate information for each variant of interest should "
      "be "
      "specified on its own line using the following format:\r\n\r\n      Peptide_Id  Amino_acid_Position  "
      "Mutant_Amino_Acid\r\n\r\nfor example:\r\n\r\n      NP_000252   76   K";

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 4);
  Label2 =
      new QLabel(QStringLiteral("Do you wish to specify coordinate information for variants of interest "
                                "using the search wizard or a text file?"));
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  layout->addWidget(Label2);
  auto* whats = new QHBoxLayout;
  SpeedButton1 = new QPushButton(QStringLiteral("What's This?"));
  SpeedButton2 = new QPushButton(QStringLiteral("What's This?"));
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  // Flat and blue, the two buttons look like links rather than like further choices.
  for (QPushButton* b : {SpeedButton1, SpeedButton2}) {
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("color: blue;"));
  }
  whats->addWidget(SpeedButton1);
  whats->addStretch();
  whats->addWidget(SpeedButton2);
  layout->addLayout(whats);

  ToolBar1 = new QToolBar;
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  WizardAction = ToolBar1->addAction(QStringLiteral("&Wizard..."));
  FileAction = ToolBar1->addAction(QStringLiteral("&File..."));
  CancelAction = ToolBar1->addAction(QStringLiteral("&Cancel"));
  WizardAction->setObjectName(QStringLiteral("WizardAction"));
  FileAction->setObjectName(QStringLiteral("FileAction"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  WizardAction->setToolTip(Q(WizardHelp));
  FileAction->setToolTip(Q(FileHelp));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ToolBar1);
  bottom->addStretch();
  layout->addLayout(bottom);

  connect(WizardAction, &QAction::triggered, this, [this] { DoInteractiveButtonClick(); });
  connect(FileAction, &QAction::triggered, this, [this] { LoadFileButtonClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { CancelButtonClick(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    // On a 1920 x 1080 screen a dialog of 288 x 160 goes to (816, 460).
    move((s.width() - width()) / 2, (s.height() - height()) / 2);
  }
}

// The toolbar makes the button for an action itself, so it has to be asked for it. The result is
// null for an action that is not on this toolbar.
QToolButton* TMdWelcomeForm::ButtonOf(QAction* action) const {
  return qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action));
}

void TMdWelcomeForm::DoInteractiveButtonClick() {
  // Has to be read before the next call, after which an explorer exists in either case.
  const bool existed = MutationExplorerForm() != nullptr;
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  if (existed && explorer->isMinimized()) explorer->showNormal();
  explorer->show();
  explorer->raise();
  explorer->activateWindow();
  explorer->GeneSearchActionExecute();
  // The focus is set after the search action has run, so the user can type a search term straight
  // away.
  explorer->Edit1->setFocus();
  accept();
}

// Unlike the wizard, this hides the gene search tab and brings the prediction page to the front.
// The page itself stays in the tab control and can be made visible again.
void TMdWelcomeForm::LoadFileButtonClick() {
  TMutationExplorerForm* explorer = EnsureMutationExplorerForm();
  explorer->PageControl->setTabVisible(explorer->PageControl->indexOf(explorer->GeneSearchPage), false);
  explorer->PageControl->setCurrentWidget(explorer->PredictionDataPage);
  // Closes the dialog first, so it is already hidden when the import starts.
  accept();
  explorer->ImportQueryDataFileActionExecute();
}

void TMdWelcomeForm::CancelButtonClick() {
  // Cancel accepts as well, so the dialog's result code does not tell it from the other two
  // choices; only Escape yields a rejection.
  accept();
}

void TMdWelcomeForm::SpeedButton1Click() {
  UI().ShowMessage(WizardHelp);
}

void TMdWelcomeForm::SpeedButton2Click() {
  UI().ShowMessage(FileHelp);
}

TVorelSearchDlg::TVorelSearchDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Kest-MD Search Dialog"));
  resize(262, 74);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("Search For"));
  Edit1 = new QLineEdit;
  Edit1->setObjectName(QStringLiteral("Edit1"));
  row->addWidget(Label1);
  row->addWidget(Edit1, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton(QStringLiteral("Search"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"));
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // As the default button it also answers Enter in the edit field.
  OkButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  // The text is not checked, so an empty search is accepted too and the caller has to handle it.
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TVorelSearchDlg::Text() const {
  // The text comes back as UTF-8 and untrimmed, with spaces at either end kept.
  return Edit1->text().toStdString();
}

void TVorelSearchDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred again on each showing, since the parent may have moved: around (800, 600) a size of
  // 262 x 74 puts the corner at (669, 563).
  if (parentWidget()) move(parentWidget()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  // With the previous text selected, typing replaces it, while Enter repeats the search.
  if (!Edit1->text().isEmpty()) Edit1->selectAll();
  Edit1->setFocus();
}

TVorelMessageDlg::TVorelMessageDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Kest-MD: Messages"));
  resize(401, 299);
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit;
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  // Long messages keep to one line each and are reached by scrolling sideways.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setPlainText(QString());
  layout->addWidget(Memo1, 1);
  auto* panel = new QHBoxLayout;
  ToolBar1 = new QToolBar;
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  CloseAction = ToolBar1->addAction(QStringLiteral("&Close"));
  CloseAction->setObjectName(QStringLiteral("CloseAction"));
  // The shortcut takes Escape before the dialog's own key handling, so the key and the button go
  // the same way.
  CloseAction->setShortcut(QKeySequence(Qt::Key_Escape));
  panel->addStretch();
  panel->addWidget(ToolBar1);
  panel->addStretch();
  layout->addLayout(panel);
  connect(CloseAction, &QAction::triggered, this, [this] { CloseActionExecute(); });
  // Placed once, at construction; later moves of the owner are not followed.
  if (owner) move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TVorelMessageDlg::AddLine(const std::string& line) {
  // The text starts with one empty line, and each line added follows a line break.
  Memo1->setPlainText(Memo1->toPlainText() + QLatin1Char('\n') + Q(line));
}

}  // namespace kest
