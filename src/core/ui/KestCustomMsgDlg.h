#pragma once
// The shared custom message dialog: a question with an icon, an optional check box and two buttons whose
// meaning (OK/Abort or Yes/No) and pictures the caller sets. The main window makes the one instance; the UI
// services show every custom question in it.
#include <QDialog>
#include <QPixmap>
#include <QVector>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kest {

class TKestCustomMsgDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TKestCustomMsgDlg(QWidget* owner = nullptr);
  ~TKestCustomMsgDlg() override;

  void SetYesNoMode(bool value);
  bool YesNoMode() const { return FYesNoMode; }
  void SetCloseQuestionMode(bool flag);
  // A third button, Cancel (2), beside Yes and No; closing by the frame then gives Cancel as well.
  void SetWithCancel(bool on);
  // Shows the dialog modally; Checked takes the check box's final state. Returns the modal result.
  int ShowDialog(const std::string& caption, const std::string& checkBoxCaption, bool& checked,
                 int helpContext, const std::string& message);

  void OkBtnClick();
  void CancelBtnClick();

  QAction* OkAction() const { return FOkAction; }
  QAction* CancelAction() const { return FCancelAction; }
  QAction* ThirdCancelAction() const { return FThirdCancelAction; }
  QLabel* MsgLabel() const { return FMsgLabel; }
  QCheckBox* CheckBox1() const { return FCheckBox1; }
  QLabel* IconImage() const { return FIconImage; }
  QToolBar* ToolBar1() const { return FToolBar1; }
  // The picture index the icon shows (0 question, 1 information).
  int IconIndex() const { return FIconIndex; }
  int HelpContext() const { return FHelpContext; }
  bool ClosedByButton() const { return FClosedByButton; }
  const QVector<QPixmap>& ButtonsImageList() const { return FButtonsImages; }
  // The caption that picture index of ButtonsImageList shows.
  static QString PictureCaption(int index);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FormActivate();
  void SetIcon(int index);
  void ApplyModePictures();
  int FrameCloseResult() const;

  bool FClosedByButton = false;
  bool FYesNoMode = false;
  bool FCloseQuestion = false;
  bool FWithCancel = false;
  int FIconIndex = 1;
  int FHelpContext = 0;
  QStatusBar* FStatusBar1 = nullptr;
  QLabel* FIconImage = nullptr;
  QLabel* FMsgLabel = nullptr;
  QCheckBox* FCheckBox1 = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FOkAction = nullptr;
  QAction* FCancelAction = nullptr;
  QAction* FThirdCancelAction = nullptr;
  QVector<QPixmap> FButtonsImages;
  QVector<QPixmap> FButtonsHoverImages;
  QVector<QPixmap> FIconImages;
};

// The shared instance while one exists (the main window makes it), else nullptr.
TKestCustomMsgDlg* KestCustomMsgDlg();

}  // namespace kest
