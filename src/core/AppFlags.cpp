/*
 * Holds the program-wide switches as independent atomics, so worker threads can read one while the
 * window thread changes it, without a lock. The grouped read and write go through the single
 * accessors. Prototype mode stands outside that group and has to be set by itself.
 */
#include "core/AppFlags.h"

#include <atomic>

namespace kest {
namespace {
// Worker threads read the switches while the window thread sets them.
const TDeveloperSwitches kStart;
// These take their values from kStart, so the start values are stated once, in TDeveloperSwitches.
std::atomic<bool> gDeveloper{kStart.Developer};
std::atomic<bool> gPrototyper{false};
std::atomic<bool> gAltDeveloper{kStart.AltDeveloper};
std::atomic<bool> gDisplayLogs{kStart.DisplayLogs};
std::atomic<bool> gIQTreeEnabled{kStart.IQTreeEnabled};
std::atomic<bool> gUseMeanBcl{kStart.UseMeanBcl};
std::atomic<bool> gSubsampling{kStart.Subsampling};
}  // namespace

bool IsDeveloper() {
  return gDeveloper.load();
}
void SetIsDeveloper(bool on) {
  gDeveloper.store(on);
}
bool IsPrototyperMode() {
  return gPrototyper.load();
}
void SetIsPrototyperMode(bool on) {
  gPrototyper.store(on);
}
bool IsAltDeveloper() {
  return gAltDeveloper.load();
}
void SetIsAltDeveloper(bool on) {
  gAltDeveloper.store(on);
}
bool DisplayLogs() {
  return gDisplayLogs.load();
}
void SetDisplayLogs(bool on) {
  gDisplayLogs.store(on);
}
bool IsIQTreeEnabled() {
  return gIQTreeEnabled.load();
}
void SetIsIQTreeEnabled(bool on) {
  gIQTreeEnabled.store(on);
}
bool UseMeanBcl() {
  return gUseMeanBcl.load();
}
void SetUseMeanBcl(bool on) {
  gUseMeanBcl.store(on);
}
bool IsSubsamplingEnabled() {
  return gSubsampling.load();
}
void SetIsSubsamplingEnabled(bool on) {
  gSubsampling.store(on);
}

// Loads each switch separately: a setter running meanwhile can leave old and new values mixed in
// the result.
TDeveloperSwitches DeveloperSwitches() {
  TDeveloperSwitches s;
  s.Developer = IsDeveloper();
  s.AltDeveloper = IsAltDeveloper();
  s.DisplayLogs = DisplayLogs();
  s.IQTreeEnabled = IsIQTreeEnabled();
  s.UseMeanBcl = UseMeanBcl();
  s.Subsampling = IsSubsamplingEnabled();
  return s;
}

// Prototype mode keeps its value here, so restoring a saved set does not end it.
void SetDeveloperSwitches(const TDeveloperSwitches& s) {
  SetIsDeveloper(s.Developer);
  SetIsAltDeveloper(s.AltDeveloper);
  SetDisplayLogs(s.DisplayLogs);
  SetIsIQTreeEnabled(s.IQTreeEnabled);
  SetUseMeanBcl(s.UseMeanBcl);
  SetIsSubsamplingEnabled(s.Subsampling);
}

}  // namespace kest
