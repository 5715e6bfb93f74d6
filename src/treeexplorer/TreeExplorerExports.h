#pragma once
// The tree explorer's rules for its searches, exports and pictures that need no window: what the Newick
// options offer, the picture formats of the save dialog and the name it proposes, the node number typed
// in, the names of a common-ancestor search, group-name lines, and where a taxon's picture may be found.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/StringList.h"
#include "tree/TreeList.h"

namespace kest {

enum TExportType : uint8_t;
enum TOutputFileType : uint8_t;

// What the shown box holds, for the Newick options it offers.
struct TNewickExportFacts {
  bool NonZeroBranchLength = false;
  // The box is the time tree, the bootstrap box or the divergence-time box: lengths are not offered.
  bool IsVaduzazeBox = false, IsBootBox = false, IsCustomVaduzazeBox = false;
  bool HasStats = false, HasStdDev = false, HasNodeLabels = false;
  bool HasGeneDups = false, HasSpeciations = false;
  bool CalibrationsExist = false;
};
// Each switch says whether the option applies (quoted labels: false, the dialog's own default).
TNewickExportOptions NewickExportAvailability(const TNewickExportFacts& facts);

// The workbook file type of a spreadsheet export kind (the display and the save kinds alike); XLSX when the
// kind names no other.
TOutputFileType WorkbookTypeOf(TExportType kind);

// The picture formats by the save dialog's filter index (1-based, the order of kTreeImageFilter).
enum TTreeImageFormat { tifNone = 0, tifBmp = 1, tifPdf, tifPng, tifSvg, tifTiff, tifEmf };
extern const char* const kTreeImageFilter;
// The save command's code (0 PNG, 1 BMP, 2 TIFF, 4 PDF, 5 EMF, 6 SVG): its default extension and the
// filter index preselected; code 3 and unknown codes give neither.
struct TImageSaveCode {
  std::string DefaultExt;
  int FilterIndex = 0;
};
TImageSaveCode ImageSaveCode(int code);
TTreeImageFormat ImageFormatOfFilterIndex(int filterIndex);
// A "Desc|*.ext|Desc|*.ext" filter as (description, pattern) pairs.
std::vector<std::pair<std::string, std::string>> SplitDialogFilter(const std::string& filter);
// The extension (no dot) of the pattern of the 1-based filter index; empty when there is none.
std::string FilterDefaultExt(const std::string& filter, int filterIndex);
// The first source that is not empty, without its folder, with the extension replaced by ext (no dot);
// otherwise "Kest_tree_image." and ext.
std::string ProposedImageFileName(const std::vector<std::string>& sources, const std::string& ext);

// The node number typed into the go-to dialog: a whole number from 1 to nodes.
bool ParseNodeNumber(const std::string& text, int nodes, int& node);
std::string NodeNumberRefusal(int nodes);
// A comma-separated list of taxon names, each trimmed and cleaned as taxon names are; blanks dropped.
std::vector<std::string> MrcaQueryNames(const std::string& text);

// Group-name lines "taxon=group" from taxon and group pairs: blanks become underscores, a line already
// there is not added again.
TStringList GroupNameLines(const std::vector<std::pair<std::string, std::string>>& pairs);
// Lines of a group-names file, each side cleaned as a taxon name; lines without "=" are dropped.
TStringList CleanGroupNameLines(const TStringList& lines);
// The message of a name-translation file that matched no taxon.
std::string NoNamesReplacedMessage();

// The picture of a taxon in folder: folder/name.ext, else with blanks as underscores when the name has
// blanks; empty when neither exists. A name with a folder separator or ".." in it is never looked up, and
// a file that resolves outside the folder is not taken.
std::string TaxonPictureFile(const std::string& folder, const std::string& name, const std::string& ext);

}  // namespace kest
