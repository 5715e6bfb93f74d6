#pragma once
// The sequence data explorer's view state as plain data: display, taxa, highlight, statistics and search
// settings that the data set reads and the data session stores. One object while the explorer is open.
#include <cstdint>
#include <string>

#include "core/LongintList.h"
#include "core/StringList.h"

namespace kest {

// A grid font as the view states store it.
struct TVS_Font {
  std::string Name = "Courier New";
  int32_t Style = 0;
  uint32_t Color = 0;  // black
  int32_t Size = 10;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeThrough = false;
};

class TVS_SeqDataExplorer {
 public:
  // Display.
  uint32_t HighlightColor = 0x00FFFF;  // yellow, as a BGR colour
  bool ShowTaxaNames = true;
  bool ShowIdenticalSymbol = false;
  bool ShowGroupNames = false;
  bool ColorCells = true;
  // Coding data shown as amino acids.
  bool DispTranslated = false;

  // Taxa: either show-only switch lists only the used, not hidden taxa.
  bool ShowOnlySelected = false;
  bool ShowOnlySelectedStored = false;
  int32_t DispTaxaCount = 0;
  TLongintList TaxaOrder;  // entry = position of the taxon with that id

  // Highlights: one flag at a time, with its site-attribute number (0 none).
  bool HighlightConserved = false;
  bool HighlightVariable = false;
  bool HighlightParsimInfo = false;
  bool HighlightSingleton = false;
  bool HighlightLabelled = false;
  bool HighlightZeroFold = false;
  bool HighlightTwoFold = false;
  bool HighlightFourFold = false;
  int32_t CurAttrDisp = 0;
  int32_t SiteCoverage = 100;  // percent; 0 is read as 100
  TStringList HighlightDescription;

  // Statistics scope and output format (exactly one format flag set).
  bool StatsUseHighlighted = false;
  bool StatsUseUnhighlighted = false;
  bool StatsUseAllSelected = true;
  bool OutputXlsx = true;
  bool OutputXls = false;
  bool OutputOds = false;
  bool OutputCsv = false;
  bool OutputText = false;

  // Searches.
  bool HideMotifSearchResults = false;
  std::string LastMotifSearch;  // upper case
  std::string LastTaxonNameSearch;
  int32_t LastMatchSite = -1;
  int32_t LastMatchLength = 0;

  bool Reserved1 = false;
  bool Reserved2 = false;
  TVS_Font Font;
};

// The open explorer's view state (not owned), or null.
TVS_SeqDataExplorer* VS_SeqDataExplorer();
// Returns the previous one.
TVS_SeqDataExplorer* SetVS_SeqDataExplorer(TVS_SeqDataExplorer* state);

}  // namespace kest
