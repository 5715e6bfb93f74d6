/*
 * Checks a query file line by line and splits it into numbered cache files, reporting to its owner
 * as it goes. Execute does the work on the detached thread that Start makes: it fills one cache
 * file, reports progress, looks at the shared stop flag and the number of bad lines, then goes on
 * or ends. The result goes out through OnDone or OnCancelled, and after that the cache files are
 * deleted if a bad line or an error turned up.
 */
#include "tumour/MutationDataCache.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"

namespace kest {

bool IsValidQueryLine(const std::string& line) {
  // The accession is searched for and tied to the end only, so a prefix before NP_ passes, while
  // "NP_000252.1" fails on its version suffix.
  static const std::regex accession("NP_[0-9]+$", std::regex::icase), position("^[0-9]+$");
  try {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : Trim(line)) {
      if (c == ',' || static_cast<unsigned char>(c) <= 32) {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    // Empty pieces are dropped, so a run of separators counts as one: "NP_000252,, 76 K" still
    // gives three pieces.
    if (!piece.empty()) pieces.push_back(piece);
    if (pieces.size() != 3) return false;
    if (!std::regex_search(pieces[0], accession)) return false;
    if (!std::regex_match(pieces[1], position)) return false;
    return pieces[2].size() == 1 &&
           std::string("ACDEFGHIKLMNPQRSTVWY").find(pieces[2][0]) != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

void TDataCacheThread::Start(std::unique_ptr<TDataCacheThread> thread) {
  std::thread([t = std::move(thread)] { t->Execute(); }).detach();
}

int64_t TDataCacheThread::FileSizeOf(const std::string& fileName) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

std::string TDataCacheThread::CacheFileName(int n) const {
  std::string folder = Folder.empty() ? GetTempDirectory() : Folder;
  if (!DirectoryExists(folder)) folder = ExtractFilePath(FileName);
  folder = IncludeTrailingPathDelimiter(folder);
  const std::string base = std::filesystem::path(FileName).stem().string();
  return folder + base + "_" + std::to_string(n) + ".txt";
}

void TDataCacheThread::Execute() {
  Progress = 0;
  InvalidLines.clear();
  CacheFiles.clear();
  bool anyInvalid = false;
  bool stopped = false;
  try {
    const int64_t size = FileSizeOf(FileName);
    if (size < 0) throw EKestError("The query file does not exist: " + FileName);
    // Rounded up and at least 1, so that an empty file gives no zero divisor below. 2500 bytes
    // give 3, and the first finished cache file then reports 33.
    const int64_t estimate = std::max<int64_t>(1, size / 1000 + (size % 1000 ? 1 : 0));
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw EKestError("The query file could not be opened: " + FileName);
    int64_t lineNumber = 1;
    bool atEnd = false;
    for (int n = 0; !atEnd; ++n) {
      const std::string cacheName = CacheFileName(n);
      CacheFiles.push_back(cacheName);
      std::ofstream out(cacheName, std::ios::binary | std::ios::trunc);
      if (!out) throw EKestError("The cache file could not be written: " + cacheName);
      for (int i = 0; i < kQueryLinesPerCacheFile; ++i) {
        std::string line;
        if (!std::getline(in, line)) {
          atEnd = true;
          break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsValidQueryLine(line)) {
          out << UpperCase(line) << '\n';
        } else {
          // An empty line marks the query as invalid without being listed, so OnDone can report
          // errors with an empty list.
          anyInvalid = true;
          if (!line.empty()) InvalidLines.emplace_back(std::to_string(lineNumber), line);
        }
        ++lineNumber;
      }
      // Looking ahead keeps a query of exactly 1000 lines from producing an empty second cache
      // file.
      if (in.peek() == std::char_traits<char>::eof()) atEnd = true;
      out.close();
      // Tested after the close, because buffered text may fail to reach the disk only then.
      if (!out) throw EKestError("The cache file could not be written: " + cacheName);
      Progress = static_cast<int32_t>(std::min<int64_t>(100, (n + 1) * 100 / estimate));
      bool goOn = true;
      if (OnProgress) OnGui([&] { goOn = OnProgress(Progress); });
      bool flag = false;
      {
        std::lock_guard<std::mutex> lock(FState->VorelUploadLock);
        flag = FState->VorelUploadStopped;
      }
      if (flag || !goOn) {
        stopped = true;
        break;
      }
      // Tested between cache files only, so the list can grow past the limit within one file.
      if (static_cast<int>(InvalidLines.size()) >= kMaxReportedInvalidLines) break;
    }
    if (!stopped) {
      Progress = 100;
      if (OnProgress) OnGui([&] { OnProgress(100); });
      if (OnDone) OnGui([&] { OnDone(CacheFiles, InvalidLines, anyInvalid); });
    } else if (OnCancelled) {
      OnGui([&] { OnCancelled(CacheFiles); });
    }
  } catch (const std::exception& e) {
    InvalidLines = {{"Error", e.what()}};
    anyInvalid = true;
    if (OnDone) OnGui([&] { OnDone(CacheFiles, InvalidLines, true); });
  }
  // Runs after the events have returned: a receiver told of errors must not keep these paths.
  // Without errors the files stay for the receiver.
  if (anyInvalid) {
    for (const std::string& f : CacheFiles) {
      std::error_code ec;
      std::filesystem::remove(f, ec);
    }
  }
}

}  // namespace kest
