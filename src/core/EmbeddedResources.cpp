/*
 * Searches the embedded resource table from its start, by name and type or by exact path, and
 * gives the first match.
 */
#include "core/EmbeddedResources.h"

#include <strings.h>
#include <cstring>

namespace kest {

bool FindEmbeddedResource(const std::string& name, const std::string& type, EmbeddedResourceEntry& out) {
  for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    EmbeddedResourceEntry e = EmbeddedResourceAt(i);
    if (strcasecmp(e.Name, name.c_str()) == 0 && strcasecmp(e.Type, type.c_str()) == 0) {
      out = e;
      return true;
    }
  }
  // A miss clears the caller's entry, so data from an earlier lookup cannot pass for a hit.
  out = {};
  return false;
}

bool FindEmbeddedResourceByPath(const std::string& path, EmbeddedResourceEntry& out) {
  for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    EmbeddedResourceEntry e = EmbeddedResourceAt(i);
    if (path == e.Path) {
      out = e;
      return true;
    }
  }
  out = {};
  return false;
}

}  // namespace kest
