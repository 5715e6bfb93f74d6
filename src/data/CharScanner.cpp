#include "data/CharScanner.h"

#include <cstring>

#include "core/KestErrors.h"

namespace kest {

TCharScanner::TCharScanner(const std::string& fileName)
    : FFileName(fileName), FBuffer(static_cast<std::size_t>(kBufferSize) + 1, '\0') {
  FStream = std::fopen(fileName.c_str(), "rb");
  if (!FStream) throw EKestError("Unable to open file " + fileName);
}

TCharScanner::~TCharScanner() {
  if (FStream) std::fclose(FStream);
}

bool TCharScanner::Fill() {
  if (!FHasMore) return false;
  const std::size_t n = std::fread(FBuffer.data(), 1, static_cast<std::size_t>(kBufferSize), FStream);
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
