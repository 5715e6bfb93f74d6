#pragma once
// A scrolled view of one tree display control: the visible part of the picture is drawn into a backing
// image through the bitmap renderer (so that the time-label overlap test can read it), the focus mark last.
#include <QAbstractScrollArea>
#include <QImage>

namespace kest {

class TTreeCustomControl;

class TTreePictureWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TTreePictureWidget(TTreeCustomControl& control, QWidget* parent = nullptr);
  ~TTreePictureWidget() override;
  // Takes the picture's new size and draws it again.
  void Refresh();
  const QImage& BackingImage() const { return FImage; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Render();
  TTreeCustomControl& FControl;
  QImage FImage;
  bool FDirty = true;
};

}  // namespace kest
