#include "core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/KestErrors.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

std::string ErrorText(int err) {
  return std::strerror(err);
}

// ".name.part-PID-XXXXXX": hidden, beside the target, and naming the process that writes it.
std::string TemporaryPrefix(const fs::path& target) {
  return "." + target.filename().string() + ".part-";
}

mode_t NewFileMode(const fs::path& target) {
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  return 0666 & ~mask;
}

// The rename of a save needs only the folder's write permission, so a file the user may not change is refused
// here: by its mode when no one may write it (which root's own checks would pass), else as the system would
// refuse it.
void RefuseProtected(const fs::path& path, const fs::path& target, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw EKestError("Unable to write file \"" + path.string() + "\": it is read-only");
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
    throw EKestError("Unable to write file \"" + path.string() + "\": " + ErrorText(EACCES));
}

// The file a save of path replaces: a symbolic link is followed to its target, so that the link stays and
// the file it names gets the new bytes. Anything but a regular file (a folder, a FIFO, a device) is refused
// before it is opened, so that nothing is replaced by a plain file and no save blocks on a pipe.
fs::path SaveTarget(const fs::path& path) {
  fs::path target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    // A file still to be made, or one the temporary's creation will report on.
    if (lstat(target.c_str(), &st) != 0) return target;
    if (S_ISREG(st.st_mode)) {
      RefuseProtected(path, target, st);
      return target;
    }
    if (!S_ISLNK(st.st_mode))
      throw EKestError("Unable to write file \"" + path.string() + "\": it is not a regular file");
    if (hops >= 40) throw EKestError("Unable to write file \"" + path.string() + "\": " + ErrorText(ELOOP));
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) throw EKestError("Unable to write file \"" + path.string() + "\": " + ec.message());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

void RemoveStaleTemporaries(const fs::path& target) {
  for (const fs::path& p : StaleSaveTemporaries(target)) {
    std::error_code ec;
    fs::remove(p, ec);
  }
}

// Creates the temporary (O_EXCL, not following links) and returns its open descriptor.
int CreateTemporary(const fs::path& target, fs::path& tmp) {
  RemoveStaleTemporaries(target);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / (TemporaryPrefix(target) + std::to_string(getpid()) + "-XXXXXX")).string();
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw EKestError("Unable to create file \"" + target.string() + "\": " + ErrorText(errno));
  fchmod(fd, NewFileMode(target));
  tmp = pattern;
  return fd;
}

// Flushes the new file, then the folder entry of the rename, so that a crash leaves the old file or the new.
void SyncFile(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EKestError("Unable to write file \"" + file.string() + "\": " + ErrorText(errno));
  const int rc = fsync(fd);
  const int err = errno;
  close(fd);
  if (rc != 0) throw EKestError("Unable to write file \"" + file.string() + "\": " + ErrorText(err));
}

void SyncFolderOf(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Removes the temporary and the files its writer put beside it.
void RemoveTemporary(const fs::path& tmp) {
  std::error_code ec;
  fs::remove(tmp, ec);
  const std::string stem = tmp.filename().string();
  for (const auto& e : fs::directory_iterator(tmp.has_parent_path() ? tmp.parent_path() : fs::path("."), ec))
    if (e.path().filename().string().rfind(stem, 0) == 0) fs::remove(e.path(), ec);
}

}  // namespace

std::vector<fs::path> StaleSaveTemporaries(const fs::path& target) {
  std::vector<fs::path> stale;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(target);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) continue;
    if (pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.push_back(e.path());
  }
  return stale;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  bool given = false;
  WriteFileAtomically(path, [&](std::string_view& piece) {
    if (given) return false;
    piece = bytes;
    return given = true;
  });
}

void WriteFileAtomically(const std::string& path, const std::function<bool(std::string_view&)>& next) {
  const fs::path target = SaveTarget(path);
  fs::path part;
  const int fd = CreateTemporary(target, part);
  int err = 0;
  const auto put = [&](std::string_view bytes) {
    std::size_t done = 0;
    while (err == 0 && done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      done += static_cast<std::size_t>(n);
    }
  };
  // Small pieces are gathered so that a file of short lines is not a system call per line.
  constexpr std::size_t kGather = std::size_t(1) << 20;
  std::string gathered;
  try {
    std::string_view piece;
    while (err == 0 && next(piece)) {
      if (gathered.size() + piece.size() > kGather) {
        put(gathered);
        gathered.clear();
      }
      if (piece.size() >= kGather)
        put(piece);
      else
        gathered.append(piece);
    }
    put(gathered);
  } catch (...) {
    close(fd);
    RemoveTemporary(part);
    throw;
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(part.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    RemoveTemporary(part);
    throw EKestError("Unable to write file \"" + path + "\": " + ErrorText(err));
  }
  SyncFolderOf(target);
}

void SaveReplacing(const fs::path& path, const std::function<void(const fs::path&)>& write) {
  const fs::path target = SaveTarget(path);
  fs::path tmp;
  close(CreateTemporary(target, tmp));
  try {
    write(tmp);
    SyncFile(tmp);
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) throw EKestError("Cannot replace " + path.string() + ": " + ec.message());
  } catch (...) {
    RemoveTemporary(tmp);
    throw;
  }
  // What the writer put beside the temporary goes too.
  RemoveTemporary(tmp);
  SyncFolderOf(target);
}

}  // namespace kest
