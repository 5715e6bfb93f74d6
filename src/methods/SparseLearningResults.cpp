/*
 * Turns the output folder of a sparse-learning run into a sorted list of result entries and writes
 * the caption of the model grid. ListEslResultsFiles walks the folder, lets ClassifyEslResultFile
 * decide from the name alone whether a path is a result, and orders what remains by kind. The
 * other file name helpers are pure string work and never touch the disk. BuildText depends only on
 * the facts stored at construction and on the program's version.
 */
#include "methods/SparseLearningResults.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

#include "core/PascalRtl.h"
#include "core/ProgramCitation.h"
#include "core/VersionInfo.h"
#include "methods/SparseLearningInput.h"

namespace kest {

namespace fs = std::filesystem;

namespace {
// Prefix of the citation placeholders, which stand in the caption as
// "[{POST_PROCESS_CITATION:key}]".
constexpr const char* kPost = "POST_PROCESS_CITATION";

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}
// The size test comes first because the subtraction is unsigned and would wrap around for a name
// shorter than the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

TAppLinkerResultsFile::TAppLinkerResultsFile(const std::string& fileName, const std::string& cladeName,
                                             const std::string& hint, const std::string& caption)
    : Caption(caption), FileName(fileName), CladeName(cladeName), Hint(hint) {}

std::string TAppLinkerResultsFile::DisplayName() const {
  return Caption + "-" + CladeName;
}

// Tests are case-sensitive and the first match wins. "GSS_a_summary.txt" has the stem
// "GSS_a_summary" and gives kind 5, while "GSS_a.txt" lacks the ending and gives 0. An "M-Grid"
// name is kind 1 as .png and kind 2 with any other extension.
int32_t ClassifyEslResultFile(const std::string& fileName, std::string* caption) {
  const fs::path p(fileName);
  const std::string name = p.stem().string();
  const std::string ext = p.extension().string();
  struct TKind {
    int32_t Kind;
    const char* Caption;
  };
  TKind k{0, ""};
  if (StartsWith(name, "M-Grid"))
    k = ext == ".png" ? TKind{1, kEslModelGridCaption}
                      : TKind{2, "Model Grid (Gene Contribution Weights - Textual)"};
  else if (StartsWith(name, "PSS") && EndsWith(name, "_summary"))
    k = {3, "PSS (Position Sparsity Score)"};
  else if (StartsWith(name, "SPS") && EndsWith(name, "_summary"))
    k = {4, "SPS-SPP (Species Prediction Score and Probability)"};
  else if (StartsWith(name, "GSS") && EndsWith(name, "_summary"))
    k = {5, "GSS (Group Sparsity Score)"};
  else if (EndsWith(name, "Velmora") && ext == ".log")
    k = {6, "Velmora Run Log"};
  // Written for kind 0 too, so the caller's old text is replaced by an empty caption.
  if (caption) *caption = k.Caption;
  return k.Kind;
}

std::vector<TAppLinkerResultsFile> ListEslResultsFiles(const std::string& outputDir,
                                                       const std::string& cladeName) {
  std::vector<std::string> paths;
  std::error_code ec;
  // With the error code, a missing folder or a failed step ends the walk instead of raising; paths
  // gathered so far are kept.
  for (fs::recursive_directory_iterator it(outputDir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) paths.push_back(it->path().string());
  // Directory order is unspecified. Sorting by path here and stably by kind below gives a
  // repeatable list, with paths in order within each kind.
  std::sort(paths.begin(), paths.end());
  // Matched against the folder that directly holds the file: "out/run_part12" is skipped,
  // "out/run_partial" is kept.
  static const std::regex kPart("_part\\d+$");
  std::vector<TAppLinkerResultsFile> files;
  for (const std::string& path : paths) {
    if (std::regex_search(fs::path(path).parent_path().string(), kPart)) continue;
    std::string caption;
    const int32_t kind = ClassifyEslResultFile(path, &caption);
    if (kind == 0) continue;
    TAppLinkerResultsFile f(path, cladeName, fs::path(path).stem().string(), caption);
    // The constructor leaves Kind at 0, so it has to be set before the sort that relies on it.
    f.Kind = kind;
    files.push_back(f);
  }
  std::stable_sort(files.begin(), files.end(), CompareResultsFileKinds);
  return files;
}

bool CompareResultsFileKinds(const TAppLinkerResultsFile& a, const TAppLinkerResultsFile& b) {
  return a.Kind < b.Kind;
}

// "a_esl_output_b.txt" becomes "a_b.txt"; a name without the tag comes back unchanged.
std::string EslSavedFileName(const std::string& fileName) {
  std::string name = fileName;
  const std::string tag = "_esl_output";
  const size_t at = name.find(tag);
  if (at != std::string::npos) name.erase(at, tag.size());
  return name;
}

// Only the last extension counts: "dir/a.b.txt" with "_2" becomes "dir/a.b_2.txt".
std::string EslNumberedName(const std::string& fileName, const std::string& suffix) {
  const fs::path p(fileName);
  return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

// The clade may stand anywhere in the file name, but the folder part is not looked at.
bool IsEslCladeTempFile(const std::string& fileName, const std::string& cladeName) {
  if (cladeName.empty()) return false;
  const fs::path p(fileName);
  const std::string ext = LowerCase(p.extension().string());
  return (ext == ".txt" || ext == ".png") &&
         LowerCase(p.filename().string()).find(LowerCase(cladeName)) != std::string::npos;
}

std::string TVelmoraCaption::BuildText() const {
  const TVelmoraCaptionFacts& f = FFacts;
  const auto n = [](int32_t v) { return Format("%.0n", static_cast<double>(v)); };
  std::string s;
  s += "The grid displaying the genetic model for the selected clade was inferred using the evolutionary";
  s += Format(" sparse learning (ESL) approach [{%s:SparseLearningCitation}].", kPost);
  s += " The input matrix contained " + n(f.NumTaxa) + " rows (e.g., species) and " + n(f.NumAlignments) +
       " columns (e.g., genes).";
  // With 20 species and 20 rows the text says all are displayed; with 50 and 20 it says "of which
  // 20".
  if (f.CladeSize == f.NumRows)
    s += " Of these, the selected clade contained " + n(f.CladeSize) +
         " species, all of which are displayed in the image.";
  else
    s += " Of these, the selected clade contained " + n(f.CladeSize) + " species of which " + n(f.NumRows) +
         " are displayed in the image.";
  s += " Next to each row name is the species classification probability (SCP, in parentheses) of each "
       "species' clustering";
  s += Format(" in the clade analyzed based on the ESL model [{%s:VelmoraCitation}].", kPost);
  s += " A value close to 1.0 is indicative of strong evidence for the grouping of the species in the clade "
       "analyzed.";
  s += " An SCP is determined by the degree (intensity) of concordance (green) or discordance (magenta) of "
       "individual gene-species combinations.";
  s += Format(" These are measured by the gene-species concordance (GSC) metric [{%s:VelmoraCitation}].",
              kPost);
  s += " A cross-mark indicates missing data. On the top-left are species with the lowest SCP and genes";
  s +=
      " recieving the highest average |GSC| across all species in the clade. Shown are GSCs for as many as " +
      n(f.NumColumns) + " " + (f.DataSourceKind == kEslSegments ? "segments" : "domains") + " (columns)";
  // This key depends on the major version, so it is looked up, unlike the fixed keys in the rest
  // of the text.
  std::string key;
  ProgramCitationKey(kMajorVersion, key);
  s += " and " + n(f.NumRows) + " species, based on user preferences. ESL analyses were conducted in " +
       ProductNameWithVersion() + " [{" + kPost + ":" + key + "}] which";
  s += Format(" used the --Velmora flag in the Tobrel software [{%s:TobrelCitation}]", kPost);
  return s;
}

}  // namespace kest
