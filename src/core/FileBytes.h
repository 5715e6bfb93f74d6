#pragma once
// A whole file read into memory. Not mapped: another program that truncates a mapped file kills the reader
// with SIGBUS at the first page beyond the new end.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kest {

class TFileBytes {
 public:
  // A file that cannot be opened raises EKestError "Input data file not found: " and the name; one that
  // ends before the size it had when opened (cut by another program) raises kFileCutShort and the name.
  // afterOpen runs between the open and the read (tests cut the file there). A file of two pieces of
  // pieceBytes or more is read in such pieces on up to threads threads (0: ReadingThreads()): the copies
  // out of the page cache and the first writes of the buffer's pages are then shared.
  explicit TFileBytes(const std::string& fileName, const std::function<void()>& afterOpen = {},
                      int threads = 0, std::size_t pieceBytes = std::size_t{2} << 20);

  std::string_view View() const { return {FBytes.get(), FSize}; }

 private:
  std::unique_ptr<char[]> FBytes;
  std::size_t FSize = 0;
};

inline constexpr const char* kFileCutShort = "The file was cut short while it was read: ";

}  // namespace kest
