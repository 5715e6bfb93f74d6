#pragma once
// A query file of protein variants ("NP_000252  76  K" per line) checked, upper-cased and split into cache
// files of at most 1000 lines in the private temporary folder, each sent to the Vorel service on its own.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tumour/VorelThreads.h"

namespace kest {

// Three fields split at commas and blanks: an accession ending in NP_ and digits (any letter case), a
// position of digits only, one upper-case amino-acid letter.
bool IsValidQueryLine(const std::string& line);

constexpr int kQueryLinesPerCacheFile = 1000;
constexpr int kMaxReportedInvalidLines = 50;

class TDataCacheThread {
 public:
  using TInvalidLines = std::vector<std::pair<std::string, std::string>>;  // line number, text
  explicit TDataCacheThread(std::shared_ptr<TVorelRequestState> state) : FState(std::move(state)) {}

  // Runs Execute on a thread of its own that frees it when it ends.
  static void Start(std::unique_ptr<TDataCacheThread> thread);
  void Execute();
  static int64_t FileSizeOf(const std::string& fileName);
  // The path of cache file n of the query file.
  std::string CacheFileName(int n) const;

  std::string FileName;
  // Where the cache files go: the private temporary folder unless set.
  std::string Folder;
  TInvalidLines InvalidLines;
  std::vector<std::string> CacheFiles;
  int32_t Progress = 0;

  // The events run through RunOnGui (the window hands them to its thread and waits); by default here.
  std::function<bool(int percent)> OnProgress;
  std::function<void(const std::vector<std::string>& cacheFiles, const TInvalidLines& invalid,
                     bool hasErrors)>
      OnDone;
  std::function<void(const std::vector<std::string>& cacheFiles)> OnCancelled;
  std::function<void(const std::function<void()>& call)> RunOnGui;

 private:
  void OnGui(const std::function<void()>& call) {
    if (RunOnGui)
      RunOnGui(call);
    else
      call();
  }
  std::shared_ptr<TVorelRequestState> FState;
};

}  // namespace kest
