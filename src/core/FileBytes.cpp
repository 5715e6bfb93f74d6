#include "core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/KestErrors.h"

namespace kest {

namespace {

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

}  // namespace

TFileBytes::TFileBytes(const std::string& fileName, const std::function<void()>& afterOpen) {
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
  for (;;) {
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
