#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go to a fresh file beside the
// target, flushed to the disk, which then replaces the target in one rename. A temporary left by a run that
// was killed is removed at the next save of the same file. A symbolic link is saved through: the file it
// names is replaced (the temporary beside that file) and the link stays; a path naming anything but a
// regular file is refused, and so is a file that is read-only or that the user may not write.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Raises EKestError naming the file when it cannot be written; the old file then stays as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same for bytes made piece by piece: next gives the following piece, and false after the last.
void WriteFileAtomically(const std::string& path, const std::function<bool(std::string_view&)>& next);

// The same for writers that make their own file: write receives the temporary path (it may also put files
// of its own beside it, named by that path and a suffix) and throws on failure; the failure is raised again
// with the target's name where the file system gave one.
void SaveReplacing(const std::filesystem::path& target,
                   const std::function<void(const std::filesystem::path&)>& write);

// The temporaries of saves of target that belong to processes no longer running (what a killed save left).
std::vector<std::filesystem::path> StaleSaveTemporaries(const std::filesystem::path& target);

}  // namespace kest
