#pragma once
// The program-wide locks that guard files and flags shared by the GUI thread and workers.
#include <mutex>

namespace kest {

// "AnalysisSettings.json" in the private folder.
std::mutex& AnalysisSettingsLock();
// The tree editor's recovery file "Private/TreeEditor/recoveryFile.nwk".
std::mutex& RecoveryFileLock();
// The flag that the usage-data consent question was dealt with in this run.
std::mutex& ConsentFlagLock();
// The tree display controls' JSON display-settings cache.
std::mutex& TreeDisplayJsonLock();
// The count of session self-tests still running.
std::mutex& SessionTestLock();

}  // namespace kest
