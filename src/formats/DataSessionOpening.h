#pragma once
// Data sessions (".kdsx") as active data: the whole file is read and checked into new objects first;
// only a complete, intact session replaces the active data.
#include <string>

namespace kest {

// True when the session became the active data; raises EKestError with the reason otherwise (the previous
// active data stay as they were).
bool OpenDataSession(const std::string& fileName);

}  // namespace kest
