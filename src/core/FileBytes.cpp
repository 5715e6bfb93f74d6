/*
 * Opens a file, notes its size and fills a buffer one byte larger. A large regular file is first
 * read up to the noted size by several threads, each at its own offsets; the plain read loop then
 * runs in every case and finds the end or anything appended since. Read failures leave the
 * constructor as EKestError, and a regular file that ends early is refused rather than returned in
 * part.
 */
#include "core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/KestErrors.h"
#include "core/ThreadRanges.h"

namespace kest {

namespace {

// Closes the descriptor on every way out of the constructor, raises included; not copyable, as two
// owners would close it twice.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : FFd(fd) {}
  ~TDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

// Bytes [from, to) of the file into buffer + from: the count had (fewer at the file's end), or -1.
ssize_t ReadAt(int fd, char* buffer, std::size_t from, std::size_t to) {
  std::size_t at = from;
  while (at < to) {
    // pread takes its own offset and leaves the descriptor's alone, so several threads can share
    // one fd.
    const ssize_t got = ::pread(fd, buffer + at, to - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    at += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(at - from);
}

}  // namespace

TFileBytes::TFileBytes(const std::string& fileName, const std::function<void()>& afterOpen, int threads,
                       std::size_t pieceBytes) {
  const TDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw EKestError("Input data file not found: " + fileName);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw EKestError("Unable to read the file " + fileName);
  if (afterOpen) afterOpen();
  const auto expected = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
  // One byte beyond the size seen at opening finds the end without growing the buffer; a file that grew
  // meanwhile is read to its end all the same. The buffer is not cleared first: the read writes it.
  std::size_t room = expected + 1;
  FBytes.reset(new char[room]);
  std::size_t have = 0;
  // Rounded down, so no piece is smaller than pieceBytes: 5 MiB in pieces of 2 MiB gives 2 pieces
  // of 2.5 MiB.
  const std::size_t pieces = expected / std::max<std::size_t>(pieceBytes, 1);
  const int readers = threads > 0 ? threads : ReadingThreads();
  if (S_ISREG(st.st_mode) && pieces >= 2 && readers >= 2) {
    std::atomic<bool> failed{false}, shorter{false};
    RunPiecesOnDemand(readers, static_cast<int64_t>(pieces), [&](int64_t p) {
      const std::size_t from = expected * static_cast<std::size_t>(p) / pieces;
      const std::size_t to = expected * static_cast<std::size_t>(p + 1) / pieces;
      const ssize_t got = ReadAt(fd.Get(), FBytes.get(), from, to);
      if (got < 0)
        failed = true;
      else if (static_cast<std::size_t>(got) < to - from)
        shorter = true;
    });
    if (failed) throw EKestError("Unable to read the file " + fileName);
    if (shorter) throw EKestError(kFileCutShort + fileName);
    have = expected;
    // The positioned reads left the offset at 0; without the seek the loop below would append the
    // file's start again.
    if (::lseek(fd.Get(), static_cast<off_t>(have), SEEK_SET) < 0)
      throw EKestError("Unable to read the file " + fileName);
  }
  for (;;) {
    // An unchanged regular file leaves the spare byte free and never grows the buffer; a pipe,
    // noted as size 0, grows it from 1 byte to 65537.
    if (have == room) {
      room = have + have / 2 + 65536;
      std::unique_ptr<char[]> larger(new char[room]);
      std::memcpy(larger.get(), FBytes.get(), have);
      FBytes = std::move(larger);
    }
    const ssize_t got = ::read(fd.Get(), FBytes.get() + have, room - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw EKestError("Unable to read the file " + fileName);
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  FSize = have;
  if (S_ISREG(st.st_mode) && have < expected) throw EKestError(kFileCutShort + fileName);
}

}  // namespace kest
