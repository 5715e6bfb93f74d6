#pragma once
// Hands out the bytes of a file one at a time from a large buffer, for parsers of big text files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/FreshMemory.h"

namespace kest {

class TCharScanner {
 public:
  static constexpr int32_t kBufferSize = 2000000;

  // A file that cannot be opened raises EKestError naming it.
  explicit TCharScanner(const std::string& fileName);
  // Only the bytes [begin, end) of the file, read bufferSize at a time; Position counts from the file's
  // start.
  TCharScanner(const std::string& fileName, int64_t begin, int64_t end, int32_t bufferSize);
  ~TCharScanner();
  TCharScanner(const TCharScanner&) = delete;
  TCharScanner& operator=(const TCharScanner&) = delete;

  // False, with c unchanged, once the file is used up or cannot be read further.
  bool NextChar(char& c) {
    if (FReadIndex > FLastIndex && !Fill()) return false;
    c = FBuffer[static_cast<std::size_t>(FReadIndex++)];
    return true;
  }
  // The next byte without taking it.
  bool PeekChar(char& c) {
    if (FReadIndex > FLastIndex && !Fill()) return false;
    c = FBuffer[static_cast<std::size_t>(FReadIndex)];
    return true;
  }
  // The bytes not handed out yet of the current buffer, refilled when used up; false at the end of the file.
  bool Span(const char*& begin, const char*& end) {
    if (FReadIndex > FLastIndex && !Fill()) return false;
    begin = FBuffer.data() + FReadIndex;
    end = FBuffer.data() + FLastIndex + 1;
    return true;
  }
  // Marks the bytes of the span before next as handed out.
  void Consume(const char* next) { FReadIndex = static_cast<int32_t>(next - FBuffer.data()); }
  bool HasMore() const { return FHasMore; }
  // Bytes of the file handed out so far.
  int64_t Position() const { return FBufferStart + FReadIndex; }
  const std::string& FileName() const { return FFileName; }

 private:
  bool Fill();

  std::FILE* FStream = nullptr;
  std::string FFileName;
  // Mapped when large, as the loader's other large arrays: freed to the heap, it would raise the heap's trim
  // threshold.
  std::vector<char, TMappedAllocator<char>> FBuffer;
  int64_t FBufferStart = 0;
  // Bytes of the file not read into the buffer yet; -1 for the rest of the file.
  int64_t FLeft = -1;
  int32_t FReadIndex = 0;
  int32_t FLastIndex = -1;
  bool FHasMore = true;
};

}  // namespace kest
