#pragma once
// The alignment windows that the program sets up at start: the welcome dialog among the shared windows,
// the ClustalW progress window, the topology editor for user guide trees, and the editor window behind the
// main window's alignment commands.
namespace kest {

void RegisterAlignmentWindows();

}  // namespace kest
