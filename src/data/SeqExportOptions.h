#pragma once
// The sequence-data export options that the writer reads: format, site choices, numbering, layout. The
// export dialog fills them, and so do the FASTA export threads, in code.
#include <cstdint>
#include <string>
#include <vector>

// XmlEscape, which the vector tree renderer uses beside these options, lives with the other escapes.
#include "core/SafeText.h"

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
  sefCsv = 8,
  sefText = 9,
  sefNexus = 10
};

class TSeqExportOptions {
 public:
  // Stores the code and sets its one format flag; a code already set leaves the flags as they are.
  void SetExportFormat(uint8_t code);
  bool IsSpreadsheetFormat() const { return ExportFormat >= sefXls && ExportFormat <= sefCsv; }

  uint8_t ExportFormat = sefKest;
  bool IsNucData = true;
  bool IsCoding = false;
  bool Exclude1stPos = false;
  bool Exclude2ndPos = false;
  bool Exclude3rdPos = false;
  bool ExcludeNoncoding = false;
  bool ExcludeMissing = false;
  bool ExcludeGaps = false;
  bool SiteNumbersAtLineEnd = false;
  bool SiteNumbersOnTop = false;
  bool Interleaved = true;
  bool IncludeHighlighted = true;
  bool IncludeUnhighlighted = true;
  // One flag per format family; exactly the one of the code is set (none for plain text).
  bool IsNexus = false;
  bool IsNexusPaup3 = false;
  bool IsKest = true;
  bool IsPhylip = false;
  bool IsXls = false;
  bool IsXlsx = false;
  bool IsOds = false;
  bool IsCsv = false;
  bool IsFasta = false;
  bool CodonBlocks = false;
  int32_t SitesPerLine = 80;
  std::string Title;
  std::string Description;
  bool KeepFullCodons = false;
  // Residues equal to the first sequence's are written as the data's identical symbol only when the user
  // asks for it in the export dialog; the explorer's view never decides it.
  bool UseIdenticalSymbol = false;
  bool ShowPleaseWait = true;
  // False leaves saving a spreadsheet to the caller, who gets the filled writer.
  bool SaveWorkbook = true;
  // When not empty, the displayed sites (0-based, ascending) to write whatever the used flags of genes,
  // domains and sites say; the other site filters still apply. The export threads cut the data this way
  // instead of switching the data set's flags while windows read them.
  std::vector<int32_t> Sites;
};

}  // namespace kest
