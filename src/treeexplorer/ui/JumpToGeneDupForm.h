#pragma once
// The event navigator: steps the tree's focus through its gene-duplication nodes and its speciation nodes,
// in either direction, wrapping at the ends.
#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

namespace kest {

class TTreeCustomControl;

class TJumpToGeneDupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TJumpToGeneDupForm(QWidget* owner);

  // Set by the explorer before each showing; not owned.
  TTreeCustomControl* TreeBox = nullptr;
  std::function<void(int nodeIndex)> OnJump;

  QLabel* GeneDupCountLbl;
  QLabel* GeneDupCurrentLbl;
  QLabel* SpeciationsCountLbl;
  QLabel* SpeciationsCurrentLbl;
  QStatusBar* StatusBar1;
  QToolBar* ToolBar1;
  QAction* NextGeneDupAction;
  QAction* PrevGeneDupAction;
  QAction* NextSpeciationAction;
  QAction* PrevSpeciationAction;
  QAction* QuitAction;
  QAction* CloseAction;

  void FormShow();
  void FormActivate();
  void FormResize();
  void NextGeneDupActionExecute();
  void PrevGeneDupActionExecute();
  void NextSpeciationActionExecute();
  void PrevSpeciationActionExecute();
  void UpdateStatus();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Step(bool geneDup, bool forward, QLabel* indexLabel, const char* notFound);
  int FLastOrdinal = 0, FLastIndex = 0;
};

}  // namespace kest
