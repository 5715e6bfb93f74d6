#pragma once
// Newick files written off the GUI thread. One worker writes them in the order asked; a newer text for a
// file replaces an older one still waiting, each write goes to a temporary file that then replaces the
// target, and writes and deletions take turns under the process-wide recovery-file lock.
#include <string>

namespace kest {

// Returns at once; a file that cannot be written is left as it was, silently.
void ExportNewickInBackground(const std::string& newick, const std::string& fileName);
// Drops the writes of the file still waiting, then deletes it when it exists; errors are swallowed.
void DeleteNewickFile(const std::string& fileName);
// Waits until every write asked so far has been done (also run at exit).
void WaitForNewickExports();

}  // namespace kest
