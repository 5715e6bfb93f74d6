#pragma once
// The text editor's memo: a plain-text edit with a line-number gutter that can be hidden, the Insert key
// switching between inserting and overwriting, and file drops handed out as a list of local file names
// instead of being pasted as text.
#include <QPlainTextEdit>
#include <QStringList>

namespace kest {

class TSynMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TSynMemo(QWidget* parent = nullptr);
  void SetGutterVisible(bool visible);
  bool GutterVisible() const { return FGutterVisible; }
  int GutterWidth() const;
  QWidget* Gutter() const { return FGutter; }
  // The 1-based number of the first visible line.
  int TopLine() const;

 signals:
  void FilesDropped(const QPoint& position, const QStringList& files);
  void InsertModeChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class TSynMemoGutter;
  void PaintGutter(QPaintEvent* event);
  void UpdateGutterWidth();
  static int DigitCount(int count);
  void UpdateGutter(const QRect& rect, int dy);
  QWidget* FGutter;
  bool FGutterVisible = true;
  int FDigits = 0;
};

}  // namespace kest
