#pragma once
// The folder the program offers first when it asks for a file: the last one the user worked in, else the
// process's current folder.
#include <string>

namespace kest {

// With a trailing separator.
std::string RememberedFolder();
// An empty folder forgets the remembered one.
void SetRememberedFolder(const std::string& folder);

}  // namespace kest
