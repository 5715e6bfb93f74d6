#pragma once
// The options of a distance matrix export and the formatter that turns a lower triangle of distances into
// text lines, native-format lines or a spreadsheet.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"

namespace kest {

// Codes of ExportFormat.
enum TDistExportFormat : uint8_t {
  defXlsx = 0,
  defXls = 1,
  defOds = 2,
  defCsv = 3,
  defText = 4,
  defKest = 5
};

// Precision of an export that writes every value as it is held: spreadsheets get the values unrounded, text
// as many decimals as the most precise value needs to read back as itself.
constexpr int32_t kFullPrecision = -1;

class TDistExportOptions {
 public:
  int32_t Precision = 4;  // decimals, or kFullPrecision
  uint8_t ExportFormat = defText;
  bool UseStdErr = false;
  bool AsColumn = false;
  bool IsLowerLeft = true;
  bool IsUpperRight = true;
  int32_t ColumnsPerBlock = 0;
  int32_t MatrixFormatIndex = 0;
  bool OneColumn = false;
  bool ShowNegative = true;
  std::string FileName;
  std::string Title;
  std::string ValueColumnHeader;
  std::string StdErrColumnHeader;
  bool StdErrAvailable = false;
  int32_t NoOfRows = 0;

  bool IsSpreadsheet() const { return ExportFormat <= defCsv; }
  bool IsFullPrecision() const { return Precision < 0; }
};

// What a results matrix adds to a plain distance export: second values (in the other triangle or beside
// each value), the analysis description, caption lines, a label row on spreadsheets and " n/c" for missing
// pairs in a text pair list.
struct TDistExportExtras {
  PDistanceMatrix StdErr = nullptr;
  const TStringList* Description = nullptr;
  std::vector<std::string> CaptionLines;
  bool Failed = false;  // set when the writer reported an error; the lines are partial then
};

// matrix: lower triangle, row k holding the k values from taxon k to the taxa before it. Returns the lines
// of the text and native formats and of CSV; XLSX, XLS and ODS go to options.FileName and the list stays
// empty. A missing distance (at or below MissingDistance) is always shown as missing.
std::unique_ptr<TStringList> FormatDistanceExport(const TDistExportOptions& options, PDistanceMatrix matrix,
                                                  const std::vector<std::string>* names,
                                                  TDistExportExtras* extras = nullptr);

}  // namespace kest
