#pragma once
// The files of resources/ carried inside the executable, looked up by name and upper-case type.
#include <cstddef>
#include <string>

namespace kest {

struct EmbeddedResourceEntry {
  const char* Name;  // file name up to its first dot
  const char* Type;  // last extension, upper case
  const char* Path;  // path below resources/, '/' separated
  const unsigned char* Data;
  std::size_t Size;
};

extern const std::size_t kEmbeddedResourceCount;
EmbeddedResourceEntry EmbeddedResourceAt(std::size_t index);

// Name compares ignoring case, type after upper-casing; nullptr-data entry when absent.
bool FindEmbeddedResource(const std::string& name, const std::string& type, EmbeddedResourceEntry& out);
// Looked up by the relative path below resources/.
bool FindEmbeddedResourceByPath(const std::string& path, EmbeddedResourceEntry& out);

}  // namespace kest
