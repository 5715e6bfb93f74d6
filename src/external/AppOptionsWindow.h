#pragma once
// The options window of an external tool as the links see it; the program installs the factory that makes
// the real window, so that links stay free of window code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class IAppOptionsWindow {
 public:
  virtual ~IAppOptionsWindow() = default;
  virtual void SetHelpContext(int context) = 0;
  // Loads the settings file for the data type (a TSnTokenCode); false when it does not load.
  virtual bool LoadJsonSettings(const std::string& fileName, int dataType) = 0;
  // The enabled settings as entries of a flag, "=" and a value.
  virtual std::vector<std::string> GetCommandLineOptions() const = 0;
  // Modal: the window's result (mrOk, mrCancel, mrRetry).
  virtual int ShowModal() = 0;
};

using TAppOptionsFactory = std::function<std::unique_ptr<IAppOptionsWindow>(void* owner)>;

// Installed once by the program; without one, links have no options window.
void SetAppOptionsFactory(TAppOptionsFactory factory);
std::unique_ptr<IAppOptionsWindow> CreateAppOptionsWindow(void* owner);

}  // namespace kest
