#pragma once
// The information window: a text sized by its lines and an OK button.
#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QToolBar;
class QWidget;

namespace kest {

class TKestInfoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TKestInfoForm(QWidget* parent = nullptr);
  ~TKestInfoForm() override;

  // Shows the text and makes the window as tall as its lines need (never below the minimum height).
  void SetMessageText(const std::string& text);
  void Image1Click();

  QLabel* StaticText1() const { return FStaticText1; }
  QAction* OkAction() const { return FOkAction; }
  QToolBar* ToolBar1() const { return FToolBar1; }
  QWidget* Panel1() const { return FPanel1; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormActivate();

  QLabel* FStaticText1 = nullptr;
  QWidget* FPanel1 = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FOkAction = nullptr;
};

}  // namespace kest
