#pragma once
// The alignment windows that the program sets up at start: the welcome dialog among the shared windows,
// the ClustalW progress window and the topology editor for user guide trees.
namespace kest {

void RegisterAlignmentWindows();

}  // namespace kest
