#pragma once
// The uploads of usage reports to the release server. Each runs on a short-lived thread of its own so the
// windows never wait on the network; failures are swallowed and nothing is retried within the run.
#include <string>

#include "shell/GlobalPreferences.h"

namespace kest {

constexpr const char* kUsageStatisticsPath = "current_release/uploadUsageStatistics2024.php";
constexpr const char* kDemographicsPath = "current_release/uploadDemographics.php";
constexpr const char* kDataCollectPrefsPath = "current_release/updateDataCollectPrefs.php";

// Installs the sender behind StartUsageReport, unless one is installed: each allowed analysis report is
// posted in the background.
void InstallUsageUploads();

// One POST of the JSON text, byte for byte, as "application/json"; true when the server took it.
bool PostJsonReport(const std::string& path, const std::string& json);

// The opt-in report, done at once. It runs only once the user's answer is recorded: "allowed" writes
// "optedIn.txt" (unless a marker is there already) and reports it; after the server answered,
// "prefsSaved.txt" makes it a once-per-installation event. An opt-out is kept in "optedOut.txt" and never
// sent. Answers whether the server was told.
bool ReportOptInOrOutNow(TDataCollectAnswer answer);
// In the background, with the recorded answer; nothing when "prefsSaved.txt" exists.
void ReportOptInOrOut();
// Only when the recorded answer is "allowed".
void ReportDemographics(const std::string& json);
// Waits until every upload started in the background has ended (its connection closed): the program
// leaves them at exit, a test waits, so that no upload still runs while the process tears down.
void WaitForBackgroundUploads();

}  // namespace kest
