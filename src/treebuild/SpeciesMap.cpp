/*
 * Keeps a table that pairs taxa with species names and carries the pairs over between sessions in
 * a text file of "taxon=species" lines. SetTaxaNames comes first: it sizes the species to the taxa
 * and pre-fills them from that file; import, paste and search then work on the table, and GetMap
 * turns it back into lines for saving. Direct saves and those of the one background worker pass
 * through the same mutex and merge with what the file holds. The model itself takes no lock.
 */
#include "treebuild/SpeciesMap.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {

// Limits the old lines taken over by a merge; new lines are kept whatever their number.
constexpr size_t kMaxSavedLines = 100000;

std::string NamePart(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

// A line without "=" is all value and has an empty name; "A=b=c" gives the name "A" and the value
// "b=c".
std::string ValuePart(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(eq + 1);
}

std::mutex& SaveMutex() {
  static std::mutex m;
  return m;
}

// One worker that runs the background saves in order; joined when the program ends.
class TSpeciesMapSaver {
 public:
  // Run leaves its loop only once the queue is empty, so saves still queued at program end are
  // written before the join returns.
  ~TSpeciesMapSaver() {
    {
      std::lock_guard<std::mutex> lock(FM);
      FQuit = true;
    }
    FWake.notify_all();
    if (FWorker.joinable()) FWorker.join();
  }
  void Add(std::string path, std::vector<std::string> lines) {
    std::lock_guard<std::mutex> lock(FM);
    FJobs.emplace_back(std::move(path), std::move(lines));
    // The thread starts with the first job, so a program that saves nothing in the background has
    // no worker. It blocks on FM until this method returns.
    if (!FWorker.joinable()) FWorker = std::thread([this] { Run(); });
    FWake.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(FM);
    // A job leaves the queue before it is written, so an empty queue alone would end the wait in
    // the middle of a save; FBusy covers that gap.
    FDone.wait(lock, [this] { return FJobs.empty() && !FBusy; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(FM);
    for (;;) {
      FWake.wait(lock, [this] { return FQuit || !FJobs.empty(); });
      // Waking with no job means FQuit is set; while jobs remain they are run first, even after
      // FQuit.
      if (FJobs.empty()) return;
      auto job = std::move(FJobs.front());
      FJobs.pop_front();
      FBusy = true;
      // The lock is dropped during the save so that Add does not wait for the disk.
      lock.unlock();
      // An exception that left the thread's function would end the whole program.
      try {
        SaveSpeciesMap(job.first, job.second);
      } catch (const std::exception&) {
      }
      lock.lock();
      FBusy = false;
      FDone.notify_all();
    }
  }
  std::mutex FM;
  std::condition_variable FWake, FDone;
  std::deque<std::pair<std::string, std::vector<std::string>>> FJobs;
  bool FBusy = false;
  bool FQuit = false;
  std::thread FWorker;
};

TSpeciesMapSaver& Saver() {
  static TSpeciesMapSaver saver;
  return saver;
}

bool InSelection(const TMapSelection& sel) {
  return sel.Left >= 0 && sel.Top >= 0 && sel.Bottom >= sel.Top;
}

}  // namespace

std::string SavedSpeciesMapPath() {
  return GetPrivateFilePath("Private/Ini/geneToSpeciesMap.ini");
}

std::vector<std::string> ReadSpeciesMapLines(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return {};
  try {
    TStringList lines;
    lines.LoadFromFile(path);
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (!line.empty()) out.push_back(line);
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> MergeSpeciesMapLines(const std::vector<std::string>& newLines,
                                              const std::vector<std::string>& oldLines) {
  // New lines come first and win over old ones of the same name: new "Homo=a" with old "homo=b"
  // and "Pan=c" gives "Homo=a", "Pan=c". The set holds just the new names, so repeats within
  // either list stay.
  std::vector<std::string> merged = newLines;
  std::unordered_set<std::string> names;
  for (const std::string& line : newLines) names.insert(LowerCase(NamePart(line)));
  for (const std::string& line : oldLines) {
    if (names.count(LowerCase(NamePart(line)))) continue;
    if (merged.size() >= kMaxSavedLines) break;
    merged.push_back(line);
  }
  return merged;
}

void SaveSpeciesMap(const std::string& path, const std::vector<std::string>& lines) {
  // The lock spans both reading and writing. Otherwise two saves could merge with the same old
  // file, and the later one would drop the lines of the earlier.
  std::lock_guard<std::mutex> lock(SaveMutex());
  const std::vector<std::string> merged = MergeSpeciesMapLines(lines, ReadSpeciesMapLines(path));
  std::string bytes;
  for (const std::string& line : merged) bytes += line + "\r\n";
  WriteFileAtomically(path, bytes);
}

void SaveSpeciesMapInBackground(const std::string& path, std::vector<std::string> lines) {
  if (lines.empty()) return;
  Saver().Add(path, std::move(lines));
}

void WaitForSpeciesMapSaves() {
  Saver().Wait();
}

void TSpeciesMapModel::SetTaxaNames(const std::vector<std::string>& names, const std::string& savedMapPath) {
  Taxa = names;
  Species.assign(Taxa.size(), std::string());
  // The hits hold grid rows of the former taxa, so they go together with the names.
  SearchResults.clear();
  SearchIndex = -1;
  std::unordered_map<std::string, std::string> saved;
  // emplace keeps the first line of a repeated name. Names are compared with letter case here,
  // unlike in MergeSpeciesMapLines and ImportLines.
  for (const std::string& line : ReadSpeciesMapLines(savedMapPath))
    saved.emplace(NamePart(line), ValuePart(line));
  if (saved.empty()) return;
  for (size_t i = 0; i < Taxa.size(); ++i) {
    const auto it = saved.find(Taxa[i]);
    if (it != saved.end()) Species[i] = it->second;
  }
}

std::vector<std::string> TSpeciesMapModel::GetMap() const {
  std::vector<std::string> lines;
  for (size_t i = 0; i < Taxa.size(); ++i)
    lines.push_back(Taxa[i] + "=" + (i < Species.size() ? Species[i] : ""));
  return lines;
}

int32_t TSpeciesMapModel::FirstMissingSpecies() const {
  // A species entry that does not exist counts as blank. The result is an index into Taxa, one
  // less than the grid row.
  for (size_t i = 0; i < Taxa.size(); ++i)
    if (i >= Species.size() || Trim(Species[i]).empty()) return static_cast<int32_t>(i);
  return -1;
}

bool TSpeciesMapModel::HasAnySpeciesName() const {
  for (const std::string& s : Species)
    if (!Trim(s).empty()) return true;
  return false;
}

std::string TSpeciesMapModel::ImportLines(const TStringList& lines) {
  if (lines.Count() == 0) throw EKestError("no key/value pairs found");
  std::vector<std::string> unknown;
  for (const std::string& line : lines) {
    std::string name = NamePart(line);
    NormalizeTaxonName(name);
    name = Trim(name);
    // Taxa.size() stands for "not found". The scan stops at the first match, so of two taxa that
    // differ only in case the upper one gets the species; a later line for the same taxon
    // overwrites an earlier one.
    size_t found = Taxa.size();
    for (size_t i = 0; i < Taxa.size(); ++i)
      if (SameText(Taxa[i], name)) {
        found = i;
        break;
      }
    if (found == Taxa.size())
      unknown.push_back(name);
    else
      Species[found] = Trim(ValuePart(line));
  }
  if (unknown.empty()) return {};
  std::string message = "Some imported names were not found in the active data: \r\n";
  // Known names have been applied by now, so a message does not mean that the import was undone.
  // With 7 unknown names, 5 are listed and the closing note follows.
  for (size_t i = 0; i < unknown.size() && i < 5; ++i) message += "   " + unknown[i] + "\r\n";
  if (unknown.size() > 5) message += "Only the first 5 anomolies are shown";
  return message;
}

std::string TSpeciesMapModel::GetCellText(int32_t col, int32_t row) const {
  if (row == 0) return col == 0 ? "Taxon" : col == 1 ? "Species" : "";
  if (row < 1 || row > static_cast<int32_t>(Taxa.size())) return {};
  const auto i = static_cast<size_t>(row - 1);
  if (col == 0) return Taxa[i];
  if (col == 1 && i < Species.size()) return Species[i];
  return {};
}

std::string TSpeciesMapModel::CopyText(const TMapSelection& sel) const {
  // An unset selection (all -1) gives empty text; a selection from row 0 copies the column titles
  // too.
  if (!InSelection(sel)) return {};
  std::string text;
  for (int32_t row = sel.Top; row <= sel.Bottom; ++row) {
    for (int32_t col = sel.Left; col <= sel.Right; ++col) text += GetCellText(col, row) + "\t";
    text = Trim(text) + "\r\n";
  }
  return Trim(text);
}

std::string TSpeciesMapModel::Paste(const std::string& text, const TMapSelection& sel) {
  if (sel.Top < 0 || sel.Left < 0) return {};
  if (sel.Left == 0) return "Taxa names cannot be edited here";
  if (Trim(text).empty()) return {};
  // One line without a line end fills the whole selection: rows 2 to 4 set Species[1] to
  // Species[3]. The header row is skipped.
  if (text.find_first_of("\r\n") == std::string::npos) {
    for (int32_t row = std::max(sel.Top, 1); row <= sel.Bottom && row <= static_cast<int32_t>(Species.size());
         ++row)
      Species[static_cast<size_t>(row - 1)] = text;
    return {};
  }
  TStringList lines;
  lines.SetText(text);
  // Several lines go one to a row from the top of the selection and may run past its bottom; they
  // stop at the last species, and surplus lines are dropped.
  int32_t row = std::max(sel.Top, 1);
  for (int i = 0; i < lines.Count() && row <= static_cast<int32_t>(Species.size()); ++i, ++row)
    Species[static_cast<size_t>(row - 1)] = lines[i];
  return {};
}

int32_t TSpeciesMapModel::CountSpeciesInRows(const TMapSelection& sel) const {
  int32_t count = 0;
  for (int32_t row = std::max(sel.Top, 1); row <= sel.Bottom && row <= static_cast<int32_t>(Species.size());
       ++row)
    if (!Trim(Species[static_cast<size_t>(row - 1)]).empty()) ++count;
  return count;
}

void TSpeciesMapModel::CopyTaxaToSpecies(const TMapSelection& sel) {
  for (int32_t row = std::max(sel.Top, 1); row <= sel.Bottom && row <= static_cast<int32_t>(Taxa.size());
       ++row) {
    // Species may be shorter than Taxa; writing row 3 into an empty list first makes three blank
    // entries.
    if (static_cast<size_t>(row) > Species.size()) Species.resize(static_cast<size_t>(row));
    Species[static_cast<size_t>(row - 1)] = Taxa[static_cast<size_t>(row - 1)];
  }
}

std::string TSpeciesMapModel::RunSearch(const std::string& text) {
  // Blank text leaves the former hits in place, and with the index back at -1 SelectNextResult
  // starts again from the first of them.
  SearchIndex = -1;
  if (Taxa.empty()) return {};
  SearchText = LowerCase(Trim(text));
  if (SearchText.empty()) return {};
  SearchResults.clear();
  // All taxa hits come before the species hits, so stepping goes down one column and then the
  // other, not row by row.
  for (size_t i = 0; i < Taxa.size(); ++i)
    if (LowerCase(Taxa[i]).find(SearchText) != std::string::npos)
      SearchResults.push_back({0, static_cast<int32_t>(i + 1)});
  for (size_t i = 0; i < Species.size(); ++i)
    if (LowerCase(Species[i]).find(SearchText) != std::string::npos)
      SearchResults.push_back({1, static_cast<int32_t>(i + 1)});
  if (SearchResults.empty()) return "The search term '" + Trim(text) + "'" + " was not found";
  return {};
}

const TMapSearchResult* TSpeciesMapModel::SelectNextResult() {
  if (SearchResults.empty()) return nullptr;
  // From -1 the first hit is taken, and the last wraps round: with 3 hits, index 2 gives (2 + 1) %
  // 3 = 0. The pointer returned is into SearchResults and holds until the next search or
  // SetTaxaNames changes that list.
  if (SearchResults.size() == 1 || SearchIndex < 0)
    SearchIndex = 0;
  else
    SearchIndex = (SearchIndex + 1) % static_cast<int32_t>(SearchResults.size());
  return &SearchResults[static_cast<size_t>(SearchIndex)];
}

const TMapSearchResult* TSpeciesMapModel::SelectPreviousResult() {
  if (SearchResults.empty()) return nullptr;
  const auto count = static_cast<int32_t>(SearchResults.size());
  if (count == 1)
    SearchIndex = 0;
  else if (SearchIndex <= 0)
    SearchIndex = count - 1;
  else
    --SearchIndex;
  return &SearchResults[static_cast<size_t>(SearchIndex)];
}

}  // namespace kest
