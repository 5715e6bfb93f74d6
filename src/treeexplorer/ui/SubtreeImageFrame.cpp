/*
 * Keeps a subtree's picture as encoded file bytes and shows a scaled preview of it. Loading a file
 * or an attribute ends in SetPicture, which replaces the bytes and redraws the preview; export and
 * saving use the bytes, never the preview. UpdateButtons has to follow each change of picture,
 * since SetPicture does not touch the buttons. File and encoding errors travel as exceptions up to
 * the button handlers, which turn them into messages.
 */
#include "treeexplorer/ui/SubtreeImageFrame.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

#include "core/KestErrors.h"
#include "core/UIServices.h"
#include "core/ui/WholeImageFile.h"
#include "treeexplorer/SubtreeFrameRules.h"

namespace kest {

namespace {

// Gives a null image both for an empty picture and for bytes that cannot be decoded, so callers
// test isNull. No format is passed, so Qt detects it from the data.
QImage Decode(const TAttribImage& picture) {
  QImage image;
  if (!picture.Empty())
    image.loadFromData(reinterpret_cast<const uchar*>(picture.Bytes.data()),
                       static_cast<int>(picture.Bytes.size()));
  return image;
}

// Saves into memory through a QBuffer that writes to the byte array. The width and height are
// stored beside the bytes, so they must come from the same image.
TAttribImage EncodeBitmap(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP")) throw EKestError("the picture could not be copied into a bitmap");
  TAttribImage picture;
  picture.Bytes.assign(bytes.begin(), bytes.end());
  picture.Width = image.width();
  picture.Height = image.height();
  return picture;
}

// A bitmap file is read as one; any other file as a JPEG image copied into a bitmap.
TAttribImage ReadPictureFile(const QString& file) {
  // The suffix alone chooses the route, in any letter case: "tree.bmp" and "tree.BMP" are bitmaps,
  // "tree.jpg" or a name without a suffix is not.
  const bool bitmap = QFileInfo(file).suffix().toUpper() == QLatin1String("BMP");
  QImageReader reader(file, bitmap ? "BMP" : "JPEG");
  const QImage image = reader.read();
  if (image.isNull()) throw EKestError(reader.errorString().toStdString());
  // The decoded image proves that the file is readable and gives its size; the stored bytes are
  // the file's own, not a new encoding.
  if (bitmap) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw EKestError(f.errorString().toStdString());
    const QByteArray bytes = f.readAll();
    TAttribImage picture;
    picture.Bytes.assign(bytes.begin(), bytes.end());
    picture.Width = image.width();
    picture.Height = image.height();
    return picture;
  }
  return EncodeBitmap(image);
}

}  // namespace

TSubtreeImageFrame::TSubtreeImageFrame(QWidget* owner)
    : TSubtreeOptionsFrame(owner, QStringLiteral("Image")) {
  setObjectName(QStringLiteral("SubtreeImageFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  ShowImageCkBx = new QCheckBox(QStringLiteral("Display Image"), p);
  // The position is saved by item number, so this order must agree with ImagePositionItemOfAlign
  // and AlignOfImagePositionItem.
  ImagePositionCBx = NewDropDownList(p, {"After Text", "Before Text", "Above Text", "Below Text"});
  Image = new QLabel(p);
  Image->setFixedSize(96, 64);
  Image->setFrameShape(QFrame::Box);
  Image->setAlignment(Qt::AlignCenter);
  ImageLoadBtn = new QPushButton(QStringLiteral("&Load"), p);
  ImageClearBtn = new QPushButton(QStringLiteral("&Clear"), p);
  ImageExportBtn = new QPushButton(QStringLiteral("&Export"), p);
  AddFormRow(g, {}, ShowImageCkBx);
  AddFormRow(g, QStringLiteral("Image Position"), ImagePositionCBx);
  QWidget* buttons = NewControlRow(p, {ImageLoadBtn, ImageClearBtn, ImageExportBtn});
  AddFormRow(g, {}, Image);
  AddFormRow(g, {}, buttons);
  ChangeOn(ShowImageCkBx, &QCheckBox::toggled);
  ChangeOn(ImagePositionCBx, &QComboBox::activated);
  ChooseImageToOpen = [this] {
    return QFileDialog::getOpenFileName(this, QStringLiteral("Open Image"), {},
                                        QStringLiteral("Images (*.bmp *.jpg *.jpeg);;All files (*)"));
  };
  ChooseImageToSave = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Export Image"), {},
                                        QStringLiteral("Bitmap (*.bmp);;JPEG (*.jpg)"));
  };
  connect(ImageLoadBtn, &QPushButton::clicked, this, &TSubtreeImageFrame::ImageLoadBtnClick);
  connect(ImageClearBtn, &QPushButton::clicked, this, &TSubtreeImageFrame::ImageClearBtnClick);
  connect(ImageExportBtn, &QPushButton::clicked, this, &TSubtreeImageFrame::ImageExportBtnClick);
  FitHeight();
}

