#pragma once
// The notice of an available update: a headline, the release's lines, "Ignore this update" and the
// Cancel and Download buttons. Download opens DownloadUrl in the web browser and closes with OK.
#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolBar;
class QWidget;

namespace kest {

class TUpdatesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TUpdatesDlg(QWidget* parent = nullptr);

  QLabel* HeaderLbl;
  QCheckBox* IgnoreUpdateCheckBox;
  QPlainTextEdit* MessagesMemo;
  QToolBar* ToolBar1;
  QAction* CancelAction;
  QAction* DownloadAction;
  QWidget* Panel3;
  QString DownloadUrl;

  void DownloadBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceToolBar();
};

}  // namespace kest
