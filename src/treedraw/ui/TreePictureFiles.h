#pragma once
// The tree picture as PNG, TIFF, BMP, PDF and EMF files and on the clipboard, and the renderer factory of
// the window layer. InstallTreePictureServices hands both to the tree display engine.
#include <QImage>
#include <string>

#include "treedraw/TreeRenderer.h"

namespace kest {

class TTreeCustomControl;

void InstallTreePictureServices();
// The QImage format of a size-check code; 0 and 7 are 32 bits.
QImage::Format TreeImageFormat(int code);
// The whole picture drawn into an image of the size check's format (PictureWidth x 4 by PictureHeight x 4).
QImage DrawTreeImage(TTreeCustomControl& c);
bool SaveTreeRaster(TTreeCustomControl& c, const std::string& fileName, TTreeImageKind kind);
// Errors are shown with the PDF message and give false.
bool SaveTreePdf(TTreeCustomControl& c, const std::string& fileName);
bool SaveTreeEmf(TTreeCustomControl& c, const std::string& fileName);
// The whole picture on the clipboard as a metafile, PNG and SVG.
bool CopyTreeToClipboard(TTreeCustomControl& c);

}  // namespace kest