// Bytes that do not decode are still kept; only the preview stays blank. The preview fits the 96
// by 64 label with its proportions kept: a 192 by 64 picture is halved to 96 by 32.
void TSubtreeImageFrame::SetPicture(TAttribImage picture) {
  FPicture = std::move(picture);
  const QImage image = Decode(FPicture);
  Image->setPixmap(image.isNull() ? QPixmap()
                                  : QPixmap::fromImage(image.scaled(Image->size(), Qt::KeepAspectRatio)));
  Image->update();
}

void TSubtreeImageFrame::UpdateButtons() {
  ImageClearBtn->setEnabled(!FPicture.Empty());
  ImageExportBtn->setEnabled(!FPicture.Empty());
}

void TSubtreeImageFrame::ImageLoadBtnClick() {
  const QString file = ChooseImageToOpen ? ChooseImageToOpen() : QString();
  if (file.isEmpty()) return;
  std::string failure;
  try {
    // The file is read completely before SetPicture runs, so a failed read leaves the earlier
    // picture in place.
    SetPicture(ReadPictureFile(file));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  UpdateButtons();
  RaiseChange(ImageLoadBtn);
  // Reported last, after the buttons and the owner have been brought up to date.
  if (!failure.empty()) UI().ShowMessage("Failed to load image: " + failure);
}

void TSubtreeImageFrame::ImageClearBtnClick() {
  try {
    SetPicture({});
    // Inside the try block, so an exception from the owner's handler is reported here as well.
    RaiseChange(ImageClearBtn);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when clearing the image: ") + e.what());
  }
  UpdateButtons();
}

void TSubtreeImageFrame::ImageExportBtnClick() {
  const QString file = ChooseImageToSave ? ChooseImageToSave() : QString();
  if (file.isEmpty()) return;
  try {
    // Decodes the stored bytes, so the file gets the full-size picture. A name ending in "bmp" is
    // written as a bitmap, any other as JPEG.
    const QImage image = Decode(FPicture);
    const bool bitmap = QFileInfo(file).suffix().toUpper() == QLatin1String("BMP");
    SaveImageWhole(image, file.toStdString(), bitmap ? "BMP" : "JPEG");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when saving image: ") + e.what());
  }
}

void TSubtreeImageFrame::LoadFromNodeAttrib(const TNodeAttrib& a) {
  TUpdating updating(FUpdating);
  ShowImageCkBx->setChecked(a.ShowImage);
  const int position = ImagePositionItemOfAlign(a.ImagePosition);
  // An alignment without an item leaves the list on its earlier choice.
  if (position >= 0) ImagePositionCBx->setCurrentIndex(position);
  SetPicture(a.Bitmap);
  UpdateButtons();
}

void TSubtreeImageFrame::SaveToNodeAttrib(TNodeAttrib& a) const {
  if (ImagePositionCBx->currentIndex() >= 0)
    a.ImagePosition = AlignOfImagePositionItem(ImagePositionCBx->currentIndex());
  // An empty picture clears the attribute's image, and an equal one is not loaded again.
  if (FPicture.Empty())
    a.ClearImage();
  else if (!(a.Bitmap == FPicture))
    a.LoadBitmap(FPicture);
  // Set after ClearImage or LoadBitmap, so the check box decides the final value whatever those
  // calls do to it.
  a.ShowImage = ShowImageCkBx->isChecked();
}

}  // namespace kest
