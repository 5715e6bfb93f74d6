#pragma once
// What the external-tool jobs reach in the main window; the program installs it, and without it the jobs
// keep their results to themselves.
#include <functional>
#include <memory>
#include <string>

namespace kest {

class TIQTreeLink;

struct TWizardHost {
  // Keeps a finished run behind its results menu in the tray.
  std::function<void(std::unique_ptr<TIQTreeLink> link)> AddIqTreeResult;
  // Stores the results address and job path, opens the page and remembers the job.
  std::function<void(const std::string& address, const std::string& jobPath)> ShowSlacResults;
  // Opens a web page in the program's browser window.
  std::function<void(const std::string& address, const std::string& caption)> OpenWebPage;
};
TWizardHost SetWizardHost(TWizardHost host);
const TWizardHost& WizardHost();

}  // namespace kest
