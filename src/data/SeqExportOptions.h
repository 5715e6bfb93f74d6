#pragma once
// The sequence-data export options chosen in the export dialog: format, site choices, numbering, layout.
#include <cstdint>
#include <string>

namespace kest {

// Codes of the export format.
enum TSeqExportFormat : uint8_t {
  sefNexusPaup4 = 0,
  sefNexusPaup3 = 1,
  sefKest = 2,
  sefFasta = 3,
  sefPhylip = 4,
  sefXls = 5,
  sefXlsx = 6,
  sefOds = 7,
  sefCsv = 8
};

class TSeqExportOptions {
 public:
  uint8_t Format() const { return FFormat; }
  // Clears every per-format flag and sets the one of the new format.
  void SetFormat(uint8_t format);
  bool IsSpreadsheetFormat() const { return FFormat >= sefXls && FFormat <= sefCsv; }

  bool IsNexusPaup4 = false;
  bool IsNexusPaup3 = false;
  bool IsKest = true;
  bool IsFasta = false;
  bool IsPhylip = false;
  bool IsXls = false;
  bool IsXlsx = false;
  bool IsOds = false;
  bool IsCsv = false;

  bool IsNucData = false;
  bool IsCodingOptions = false;
  bool ExcludeCodonPos1 = false;
  bool ExcludeCodonPos2 = false;
  bool ExcludeCodonPos3 = false;
  bool ExcludeNoncoding = false;
  bool ExcludeMissingData = false;
  bool ExcludeGaps = false;
  bool SiteNumbersAtLineEnd = false;
  bool SiteNumbersForEachSite = false;
  bool Interleaved = false;
  bool IncludeHighlighted = false;
  bool IncludeUnhighlighted = false;
  bool WholeCodons = false;
  bool KeepFullCodons = false;
  int32_t SitesPerLine = 80;
  std::string Title;
  std::string Description;
  bool SaveWorkbook = true;

 private:
  uint8_t FFormat = sefKest;
};

}  // namespace kest
