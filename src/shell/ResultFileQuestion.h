#pragma once
// The question for the file a result goes to when it is to be opened by another program: such a file must
// outlive the program, so it goes where the user says, never into the private temporary folder.
#include <string>

namespace kest {

// Asks where to save, proposing the remembered folder and title (a name, not a path; a result extension
// in it is dropped) made safe as a file name, with ext (".csv" ...). An existing file is replaced only when
// the user says so; the chosen name gets ext. False when the user gave up: nothing is to be written.
// Otherwise fileName is the chosen file and its folder is remembered. folder, when given, is proposed in
// place of the remembered one (a window that keeps its own).
bool AskResultFileName(const std::string& title, const std::string& ext, std::string& fileName,
                       const std::string& folder = "");

}  // namespace kest
