#include "data/CharScanner.h"

#include <algorithm>
#include <cstring>

#include "core/KestErrors.h"

namespace kest {

TCharScanner::TCharScanner(const std::string& fileName)
    : FFileName(fileName), FBuffer(static_cast<std::size_t>(kBufferSize) + 1, '\0') {
  FStream = std::fopen(fileName.c_str(), "rb");
  if (!FStream) throw EKestError("Unable to open file " + fileName);
}

TCharScanner::TCharScanner(const std::string& fileName, int64_t begin, int64_t end, int32_t bufferSize)
    : FFileName(fileName),
      FBuffer(static_cast<std::size_t>(std::max(bufferSize, 1)) + 1, '\0'),
      FBufferStart(begin),
      FLeft(std::max<int64_t>(end - begin, 0)) {
  FStream = std::fopen(fileName.c_str(), "rb");
  if (!FStream) throw EKestError("Unable to open file " + fileName);
#if defined(_WIN32)
  const bool placed = _fseeki64(FStream, begin, SEEK_SET) == 0;
#else
  const bool placed = fseeko(FStream, static_cast<off_t>(begin), SEEK_SET) == 0;
#endif
  if (!placed) {
    std::fclose(FStream);
    FStream = nullptr;
    throw EKestError("Unable to read the file " + fileName);
  }
}

TCharScanner::~TCharScanner() {
  if (FStream) std::fclose(FStream);
}

bool TCharScanner::Fill() {
  if (!FHasMore) return false;
  std::size_t want = FBuffer.size() - 1;
  if (FLeft >= 0) want = static_cast<std::size_t>(std::min<int64_t>(FLeft, static_cast<int64_t>(want)));
  const std::size_t n = want > 0 ? std::fread(FBuffer.data(), 1, want, FStream) : 0;
  if (FLeft >= 0) FLeft -= static_cast<int64_t>(n);
  if (n == 0) {
    FHasMore = false;
    return false;
  }
  FBuffer[n] = '\0';
  const bool first = FLastIndex < 0 && FBufferStart == 0;
  FBufferStart += FLastIndex + 1;
  FReadIndex = 0;
  FLastIndex = static_cast<int32_t>(n) - 1;
  // A byte-order mark before the text is no part of it.
  if (first && n >= 3 && std::memcmp(FBuffer.data(), "\xEF\xBB\xBF", 3) == 0) FReadIndex = 3;
  return FReadIndex <= FLastIndex || Fill();
}

}  // namespace kest
