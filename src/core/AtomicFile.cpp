#include "core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/KestErrors.h"

namespace kest {

namespace {
std::string ErrorText(int err) {
  return std::strerror(err);
}
}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string part =
      path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) throw EKestError("Unable to create file \"" + path + "\": " + ErrorText(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      unlink(part.c_str());
      throw EKestError("Unable to write file \"" + path + "\": " + ErrorText(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) {
    int err = errno;
    unlink(part.c_str());
    throw EKestError("Unable to write file \"" + path + "\": " + ErrorText(err));
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(part.c_str());
    throw EKestError("Unable to write file \"" + path + "\": " + ErrorText(err));
  }
}

}  // namespace kest
