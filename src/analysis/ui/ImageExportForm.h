#pragma once
// The image export options of the tree explorer: the file name and the picture format. The last name and
// format are remembered for the next dialog, also in the next run.
#include <QDialog>
#include <QPixmap>
#include <QVector>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace kest {

// The formats of the list, by index.
struct TImageExportFormat {
  const char* ListEntry;
  const char* Extension;
  const char* Filter;
};
constexpr int kImageExportFormatCount = 6;
const TImageExportFormat& ImageExportFormat(int index);  // raises for an index outside 0..5
// The file holding the remembered name and format, in the private folder.
std::string ImageExportSettingsFile();

class TImageExportForm : public QDialog {
  Q_OBJECT
 public:
  explicit TImageExportForm(QWidget* parent = nullptr);

  void FormatListBoxSelectionChanged();
  void GetFilenameActionExecute();
  void SaveActionExecute();
  void CancelActionExecute();
  // OK (1) when the file may be written, else Cancel (2); the name first takes the format's extension.
  int ValidateSaveTarget();
  void BrowseBtnMouseEnter();
  void BrowseBtnMouseLeave();

  std::string FileName() const;
  int FormatIndex() const;

  QLineEdit* FilenameEdit() const { return FFilenameEdit; }
  QComboBox* FormatListBox() const { return FFormatListBox; }
  QToolButton* BrowseBtn() const { return FBrowseBtn; }
  QAction* SaveAction() const { return FSaveAction; }
  QAction* CancelAction() const { return FCancelAction; }
  QAction* GetFilenameAction() const { return FGetFilenameAction; }
  QToolBar* ToolBar1() const { return FToolBar1; }
  // The picture BrowseBtn shows (0 normal, 1 hovered).
  int BrowseImageIndex() const { return FBrowseImageIndex; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void FormActivate();
  void ApplyFormatExtension(bool raiseOnBadIndex);
  void LoadSessionProperties();
  void SaveSessionProperties() const;

  QLabel* FLabel1 = nullptr;
  QLabel* FLabel2 = nullptr;
  QLineEdit* FFilenameEdit = nullptr;
  QToolButton* FBrowseBtn = nullptr;
  QComboBox* FFormatListBox = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FSaveAction = nullptr;
  QAction* FCancelAction = nullptr;
  QAction* FGetFilenameAction = nullptr;
  QVector<QPixmap> FBrowseImages;
  int FBrowseImageIndex = 0;
};

}  // namespace kest
