#pragma once
// Program-wide switches that engine code reads. They live for one run and are never stored: each starts
// from its start value in every run.

namespace kest {

// Developer mode: off at start; the main window's developer switch and the developer settings toggle it.
bool IsDeveloper();
void SetIsDeveloper(bool on);

// Prototype mode: set while analysis commands save their options instead of running.
bool IsPrototyperMode();
void SetIsPrototyperMode(bool on);

// The developer switches beside developer mode, set by the developer settings window.
// A second developer mode: shortcuts for developer testing.
bool IsAltDeveloper();
void SetIsAltDeveloper(bool on);
// Completion handlers show the run logs.
bool DisplayLogs();
void SetDisplayLogs(bool on);
// The main window offers its IQ-TREE commands.
bool IsIQTreeEnabled();
void SetIsIQTreeEnabled(bool on);
// The little-bootstrap stopping rules use mean instead of median support (on at start).
bool UseMeanBcl();
void SetUseMeanBcl(bool on);
// The analysis options offer subsampling.
bool IsSubsamplingEnabled();
void SetIsSubsamplingEnabled(bool on);

// The start values of the switches.
struct TDeveloperSwitches {
  bool Developer = false;
  bool AltDeveloper = false;
  bool DisplayLogs = false;
  bool IQTreeEnabled = false;
  bool UseMeanBcl = true;
  bool Subsampling = false;
};
// The switches as they stand, and setting them all at once (tests restore the start values this way).
TDeveloperSwitches DeveloperSwitches();
void SetDeveloperSwitches(const TDeveloperSwitches& switches);

}  // namespace kest
