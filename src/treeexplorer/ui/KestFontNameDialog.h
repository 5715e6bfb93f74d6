#pragma once
// One font family for every label of a tree, chosen from the installed fonts with a type-ahead search and
// a preview.
#include <QDialog>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;

namespace kest {

class TTreeCustomControl;

class TKestFontNameDialog : public QDialog {
  Q_OBJECT
 public:
  static const char* const kPreviewSample;
  explicit TKestFontNameDialog(QWidget* owner = nullptr);
  QLineEdit* SearchEdit;
  QListWidget* FontsListBox;
  QLabel* PreviewPanel;
  QCheckBox* OverwriteNodeFontsCheckbox;
  QCheckBox* OverwriteGroupFontsCheckbox;
  QToolBar* ToolBar1;
  QAction* OkAction;
  QAction* CancelAction;

  void SetTreeBox(const TTreeCustomControl* treeBox);
  void SelectCurrentFont();
  std::string GetSelectedFontName() const;
  bool OverwriteGroupFonts() const;
  bool OverwriteNodeFonts() const;
  void InitializeDialog();
  void FontsListBoxSelectionChange();
  void SearchEditChange();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Preview(const QString& family);
  const TTreeCustomControl* FTreeBox = nullptr;
  bool FUpdating = false;
  // Filled once per showing: a later activation keeps the user's choice.
  bool FFilled = false;
};

}  // namespace kest
