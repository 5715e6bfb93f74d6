#include "core/ui/WholeImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

void SaveImageWhole(const QImage& image, const std::string& fileName, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, format)) throw EKestError("could not write " + fileName);
  WriteFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace kest
