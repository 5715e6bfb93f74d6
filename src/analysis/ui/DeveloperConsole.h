#pragma once
// The developer console: a log window that exists only in developer mode, made on first use and kept for
// the rest of the run.
#include <QDialog>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace kest {

class TDeveloperConsole : public QDialog {
  Q_OBJECT
 public:
  explicit TDeveloperConsole(QWidget* parent = nullptr);

  void CheckBox1Change();
  void Button1Click();
  void Button2Click();
  // The lines the log holds.
  int LineCount() const;

  QPlainTextEdit* Memo1() const { return FMemo1; }
  QPushButton* Button1() const { return FButton1; }
  QPushButton* Button2() const { return FButton2; }
  QCheckBox* CheckBox1() const { return FCheckBox1; }

 private:
  QPlainTextEdit* FMemo1 = nullptr;
  QPushButton* FButton1 = nullptr;
  QPushButton* FButton2 = nullptr;
  QCheckBox* FCheckBox1 = nullptr;
};

// Nothing outside developer mode. Otherwise adds the message to the console (made on first use): a bare
// line break as it stands; numbered, Format("%8.0n %s") with the lines held before it; and shows it.
void WriteToDevConsole(const std::string& msg, bool numbered);
// The console once made, else nullptr.
TDeveloperConsole* DeveloperConsole();

}  // namespace kest
