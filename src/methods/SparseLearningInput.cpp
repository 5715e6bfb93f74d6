/*
 * Prepares FASTA alignments and a text file listing them as input for Velmora. Segments and
 * domains are exported from sequence data into TargetDir, while TCopyFastaFiles copies ready files
 * into a new folder below it. The base class collects the taxon names of the files in one list,
 * whose count becomes NumTaxa. Failed steps throw EKestError, and the returned value tells whether
 * the list file exists at the end.
 */
#include "methods/SparseLearningInput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/SeqExportThreads.h"

namespace kest {

namespace fs = std::filesystem;

// A folder that can't be read gives an empty list instead of an exception, and subfolders are
// skipped. Directory order is unspecified, so sorting makes the result repeatable; it goes by
// characters, with "a10" before "a2".
std::vector<std::string> EslFilesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TAbstractPrepareEslInputData::TAbstractPrepareEslInputData() {
  // dupIgnore takes effect only on a sorted list. Together they make a taxon found in several
  // files count once.
  TaxaNames.SetSorted(true);
  TaxaNames.Duplicates = dupIgnore;
}

std::string TAbstractPrepareEslInputData::GetFile(int index) const {
  if (index < 0 || index >= Files.Count())
    throw EKestError("list index out of bounds (" + IntToStr(index) + ")");
  return Files[index];
}

void TAbstractPrepareEslInputData::AddTaxaNames(const std::string& fileName) {
  TStringList lines;
  lines.LoadFromFile(fileName);
  for (int i = 0; i < lines.Count(); ++i) {
    // Blanks after ">" belong to the name; only the line's ends are trimmed.
    const std::string line = Trim(lines[i]);
    // A lone ">" is skipped, and "> A b " yields " A b".
    if (line.size() > 1 && line[0] == '>') TaxaNames.Add(line.substr(1));
  }
}

// Returns an empty event when there is no StatusCallback. Otherwise the wrapper holds its own copy
// of the callback and returns true each time, so a status listener can't end the export.
TExportTextEvent TAbstractPrepareEslInputData::CreateTargetDir() {
  if (!DirectoryExists(TargetDir) && !ForceDirectories(TargetDir))
    throw EKestError("failed to create target directory needed for Velmora: " + TargetDir);
  if (!StatusCallback) return {};
  return [cb = StatusCallback](const std::string& text) {
    cb(text);
    return true;
  };
}

bool TAbstractPrepareEslInputData::ListWrittenFiles() {
  // The trailing delimiter has to go first, as filename() of a path ending in one is empty. For a
  // TargetDir of /w/seg/ the entries read "seg/a.fas" and the list is saved in /w, so they are
  // relative to the list's folder.
  const std::string folderName = fs::path(ExcludeTrailingPathDelimiter(TargetDir)).filename().string();
  Files.Clear();
  for (const std::string& name : EslFilesInFolder(TargetDir)) {
    AddTaxaNames((fs::path(TargetDir) / name).string());
    Files.Add(folderName + "/" + name);
  }
  NumAlignments = Files.Count();
  NumTaxa = TaxaNames.Count();
  const fs::path list = fs::path(ExcludeTrailingPathDelimiter(TargetDir)).parent_path() /
                        (std::string(kEslAlignmentsName) + ".txt");
  Files.SaveToFile(list.string());
  return FileExists(list.string());
}

TSegmentsToFastaFiles::TSegmentsToFastaFiles(TD_InputSeqData* seqData, const std::string& targetDir,
                                             int32_t segmentSize)
    : SeqData(seqData), SegmentSize(segmentSize) {
  TargetDir = targetDir;
}

bool TSegmentsToFastaFiles::PrepareInputData() {
  const TExportTextEvent progress = CreateTargetDir();
  // Missing sequence data ends in the same error as a failed export.
  if (!SeqData || !StartExportDataSegmentsToFasta(SeqData, TargetDir, SegmentSize, progress))
    throw EKestError("failed to copy segments to target directory for Velmora: " + TargetDir);
  return ListWrittenFiles();
}

TDomainsToFastaFiles::TDomainsToFastaFiles(TD_InputSeqData* seqData, const std::string& targetDir)
    : SeqData(seqData) {
  TargetDir = targetDir;
}

bool TDomainsToFastaFiles::PrepareInputData() {
  const TExportTextEvent progress = CreateTargetDir();
  if (!SeqData || !StartExportActiveDomainsToFasta(SeqData, TargetDir, progress))
    throw EKestError("failed to copy domains to target directory for Velmora: " + TargetDir);
  return ListWrittenFiles();
}

TCopyFastaFiles::TCopyFastaFiles(const std::string& sourceDir, const std::string& targetDir)
    : SourceDir(sourceDir) {
  TargetDir = targetDir;
}

bool TCopyFastaFiles::PrepareInputData() {
  FAlignmentsDir = (fs::path(TargetDir) / kEslAlignmentsName).string();
  // An existing folder is refused, so the new one holds only the files copied here.
  if (DirectoryExists(FAlignmentsDir) || FileExists(FAlignmentsDir))
    throw EKestError("bad environment: FAlignmentsDir already exists - " + FAlignmentsDir);
  if (!ForceDirectories(FAlignmentsDir))
    throw EKestError("bad environment: unable to create FAlignmentsDir - " + FAlignmentsDir);
  const std::vector<std::string> names = EslFilesInFolder(SourceDir);
  if (names.empty()) throw EKestError("zero input alignment files found");
  const int n = static_cast<int>(names.size());
  Files.Clear();
  for (int i = 0; i < n; ++i) {
    const fs::path source = fs::path(SourceDir) / names[i];
    AddTaxaNames(source.string());
    // At least 1 is shown: the first of 300 files would round to 0, and the last gives 100.
    const int percent = std::max<int>(1, static_cast<int>(Round((i + 1) / static_cast<double>(n) * 100.0)));
    if (StatusCallback) StatusCallback(Format("%d%% preparing file %s", percent, names[i]));
    const fs::path target = fs::path(FAlignmentsDir) / names[i];
    std::error_code ec;
    // With copy_options::none a target that already exists is an error and is not overwritten.
    if (!fs::copy_file(source, target, fs::copy_options::none, ec) || ec)
      throw EKestError(Format("failed to copy input file %s to alignments directory %s", source.string(),
                              target.string()));
    // Entries are relative to TargetDir, where the list file is saved.
    Files.Add(std::string(kEslAlignmentsName) + "/" + names[i]);
  }
  NumTaxa = TaxaNames.Count();
  NumAlignments = n;
  AlignmentListFile = (fs::path(TargetDir) / (std::string(kEslAlignmentsName) + ".txt")).string();
  Files.SaveToFile(AlignmentListFile);
  return FileExists(AlignmentListFile);
}

}  // namespace kest
