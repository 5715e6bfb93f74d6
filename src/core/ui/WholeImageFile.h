#pragma once
// Pictures saved to a file the user chose: encoded in memory first, then written whole, so that a failed
// save leaves the old file as it was.
#include <string>

class QImage;

namespace kest {

// Raises EKestError naming the file when the picture cannot be encoded in the format (a Qt image format
// name such as "PNG", "BMP" or "JPEG") or the file cannot be written.
void SaveImageWhole(const QImage& image, const std::string& fileName, const char* format);

}  // namespace kest
