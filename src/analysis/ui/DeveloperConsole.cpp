/*
 * Keeps one log window for the running program and writes messages into it. A message creates the
 * window if none exists, is turned into a line, numbered on request by the lines already held, and
 * is appended before the window is shown. Closing hides the window with its text intact, so later
 * messages continue the same log.
 */
#include "analysis/ui/DeveloperConsole.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/AppFlags.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {
// Turns null by itself if the window is destroyed, so the next message makes a new one instead of
// using a dangling pointer.
QPointer<TDeveloperConsole> gConsole;
}

TDeveloperConsole::TDeveloperConsole(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DeveloperConsole"));
  setWindowTitle(QStringLiteral("DeveloperConsole"));
  setModal(false);
  resize(600, 400);
  auto* layout = new QVBoxLayout(this);
  auto* panel1 = new QWidget(this);
  panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(panel1);
  row->setContentsMargins(0, 0, 0, 0);
  FButton1 = new QPushButton(QStringLiteral("Clear"), panel1);
  FButton1->setObjectName(QStringLiteral("Button1"));
  FButton2 = new QPushButton(QStringLiteral("Close"), panel1);
  FButton2->setObjectName(QStringLiteral("Button2"));
  FCheckBox1 = new QCheckBox(QStringLiteral("Keep On Top"), panel1);
  FCheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  row->addWidget(FButton1);
  row->addWidget(FButton2);
  row->addWidget(FCheckBox1);
  row->addStretch(1);
  layout->addWidget(panel1);
  FMemo1 = new QPlainTextEdit(this);
  FMemo1->setObjectName(QStringLiteral("Memo1"));
  FMemo1->setReadOnly(true);
  FMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  FMemo1->setFont(fixed);
  layout->addWidget(FMemo1, 1);
  connect(FButton1, &QPushButton::clicked, this, &TDeveloperConsole::Button1Click);
  connect(FButton2, &QPushButton::clicked, this, &TDeveloperConsole::Button2Click);
  connect(FCheckBox1, &QCheckBox::toggled, this, &TDeveloperConsole::CheckBox1Change);
}

void TDeveloperConsole::CheckBox1Change() {
  // Read before the flag changes, because afterwards isVisible() is false; a hidden console must
  // stay hidden.
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, FCheckBox1->isChecked());
  // Changing the flags hides a shown window.
  if (wasVisible) show();
}

// Numbering starts again from 0, since the number comes from the lines in the editor.
void TDeveloperConsole::Button1Click() {
  FMemo1->clear();
}

void TDeveloperConsole::Button2Click() {
  close();
}

int TDeveloperConsole::LineCount() const {
  // An empty log is one empty block in the editor, but holds no line.
  const QTextDocument* doc = FMemo1->document();
  if (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty()) return 0;
  return doc->blockCount();
}

TDeveloperConsole* DeveloperConsole() {
  return gConsole;
}

// The number counts lines, not messages: in an empty log "a\nb" gets 0 and the next numbered
// message gets 2.
void WriteToDevConsole(const std::string& msg, bool numbered) {
  if (!IsDeveloper()) return;
  if (!gConsole) gConsole = new TDeveloperConsole(nullptr);
  std::string line;
  // Tested before numbered, so a bare line break never gets a number.
  if (msg == "\r\n")
    line = "";
  else if (numbered)
    line = Format("%8.0n %s", static_cast<double>(gConsole->LineCount()), msg);
  else
    line = Format("%s", msg);
  gConsole->Memo1()->appendPlainText(QString::fromStdString(line));
  // Brings back a console that was closed; one already on screen is left alone.
  if (!gConsole->isVisible()) gConsole->show();
}

}  // namespace kest
