#pragma once
// Program-wide switches of the application shell that engine code reads.
#include <atomic>

namespace kest {

// Developer mode: off at start; the main window's developer switch toggles it.
bool IsDeveloper();
void SetIsDeveloper(bool on);

// Prototype mode: set while analysis commands save their options instead of running.
bool IsPrototyperMode();
void SetIsPrototyperMode(bool on);

// Subsampling: off at start; offers the little-bootstrap and subsampling options of likelihood analyses.
bool IsSubsamplingEnabled();
void SetIsSubsamplingEnabled(bool on);

}  // namespace kest
