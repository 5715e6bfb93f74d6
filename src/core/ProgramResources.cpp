/*
 * Builds a lookup table over the files the executable carries, once, on first use. The lookups
 * call RegisterProgramResources before they touch the registry. After that single filling the
 * registry is not changed, so they need no lock, and the pointers and references they return stay
 * valid.
 */
#include "core/ProgramResources.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/EmbeddedResources.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {
struct TRegistry {
  std::vector<TProgramResource> Items;
  std::unordered_map<std::string, std::size_t> Index;  // upper-case name, '\0', upper-case type
};

std::string KeyOf(std::string_view name, std::string_view type) {
  // The zero byte keeps the parts apart: without it "AB" + "C" and "A" + "BC" would share a key.
  return UpperCase(name) + std::string(1, '\0') + UpperCase(type);
}

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

std::once_flag& RegisteredFlag() {
  static std::once_flag flag;
  return flag;
}
}  // namespace

void RegisterProgramResources() {
  std::call_once(RegisteredFlag(), [] {
    TRegistry& r = Registry();
    for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
      EmbeddedResourceEntry e = EmbeddedResourceAt(i);
      if (!e.Name) continue;
      TProgramResource res{e.Name, UpperCase(e.Type), e.Path,
                           std::string_view(reinterpret_cast<const char*>(e.Data), e.Size)};
      // The size before push_back is the new item's index. emplace leaves an existing key alone,
      // so a duplicate is still listed and counted, but lookups give the first.
      r.Index.emplace(KeyOf(res.Name, res.Type), r.Items.size());
      r.Items.push_back(std::move(res));
    }
  });
}

const TProgramResource* FindProgramResource(std::string_view name, std::string_view type) {
  RegisterProgramResources();
  const TRegistry& r = Registry();
  auto it = r.Index.find(KeyOf(name, type));
  return it == r.Index.end() ? nullptr : &r.Items[it->second];
}

std::size_t ProgramResourceCount() {
  RegisterProgramResources();
  return Registry().Items.size();
}

const TProgramResource& ProgramResourceAt(std::size_t index) {
  RegisterProgramResources();
  const TRegistry& r = Registry();
  if (index >= r.Items.size()) throw EKestError("Resource index out of range");
  return r.Items[index];
}

}  // namespace kest
