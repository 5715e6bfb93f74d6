#pragma once
// A whole file mapped read-only, so that large inputs are read without a copy in memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace kest {

class TMappedFile {
 public:
  // A file that cannot be opened raises EKestError "Input data file not found: " and the name.
  explicit TMappedFile(const std::string& fileName);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  std::string_view View() const { return {FData ? FData : "", FSize}; }

 private:
  const char* FData = nullptr;
  std::size_t FSize = 0;
};

}  // namespace kest
