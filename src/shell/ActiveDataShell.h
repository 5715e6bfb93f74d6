#pragma once
// What the active data sets read of, and tell, the main window: the active data's file name, title and
// description, and whether composition statistics may run. The shell installs its implementation; without
// one the texts are empty and the flag is only remembered.
#include <string>

namespace kest {

class IActiveDataShell {
 public:
  virtual ~IActiveDataShell() = default;
  virtual std::string GetActiveDataFileName() const = 0;
  virtual std::string GetActiveDataTitle() const = 0;
  virtual std::string GetActiveDataDescription() const = 0;
  // True disables the codon-usage and composition commands until false is passed.
  virtual void SetCompositionStatsRunning(bool running) = 0;
  virtual bool CompositionStatsRunning() const = 0;
};

// The installed implementation; never null.
IActiveDataShell& ActiveDataShell();
// Installs one (not owned; nullptr restores the default). Returns the previous one.
IActiveDataShell* SetActiveDataShell(IActiveDataShell* shell);

}  // namespace kest
