#pragma once
// The result files of a sparse-learning run as its results menu offers them: their kinds and captions,
// the order they are listed in, the names they are saved under, and the caption text of the model grid.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

class TAppLinkerResultsFile {
 public:
  TAppLinkerResultsFile(const std::string& fileName, const std::string& cladeName, const std::string& hint,
                        const std::string& caption);
  // The caption of the editor tab that shows the file.
  std::string DisplayName() const;

  std::string Caption;
  int32_t Kind = 0;
  std::string FileName;
  std::string CladeName;
  std::string Hint;
};

constexpr const char* kEslSaveResultsCaption = "Save Results to File System...";
constexpr const char* kEslClearResultsCaption = "Clear Results";
constexpr const char* kEslClearResultsHint = "Close the results display for this analysis";
constexpr const char* kEslModelGridCaption = "Model Grid (Gene Contribution Weights - Graphical)";

// The kind (1 to 6) of a file by its name, 0 for files that are no result; caption receives its caption.
int32_t ClassifyEslResultFile(const std::string& fileName, std::string* caption = nullptr);
// Every result file under the folder, sub-folders included except those named "..._part<digits>", sorted
// by kind. An empty list when the folder has none.
std::vector<TAppLinkerResultsFile> ListEslResultsFiles(const std::string& outputDir,
                                                       const std::string& cladeName);
bool CompareResultsFileKinds(const TAppLinkerResultsFile& a, const TAppLinkerResultsFile& b);
// The file name a result is saved under: the first "_esl_output" taken out.
std::string EslSavedFileName(const std::string& fileName);
// The name with the suffix before its extension.
std::string EslNumberedName(const std::string& fileName, const std::string& suffix);
// Whether an abnormal end removes the file: its lower-cased name holds the clade and it is .txt or .png.
// Never for an empty clade name (every such file would match).
bool IsEslCladeTempFile(const std::string& fileName, const std::string& cladeName);

// What the model grid's caption is built from.
struct TVelmoraCaptionFacts {
  int32_t CladeSize = 0;
  int32_t NumRows = 0;
  int32_t NumColumns = 0;
  int32_t NumTaxa = 0;
  int32_t NumAlignments = 0;
  std::string DataSourceKind;
};

class TVelmoraCaption {
 public:
  explicit TVelmoraCaption(const TVelmoraCaptionFacts& facts) : FFacts(facts) {}
  std::string BuildText() const;

 private:
  TVelmoraCaptionFacts FFacts;
};

}  // namespace kest
