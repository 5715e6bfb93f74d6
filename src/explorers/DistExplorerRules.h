#pragma once
// What the distance data explorer decides without its window: cell and row-label texts, column sizing,
// precision steps, taxon search with its wrap-around questions, selection, display and reordering of the
// active distance data's taxa.
#include <cstdint>
#include <functional>
#include <string>

namespace kest {

class TD_InputDistdata;
class TVS_DistDataExplorer;
class TKestStringBuilder;

constexpr int32_t kDistMinPrecision = 0;
constexpr int32_t kDistMaxPrecision = 10;
constexpr int32_t kDistSetUpPrecision = 4;  // after a file was opened

// The text of a lower-left cell: "n/c" for a missing distance, else the value with precision decimals
// (halves to even at precision 0) and one trailing blank.
std::string DistCellText(double value, bool missing, int32_t precision);
// The text that column sizing measures for a cell: one decimal more and a blank either side.
std::string DistSizingText(double value, bool missing, int32_t precision);
// "3. name", with " {group}" when group names show and the taxon has one. builder is reused.
std::string DistRowLabel(TKestStringBuilder& builder, int32_t gridRow, const std::string& name,
                         const std::string& group, bool showGroups);
std::string DistRowLabel(const TD_InputDistdata& data, int32_t gridRow, bool showGroups);

// Pixel width of a text in the grid's font.
using TTextMeasure = std::function<int32_t(const std::string&)>;
// Widest sizing text over the displayed lower-left cells. The grid font's digits share one width, so a
// text's width follows from its sign and integer digits and only the extremes are measured.
int32_t WidestDistCellWidth(const TD_InputDistdata& data, int32_t precision, const TTextMeasure& measure);
// Column width of the distance cells: the widest sizing text + 6.
int32_t DistColumnWidth(const TD_InputDistdata& data, int32_t precision, const TTextMeasure& measure);
// The width of "0" once more for every decimal digit of trunc(maxD / 10).
int32_t ComputeDigitWidth(double maxD, int32_t zeroWidth);
// Fills the view state's name and group widths over the used taxa and returns the label column's width.
// rowCount: the grid's row count, whose number and ". " widen the names.
int32_t UpdateNameColumnWidth(const TD_InputDistdata& data, TVS_DistDataExplorer& view, int32_t rowCount,
                              int32_t checkImageWidth, bool showGroups, const TTextMeasure& measure);

// The precision after a decrease (up = false) or increase; unchanged at the limits.
int32_t SteppedDistPrecision(int32_t precision, bool up);
bool CanDecreaseDistPrecision(int32_t precision);
bool CanIncreaseDistPrecision(int32_t precision);

// "The overall average is " and the mean with precision decimals; "n/c" when no pair has a distance.
std::string OverallAverageText(double mean, int32_t precision);

// Display index of the first label containing the query (ASCII case ignored) from start, forward or
// backward; -1 when none or when start is outside 0 .. count - 1.
using TRowLabelSource = std::function<std::string(int32_t displayIndex)>;
int32_t FindTaxonRow(int32_t count, const TRowLabelSource& label, const std::string& query, int32_t start,
                     bool forward);
// FindTaxonRow with the wrap-around questions and the not-found message.
int32_t SearchTaxa(int32_t count, const TRowLabelSource& label, const std::string& query, int32_t start,
                   bool forward);
// Where Find Next and Find Previous start: -1 when they ask about wrapping instead (the last row, row 1).
int32_t FindNextStart(int32_t focusedGridRow, int32_t count);
int32_t FindPreviousStart(int32_t focusedGridRow, int32_t count);

// Toggles the used flag of the taxon at a display index, marking the taxa changed; false (with the
// message) when it would leave fewer than two selected taxa.
bool ToggleDistTaxonUse(TD_InputDistdata& data, int32_t displayIndex);
// Rebuilds the displayed list after a selection change and stores the used count in the view state.
void RefreshDistSelection(TD_InputDistdata& data, TVS_DistDataExplorer& view);
// Shows only the used taxa, or all of them.
void SetShowOnlySelected(TD_InputDistdata& data, TVS_DistDataExplorer& view, bool on);

// The taxon id at a display index, -1 outside; and the display index of a taxon id, -1 when not shown.
int32_t DisplayedTaxonId(const TD_InputDistdata& data, int32_t displayIndex);
int32_t DisplayIndexOfTaxon(const TD_InputDistdata& data, int32_t taxonId);

enum TDistTaxaOrder { dtoInput, dtoName, dtoGroup, dtoDistanceToFirst };
// Reorders the taxon records and rebuilds the displayed list.
void SortDistTaxa(TD_InputDistdata& data, TDistTaxaOrder order);
// The row move of the grid (grid rows, row 0 the column numbers): false when nothing moved.
bool MoveDistTaxonRow(TD_InputDistdata& data, int32_t fromGridRow, int32_t toGridRow);

// The side of the check images for a screen: 16 pixels, or 32 once the screen's pixels per inch reach 1.5
// times the design's.
constexpr double kDesignPixelsPerInch = 96.0;
int32_t DistCheckImageSize(double screenPixelsPerInch, double designPixelsPerInch = kDesignPixelsPerInch);

// A name whose extension is not exactly ".kdsx" gets ".kdsx" appended.
std::string DistSessionFileName(const std::string& chosen);

}  // namespace kest
