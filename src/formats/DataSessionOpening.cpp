#include "formats/DataSessionOpening.h"

#include "core/KestErrors.h"

namespace kest {

bool OpenDataSession(const std::string& fileName) {
  throw EKestError("Opening data sessions is not available in this build: " + fileName);
}

}  // namespace kest
