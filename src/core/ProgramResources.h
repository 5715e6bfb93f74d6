#pragma once
// The program-wide list of resources that missing program files are written from, looked up by name and
// upper-case type; among equal names and types the one registered first wins.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

struct TProgramResource {
  std::string Name;  // the file name up to its first dot
  std::string Type;  // the last extension, upper case, without its dot
  std::string Path;  // where the file lies below resources/
  std::string_view Bytes;
};

// Registers every file the executable carries; runs once, however often it is called (lookups call it).
void RegisterProgramResources();
inline void RegisterEmbeddedResources() {
  RegisterProgramResources();
}
// nullptr when no resource of that name (ignoring case) and type (compared in upper case) is registered.
const TProgramResource* FindProgramResource(std::string_view name, std::string_view type);
std::size_t ProgramResourceCount();

struct TNamedResource {
  const char* Name;
  const char* Type;
  bool Empty = false;  // an empty file in waiting
};
// The resources the program asks for by name: each must be registered, and hold bytes unless marked empty.
const std::vector<TNamedResource>& NamedProgramResources();
const TProgramResource& ProgramResourceAt(std::size_t index);

}  // namespace kest
