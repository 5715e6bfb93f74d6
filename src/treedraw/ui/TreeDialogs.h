#pragma once
// The small windows of the tree display: the subtree drawing options, the outgroup selection and the
// floating tree information window. The first two are shared windows created at start-up.
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolBar;

#include "core/DrawingStyles.h"

namespace kest {

class TNodeAttrib;

// A drop-down list whose items paint a sample of what they stand for.
class TSampleComboBox : public QComboBox {
  Q_OBJECT
 public:
  enum TKind { skMarker, skBranchOption, skBranchWidth, skBranchStyle, skBracketStyle, skFillStyle };
  TSampleComboBox(TKind kind, QWidget* parent);
  TKind Kind() const { return FKind; }
  // Paints item i into r as the list shows it.
  void PaintItem(QPainter& p, const QRect& r, int i) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TKind FKind;
};

// A button that shows and picks a colour.
class TColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TColorButton(QWidget* parent);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c);

 signals:
  void ColorChanged();

 private:
  QColor FColor = Qt::black;
};

class TSubtreeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSubtreeDlg(QWidget* parent = nullptr);
  static constexpr int kHelpContext = 5513;

  QTabWidget* PageControl;
  QLineEdit* NameEditBx;
  QPushButton* CaptionFontBtn;
  TSampleComboBox* MarkerShapeCmbBx;
  TColorButton* MarkerColorCmbBx;
  QCheckBox* OverwriteMarkerCkBx;
  TSampleComboBox* BranchOptionCmbBx;
  TSampleComboBox* BranchWidthCmbBx;
  TSampleComboBox* BranchStyleCmbBx;
  TColorButton* ColorCmbBx;
  QCheckBox* ShowCaptionCBx;
  QCheckBox* VertAlignCBx;
  QCheckBox* ShowBracketCBx;
  TSampleComboBox* BracketStyleCmbBx;
  QSpinBox* BracketWidthSEdit;
  TColorButton* BracketColorCmbBx;
  QCheckBox* ShowTaxonNameCkBx;
  QCheckBox* ShowNodeMarkerCkBx;
  QCheckBox* ShowTaxonMarkerCkBx;
  QPushButton* NamesFontBtn;
  QCheckBox* CompressSubtreeCBx;
  TSampleComboBox* FillStyleCmbBx;
  QSpinBox* CompressedSizeSEdit;
  QCheckBox* ShowImageCkBx;
  QComboBox* ImagePositionCBx;
  QLabel* Image;
  QPushButton* ImageLoadBtn;
  QPushButton* ImageClearBtn;
  QPushButton* ImageExportBtn;
  QCheckBox* ClearCkBx;
  QCheckBox* DefaultCkBx;
  QPushButton* HelpBtn;
  QPushButton* CancelBtn;
  QPushButton* OkBtn;
  QFont NamesFont, CaptionFont;
  QImage Picture;

  // File and font choices; the defaults open the platform dialogs (tests replace them).
  std::function<QString()> ChooseImageToOpen, ChooseImageToSave;
  std::function<bool(QFont&)> ChooseFont;

  void ImageLoadBtnClick();
  void ImageExportBtnClick();
  void ImageClearBtnClick();

  // The controls show an attribute, and write back into one what they show. "Align Vertically" and the
  // compressed height belong to the tree box, not to an attribute: the window sets and reads them itself.
  void SetNodeAttrib(const TNodeAttrib& attrib);
  void GetNodeAttrib(TNodeAttrib& attrib) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateImageButtons();
  void ShowPicture();
  // Colours of the two fonts, which the font dialog does not edit.
  TColor FNamesFontColor = 0, FCaptionFontColor = 0;
};

class TSelectOutgroupTaxaDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectOutgroupTaxaDlg(QWidget* parent = nullptr);

  QListWidget* OutgroupListBox;
  QListWidget* IngroupListBox;
  QAction* MoveLeftAction;
  QAction* MoveRightAction;
  QAction* ImportGroupsAction;
  QAction* CancelAction;
  QAction* SaveAction;
  QToolBar* ToolBar;
  std::vector<std::string> IngroupTaxa, OutgroupTaxa;
  // The groups file; the default opens a file dialog in the current folder and keeps its choice in the
  // private session file.
  std::function<QString()> ChooseGroupsFile;

  void SetTaxa(const std::vector<std::string>* ingroup, const std::vector<std::string>* outgroup);
  void MoveLeftActionExecute();
  void MoveRightActionExecute();
  void ImportGroupsActionExecute();
  void UpdateTaxaLists();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Move(QListWidget* from, QListWidget* to);
};

// The information frame a tree explorer hands to its information window.
class ITreeInfoFrame {
 public:
  virtual ~ITreeInfoFrame() = default;
  virtual QWidget* Widget() = 0;
  bool Paused = true;
  virtual std::string SelectedText() const = 0;
  virtual void LayoutGrids() = 0;
};

class TTreeInfoForm : public QWidget {
  Q_OBJECT
 public:
  explicit TTreeInfoForm(QWidget* owner = nullptr);
  ~TTreeInfoForm() override;

  QWidget* TreeViewer = nullptr;  // not owned
  int32_t TreeLength = 0;
  QCheckBox* StayOnTopChkBx;
  QPushButton* TreeViewerBtn;
  QMenu* myPopupMenu;
  QAction* CopyItem;
  // Called when the user closes the window (the explorer unticks its action).
  std::function<void()> OnClosed;

  void SetInfoFrame(ITreeInfoFrame* frame);
  ITreeInfoFrame* InfoFrame() const { return FFrame; }
  void UpdateStayOnTop();
  void PreparePopup();
  void CopyItemClick();
  void TreeViewerBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ITreeInfoFrame* FFrame = nullptr;
};

// The shared windows, null before they are created.
TSubtreeDlg* SubtreeDlg();
TSelectOutgroupTaxaDlg* SelectOutgroupTaxaDlg();
// Registers both with the shared-window factories; Release frees them.
void RegisterTreeDialogs();
void ReleaseTreeDialogs();

}  // namespace kest
