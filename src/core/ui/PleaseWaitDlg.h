#pragma once
// The please-wait window: a message panel, a Cancel button and a bar, kept in front of other windows.
#include <QDialog>
#include <QPointer>

#include "core/PleaseWait.h"
#include "core/UIServices.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kest {

class TPleaseWaitDlg : public QDialog, public IPleaseWaitView {
  Q_OBJECT
 public:
  explicit TPleaseWaitDlg(QWidget* parent = nullptr);
  ~TPleaseWaitDlg() override;

  void Show() override;
  void Hide() override;
  void Close() override;
  void SetVisible(bool on) override;
  bool Visible() const override;
  void SetCaption(const std::string& text) override;
  void SetAction(const std::string& text) override;
  void SetBarPosition(int percent) override;
  void SetShowCancel(bool on) override;
  bool CancelButtonShown() const override;
  bool CancelPressed() const override { return FModalResult == mrCancel; }
  void SetMarquee() override;
  void SetTimerEnabled(bool on) override;
  void SetPosition(TPosition placement) override;
  void ProcessMessages() override;

  // Every 500 ms: the bar crawls one step and starts again after 100.
  void Timer1Timer();
  // Sets the modal result to Cancel and nothing else: the work asks for it.
  void CancelBtnClick();

  QLabel* StringDispPanel() const { return FStringDispPanel; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QProgressBar* ProgressBar1() const { return FProgressBar1; }
  QTimer* Timer1() const { return FTimer1; }

 protected:
  void reject() override;

 private:
  // The window it is kept in front of (not owned).
  QPointer<QWidget> FOwnerWindow;
  void ApplyFlags();
  QLabel* FStringDispPanel = nullptr;
  QPushButton* FCancelBtn = nullptr;
  QProgressBar* FProgressBar1 = nullptr;
  QTimer* FTimer1 = nullptr;
  bool FShowCancel = true;
  int FModalResult = 0;
};

}  // namespace kest
