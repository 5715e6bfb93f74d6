#pragma once
// The sequence data explorer's view state, kept apart from the window so that it survives the window
// being hidden and a data session reopens with the same view: display, taxa, highlight, statistics and
// search settings, status texts, selected rows and current cell. One object while the data are open.
#include <cstdint>
#include <functional>
#include <string>

#include "core/LongintList.h"
#include "core/StringList.h"

namespace kest {

class TD_InputSeqData;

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

// The commands that choose a highlight kind (the sender the view state remembers).
enum TSeqHighlightSender : int32_t {
  hsNone = 0,
  hsConserved = 8,
  hsVariable = 9,
  hsParsimInfo = 10,
  hsSingleton = 11,
  hsLabelled = 12,
  hsZeroFold = 13,
  hsTwoFold = 14,
  hsFourFold = 15,
  hsCoverage = 16,
  hsCpG = 17
};

class TVS_SeqDataExplorer {
 public:
  TVS_SeqDataExplorer();

  int32_t CoveragePercent = 100;  // 0 is read as 100
  TLongintList TaxaGpsDlgOrder;   // entry = position of the taxon with that id
  bool HighlightLabelledSites = false;
  TStringList StatusTexts;
  bool SelectAllPressed = false;
  bool ColResizing = false;
  int32_t ResizeCol = 0;
  bool ShowOnlySelected = false;
  bool DispTaxaNames = true;
  bool DispGroupNames = false;
  bool DispBirdsEyeView = false;
  bool ColorCells = false;
  bool UseIdenticalSymbol = false;
  // Like ShowOnlySelected, limits the displayed rows to the used taxa.
  bool RestrictToUsedTaxa = false;
  // The eight kinds exclude each other; HighlightSpecial stands for coverage and percent conservation.
  bool HighlightConserved = false;
  bool HighlightVariable = false;
  bool HighlightParsimInfo = false;
  bool HighlightSingleton = false;
  bool HighlightZeroFold = false;
  bool HighlightTwoFold = false;
  bool HighlightFourFold = false;
  bool HighlightSpecial = false;
  bool StatsOnHighlightedSites = false;
  bool StatsOnUnhighlightedSites = false;
  // Statistics start over all selected sites, written as XLSX, as the window's commands start checked.
  bool StatsOnAllSelectedSites = true;
  bool StatDispInXl = false;  // XLS
  bool StatDispInXls = true;  // XLSX
  bool StatDispInOds = false;
  bool StatDispInCsv = false;
  bool StatDispInText = false;
  int32_t NoOfSelTaxa = 0;
  int32_t DispTaxaCount = 0;
  int32_t NameColumnTextWidth = -1;
  int32_t GroupColumnTextWidth = -1;
  // Coding data shown as amino acids.
  bool IsTranslated = false;
  int32_t CurAttrIndex = 0;  // 0 none, 8 to 17
  TSeqHighlightSender LastHighlightSender = hsNone;
  uint32_t HighlightColor = 0x00FFFF;  // yellow, as a BGR colour
  int32_t FirstSelectedRow = -1;
  int32_t LastSelectedRow = -1;
  int32_t CurrentSite = -1;  // 1-based
  int32_t LastCol = 0;
  int32_t LastRow = 0;
  int32_t LastSite = -1;  // 0-based displayed site of the current cell, -1 none
  std::string FindSeqName;
  std::string MotifText;  // upper case
  std::string FindGroupName;
  bool HideMotifResults = false;
  int32_t LastMatchSite = -1;
  int32_t LastMatchLength = 0;
  bool Reserved1 = false;
  bool Reserved2 = false;
  TVS_Font GridFont;
  bool Restoring = false;
  // Read from a data session and not yet applied to a window; never stored.
  bool FromSession = false;

  // Called after every change of a status text.
  std::function<void()> OnStatusTextsChanged;
  void SetStatusText(int line, const std::string& text);
  std::string StatusText(int line) const;

  // Ignored while Restoring; otherwise the kind flags are cleared first.
  void SetHighlightConserved(bool value);
  void SetHighlightVariable(bool value);
  void SetHighlightParsimInfo(bool value);
  void SetHighlightSingleton(bool value);
  void SetHighlightZeroFold(bool value);
  void SetHighlightTwoFold(bool value);
  void SetHighlightFourFold(bool value);
  void SetHighlightSpecial(bool value);
  void SetHighlightLabelledSites(bool value);
  // The flag of a sender's kind, and its setter (coverage and CpG share the special flag).
  bool HighlightFlag(TSeqHighlightSender sender) const;
  void SetHighlightFlag(TSeqHighlightSender sender, bool value);
  // The eight kind flags; the labelled-sites flag is left alone.
  void ClearHighlightFlags();

  bool IsSpreadsheetStatsOutput() const;
  int32_t GetTaxaGpsDlgOrder(int32_t index) const;
  void SetTaxaGpsDlgOrder(int32_t index, int32_t position);
  // Whether the displayed site carries the current highlight kind.
  bool SiteIsHighlighted(const TD_InputSeqData& data, int32_t site) const;
  // Fresh status texts and the number of used taxa, once the explorer is set up.
  void Initialize(const TD_InputSeqData& data);

 private:
  void SetKind(bool& flag, bool value);
};

// The open explorer's view state (not owned), or null.
TVS_SeqDataExplorer* VS_SeqDataExplorer();
// Returns the previous one.
TVS_SeqDataExplorer* SetVS_SeqDataExplorer(TVS_SeqDataExplorer* state);

}  // namespace kest
