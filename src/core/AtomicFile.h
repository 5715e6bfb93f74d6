#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go to a fresh file beside the
// target, which then replaces the target in one rename.
#include <string>
#include <string_view>

namespace kest {

// Raises EKestError naming the file when it cannot be written; the old file then stays as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace kest
