#pragma once
// The taxon-to-species table behind the species map dialog: pre-filling from the saved map, import, copy,
// paste and search; and the saved map file itself, merged and written one save at a time.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kest {

class TStringList;

// "Private/Ini/geneToSpeciesMap.ini" in the per-build program folder.
std::string SavedSpeciesMapPath();
// Lines "taxon=species" of a map file; the first "=" separates. Empty when the file is missing or unreadable.
std::vector<std::string> ReadSpeciesMapLines(const std::string& path);
// The new lines, then each old line whose taxon (ignoring letter case) is not among them, while the list
// holds no more than 99,999 lines.
std::vector<std::string> MergeSpeciesMapLines(const std::vector<std::string>& newLines,
                                              const std::vector<std::string>& oldLines);
// Merges the lines into the file and replaces it in one rename (CR LF line ends). Saves of all threads run
// one at a time, so each merges with the file the one before it wrote. Raises when the file cannot be
// written.
void SaveSpeciesMap(const std::string& path, const std::vector<std::string>& lines);
// The same on a worker thread that runs the saves in the order given; failures are ignored.
void SaveSpeciesMapInBackground(const std::string& path, std::vector<std::string> lines);
// Blocks until every background save given so far has ended.
void WaitForSpeciesMapSaves();

struct TMapSearchResult {
  int32_t Col = 0;  // 0 taxa, 1 species
  int32_t Row = 0;  // grid row (data rows from 1)
};

// A rectangular selection of grid cells; row 0 is the header row.
struct TMapSelection {
  int32_t Left = -1, Top = -1, Right = -1, Bottom = -1;
};

class TSpeciesMapModel {
 public:
  std::vector<std::string> Taxa;
  std::vector<std::string> Species;  // entry i belongs to Taxa[i], shown in grid row i+1
  std::vector<TMapSearchResult> SearchResults;
  std::string SearchText;
  int32_t SearchIndex = -1;

  // Taxa and empty species, then the saved species of taxa found in the saved map under exactly their name.
  void SetTaxaNames(const std::vector<std::string>& names, const std::string& savedMapPath);
  // One "taxon=species" line per taxon, in grid order.
  std::vector<std::string> GetMap() const;
  // The first taxon whose species is blank; -1 when all have one.
  int32_t FirstMissingSpecies() const;
  bool HasAnySpeciesName() const;

  // Takes "taxon=species" lines: names are cleaned and matched ignoring case. Raises "no key/value pairs
  // found" for no line; returns the message listing unknown names (empty when all were found).
  std::string ImportLines(const TStringList& lines);

  // "Taxon"/"Species" for row 0, else the entry of the data row; empty outside.
  std::string GetCellText(int32_t col, int32_t row) const;
  // Tab-separated cells of the selection, rows ended by CR LF, trimmed.
  std::string CopyText(const TMapSelection& sel) const;
  // Pastes clipboard text into species from the selection's top row; returns an error message (taxa
  // column) or empty.
  std::string Paste(const std::string& text, const TMapSelection& sel);
  // Rows of the selection from max(top, 1) whose species is not blank.
  int32_t CountSpeciesInRows(const TMapSelection& sel) const;
  void CopyTaxaToSpecies(const TMapSelection& sel);
  void CopyAllTaxaToSpecies() { Species = Taxa; }

  // Finds the text (lower case, trimmed) in taxa then species; the "not found" message when there is no hit.
  std::string RunSearch(const std::string& text);
  // The hit to show next / before; null when there are none.
  const TMapSearchResult* SelectNextResult();
  const TMapSearchResult* SelectPreviousResult();
};

}  // namespace kest
