/*
 * Maps the file for the lifetime of the object, so text obtained from View must not be used after
 * the object is destroyed.
 */
#include "core/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/KestErrors.h"

namespace kest {

TMappedFile::TMappedFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EKestError("Input data file not found: " + fileName);
  struct stat st {};
  // mmap rejects a length of zero, so an empty file stays unmapped and gives an empty view.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      FData = static_cast<const char*>(p);
      FSize = static_cast<std::size_t>(st.st_size);
      ::madvise(p, FSize, MADV_SEQUENTIAL);
    }
  }
  ::close(fd);
  // Thrown only after the close, so the descriptor is released on failure too.
  if (!FData && st.st_size > 0) throw EKestError("Unable to read the file " + fileName);
}

TMappedFile::~TMappedFile() {
  if (FData) ::munmap(const_cast<char*>(FData), FSize);
}

}  // namespace kest
