#pragma once
// The display settings: sizes and scaling of the main window's toolbar pictures for this run.
#include <QDialog>

class QAction;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kest {

// The main window's display setters; each does nothing when the value is unchanged.
class IDisplaySettingsHost {
 public:
  virtual ~IDisplaySettingsHost() = default;
  virtual bool UseLargeIconSize() const = 0;
  virtual bool ScaledIcons() const = 0;
  virtual bool StretchIcons() const = 0;
  virtual bool ProportionalIcons() const = 0;
  virtual int ButtonWidth() const = 0;
  virtual void SetLargeImages(bool flag) = 0;
  virtual void SetScaledImages(bool flag) = 0;
  virtual void SetStretchedImages(bool flag) = 0;
  virtual void SetProportionalImages(bool flag) = 0;
  virtual void SetToolbarButtonWidth(int width) = 0;
};

class TDisplaySettingsForm : public QDialog {
  Q_OBJECT
 public:
  // host: not owned; it outlives the window.
  TDisplaySettingsForm(IDisplaySettingsHost& host, QWidget* owner);

  void LargeImagesBtnChange();
  void DefaultImagesBtnChange();
  void ScaledIconsCboxChange();
  void StretchedIconsCboxChange();
  void ProportionalCboxChange();
  void SpinEdit1Change();
  void CloseActionExecute();

  QRadioButton* DefaultImagesBtn() const { return FDefaultImagesBtn; }
  QRadioButton* LargeImagesBtn() const { return FLargeImagesBtn; }
  QCheckBox* ScaledIconsCbox() const { return FScaledIconsCbox; }
  QCheckBox* StretchedIconsCbox() const { return FStretchedIconsCbox; }
  QCheckBox* ProportionalCbox() const { return FProportionalCbox; }
  QSpinBox* SpinEdit1() const { return FSpinEdit1; }
  QPushButton* Button1() const { return FButton1; }
  QAction* CloseAction() const { return FCloseAction; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs one setter with Updating set, so that the other radio button's change does not answer.
  template <typename F>
  void Update(F&& setter);
  void LoadFromHost();

  IDisplaySettingsHost& FHost;
  bool FUpdating = false;
  QRadioButton* FDefaultImagesBtn = nullptr;
  QRadioButton* FLargeImagesBtn = nullptr;
  QCheckBox* FScaledIconsCbox = nullptr;
  QCheckBox* FStretchedIconsCbox = nullptr;
  QCheckBox* FProportionalCbox = nullptr;
  QSpinBox* FSpinEdit1 = nullptr;
  QPushButton* FButton1 = nullptr;
  QAction* FCloseAction = nullptr;
};

}  // namespace kest
